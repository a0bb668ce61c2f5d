/*
 * Checks the starting lists built for an instance: two greedy rankings per scenario, then the
 * lists of a companion file. A ranking takes vertices by falling key and skips neighbours of those
 * already taken. Order inside a list counts in the comparisons.
 */
#include "population/seed_population.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace robust_mis {
namespace {

// Star with centre 0 and leaves 1, 2, 3; vertex 4 alone.
//      1
//      |
//  2 - 0 - 3     4
constexpr const char* kStar =
    "5 3 2  e 0 1 e 0 2 e 0 3\n"
    "9 7 5 5 9\n"
    "1 2 3 4 5\n";

TEST(SeedPopulation, WeightSeedsRankByPlainWeight) {
  const Graph graph = testing::graphFromText(kStar);
  // Scenario 0: keys 9 7 5 5 9 sort to 4, 0, 1, 3, 2 (the sort's order for ties).
  EXPECT_EQ(seedsByWeight(graph), (Population{{4, 0}, {4, 3, 2, 1}}));
}

TEST(SeedPopulation, WeightPerDegreeKeysAreRounded) {
  // Degrees 3 1 1 1 0. Scenario 0: 9/3 -> 3, 7, 5, 5, 9 (degree 0 keeps its weight).
  const Graph graph = testing::graphFromText(kStar);
  // Dividing drops the centre from second place to last, so scenario 0 takes the leaves where
  // plain weight gave {4, 0}.
  EXPECT_EQ(seedsByWeightPerDegree(graph), (Population{{4, 1, 3, 2}, {4, 3, 2, 1}}));
}

TEST(SeedPopulation, MembersStandInTheirOrder) {
  testing::TempDir dir;
  const Graph graph(dir.write("star.txt", kStar));
  // Must exist before buildSeedPopulation runs, which reads it from beside the instance.
  dir.write("G_standard_solutions_star.txt", "0,1 2 3 4 ,\n1,0 4 ,\n");
  const Population population = buildSeedPopulation(graph);
  ASSERT_EQ(population.size(), 6u);
  const Population byWeight = seedsByWeight(graph);
  const Population perDegree = seedsByWeightPerDegree(graph);
  EXPECT_EQ(population[0], byWeight[0]);
  EXPECT_EQ(population[1], byWeight[1]);
  EXPECT_EQ(population[2], perDegree[0]);
  EXPECT_EQ(population[3], perDegree[1]);
  EXPECT_EQ(population[4], (VertexList{1, 2, 3, 4}));
  EXPECT_EQ(population[5], (VertexList{0, 4}));
}

TEST(SeedPopulation, GraphWithoutEdgesGivesEqualSeedPairs) {
  testing::TempDir dir;
  const Graph graph(dir.write("free.txt", "3 0 1 2 9 4"));
  dir.write("G_standard_solutions_free.txt", "0,1 ,\n");
  const Population population = buildSeedPopulation(graph);
  // With degree 0 throughout, both keys are the plain weights 2 9 4, hence {1, 2, 0} twice: equal
  // seeds are not merged.
  EXPECT_EQ(population, (Population{{1, 2, 0}, {1, 2, 0}, {1}}));
}

}  // namespace
}  // namespace robust_mis
