#include "operators/weighted_crossover.h"

#include <gtest/gtest.h>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "test_support.h"

namespace robust_mis {
namespace {

std::vector<std::int32_t> rawDraws(std::uint32_t seed, int count) {
  seedRandomDraw(seed);
  std::vector<std::int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(randomDraw());
  return draws;
}

// Two scenarios; degrees 2, 1, 4 for vertices 0, 1, 2 (repeated records count).
// parentA = {0, 2}: total weight 32, score 32 / 2 / 4 = 4.
// parentB = {1}:    total weight 8,  score 8 / 1 = 8.  Shares 1/3 and 2/3.
constexpr const char* kWorked =
    "5 7 2  e 0 3 e 0 4 e 1 3 e 2 3 e 2 4 e 2 3 e 2 4\n"
    "10 5 6 1 1\n"
    " 8 3 8 1 1\n";

TEST(WeightedCrossover, WorkedSharesChooseByTheDrawOfEachVertex) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair;
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    const auto draws = rawDraws(seed * 7919u, 6);
    VertexList expected;
    if (draws[0] <= 10922) expected.push_back(0);
    if (draws[1] > 10922) expected.push_back(1);
    if (draws[2] <= 10922) expected.push_back(2);
    seedRandomDraw(seed * 7919u);
    EXPECT_EQ(weightedCrossover(graph, {0, 2}, {1}, repair.hook()), expected);
    EXPECT_EQ(randomDraw(), draws[5]) << "one draw per vertex";
  }
  EXPECT_EQ(repair.handed().size(), 50u) << "one repair per child";
}

// A seed whose first draw is `draw`.
std::uint32_t seedWithFirstDraw(std::int32_t draw) {
  for (std::uint32_t seed = 0;; ++seed) {
    seedRandomDraw(seed);
    if (randomDraw() == draw) return seed;
  }
}

TEST(WeightedCrossover, DrawTenThousandNineHundredTwentyTwoIsTheLastForTheSmallerShare) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair;
  const auto firstVertexInherited = [&](std::int32_t firstDraw) {
    seedRandomDraw(seedWithFirstDraw(firstDraw));
    const VertexList child = weightedCrossover(graph, {0, 2}, {1}, repair.hook());
    return !child.empty() && child.front() == 0;
  };
  EXPECT_TRUE(firstVertexInherited(0));
  EXPECT_TRUE(firstVertexInherited(10922));
  EXPECT_FALSE(firstVertexInherited(10923));
  EXPECT_FALSE(firstVertexInherited(32767));
}

TEST(WeightedCrossover, EqualSharesGiveTheLowDrawsToTheFirstParent) {
  // Two isolated vertices of equal weight: the parents {0} and {1} score
  // alike, so parentA owns the draws 0..16383 and parentB the rest.
  const Graph graph = testing::graphFromText("2 0 1  3 3");
  testing::RepairRecorder repair;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const auto draws = rawDraws(seed, 2);
    VertexList expected;
    if (draws[0] <= 16383) expected.push_back(0);
    if (draws[1] > 16383) expected.push_back(1);
    seedRandomDraw(seed);
    EXPECT_EQ(weightedCrossover(graph, {0}, {1}, repair.hook()), expected) << "seed " << seed;
  }
}

TEST(WeightedCrossover, SharedVerticesNeedNoDraw) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair;
  const auto draws = rawDraws(3, 4);
  seedRandomDraw(3);
  // Identical parents: their vertices are inherited, the other three vertices
  // take a draw each and none of them is inherited.
  EXPECT_EQ(weightedCrossover(graph, {4, 1}, {1, 4}, repair.hook()), (VertexList{1, 4}));
  EXPECT_EQ(randomDraw(), draws[3]);
}

TEST(WeightedCrossover, DegenerateShares) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair;
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    seedRandomDraw(seed);
    // An empty parentB: shareA = 1, so parentA is chosen for every vertex.
    EXPECT_EQ(weightedCrossover(graph, {2, 0}, {}, repair.hook()), (VertexList{0, 2}));
    // Both empty: the shares are not numbers, nothing is inherited.
    EXPECT_TRUE(weightedCrossover(graph, {}, {}, repair.hook()).empty());
  }
}

TEST(WeightedCrossover, ChildIsRepairedByTheRepairPassedIn) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair(repairAndComplete);
  seedRandomDraw(8);
  const VertexList child = weightedCrossover(graph, {0, 1}, {2, 3}, repair.hook());
  EXPECT_TRUE(testing::isMaximalIndependentSet(graph, child));
  ASSERT_EQ(repair.returned().size(), 1u);
  EXPECT_EQ(child, repair.returned()[0]);
}

TEST(WeightedCrossover, ParentOutsideTheGraphIsAnErrorBeforeAnyDrawOrRepair) {
  const Graph graph = testing::graphFromText(kWorked);
  testing::RepairRecorder repair;
  seedRandomDraw(4);
  EXPECT_THROW(weightedCrossover(graph, {0, 5}, {1}, repair.hook()), std::out_of_range);
  EXPECT_EQ(randomDrawState(), 4u);
  EXPECT_TRUE(repair.handed().empty());
}

}  // namespace
}  // namespace robust_mis
