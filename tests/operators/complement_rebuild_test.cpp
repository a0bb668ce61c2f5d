/*
 * Tests the rebuild of a set from the vertices outside a given list: they are scored, taken
 * greedily while no neighbour is in the way, and handed to a repair once. A RepairRecorder shows
 * the greedy list itself, while repairAndComplete shows the finished set.
 */
#include "operators/complement_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// Path 0 - 1 - 2 - 3 - 4, one scenario.
constexpr const char* kPath = "5 4 1  e 0 1 e 1 2 e 2 3 e 3 4  5 7 1 10 4";

TEST(ComplementRebuild, GreedyOverTheOutsideVerticesByScore) {
  const Graph graph = testing::graphFromText(kPath);
  testing::RepairRecorder repair;
  // Member {1, 3}. Outside: 0 (free degree 1 - 1 = 0, score 5), 2 (2 - 2 = 0,
  // score 1), 4 (1 - 1 = 0, score 4). Greedy by score: 0, 4, 2.
  EXPECT_EQ(complementRebuild(graph, {1, 3}, repair.hook()), (VertexList{0, 4, 2}));
  // Member {0}. Outside: 1 (free 1, score 7), 2 (free 2, 1/2 -> 1), 3 (free 2,
  // 10/2 -> 5), 4 (free 1, 4). Greedy: 1, 3; 2 and 4 are blocked.
  EXPECT_EQ(complementRebuild(graph, {0}, repair.hook()), (VertexList{1, 3}));
  EXPECT_EQ(repair.handed(), (std::vector<VertexList>{{0, 4, 2}, {1, 3}}))
      << "one repair per rebuild, of the greedy list";
}

// The results are sorted before they are compared, because the seed may change the order of the
// vertices but not which ones are chosen. Seed 0 supplies the reference.
TEST(ComplementRebuild, ResultIsMaximalAndOnlyItsOrderDependsOnTheDraws) {
  const Graph graph = testing::graphFromText(kPath);
  VertexList reference;
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    seedRandomDraw(seed);
    VertexList result = complementRebuild(graph, {1, 4}, repairAndComplete);
    ASSERT_TRUE(testing::isMaximalIndependentSet(graph, result));
    std::sort(result.begin(), result.end());
    if (seed == 0) reference = result;
    EXPECT_EQ(result, reference);
  }
}

// With all five vertices listed, none is left outside to choose from, so the repair has to build
// the whole set.
TEST(ComplementRebuild, EveryVertexListedLeavesItAllToTheRepair) {
  const Graph graph = testing::graphFromText(kPath);
  seedRandomDraw(2);
  const VertexList result = complementRebuild(graph, {0, 1, 2, 3, 4}, repairAndComplete);
  EXPECT_TRUE(testing::isMaximalIndependentSet(graph, result));
}

}  // namespace
}  // namespace robust_mis
