/*
 * Checks the greedy that tries candidates by descending key and takes each one that has no
 * neighbour among those already taken. The graphs are small enough for the order of trial to show
 * in the result. Equal keys are tried in the order the keyed sort leaves, so 0, 1, 2 become 0, 2,
 * 1.
 */
#include "construct/ranked_greedy.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace robust_mis {
namespace {

//   0 - 1 - 2
constexpr const char* kPath = "3 2 1 e 0 1 e 1 2 1 1 1";
//   0 - 2,  1 alone
constexpr const char* kOneEdge = "3 1 1 e 0 2 1 1 1";

TEST(RankedGreedy, TakesCandidatesInKeyOrder) {
  const Graph path = testing::graphFromText(kPath);
  const Graph oneEdge = testing::graphFromText(kOneEdge);
  struct Case {
    const Graph* graph;
    std::vector<std::int32_t> keys;
    VertexList expected;
  } cases[] = {
      {&path, {1, 5, 1}, {1}},        // tried 1, 2, 0
      {&path, {1, 1, 1}, {0, 2}},     // tried 0, 2, 1
      {&oneEdge, {1, 1, 1}, {0, 1}},  // tried 0, 2, 1
  };
  // On the path, the high key of vertex 1 gets it taken first, which blocks both ends; with equal
  // keys the ends come first and block it.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_EQ(rankedGreedy(*c.graph, {0, 1, 2}, c.keys), c.expected);
  }
}

TEST(RankedGreedy, EmptyAndSingleCandidates) {
  const Graph path = testing::graphFromText(kPath);
  EXPECT_TRUE(rankedGreedy(path, {}, {}).empty());
  EXPECT_EQ(rankedGreedy(path, {1}, {4}), (VertexList{1}));
}

TEST(RankedGreedy, LeavesTheCallersListsAlone) {
  const Graph path = testing::graphFromText(kPath);
  const VertexList candidates{0, 1, 2};
  const std::vector<std::int32_t> keys{1, 5, 1};
  rankedGreedy(path, candidates, keys);
  EXPECT_EQ(candidates, (VertexList{0, 1, 2}));
  EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 5, 1}));
}

}  // namespace
}  // namespace robust_mis
