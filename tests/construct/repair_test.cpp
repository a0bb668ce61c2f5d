/*
 * Tests the repair that turns any vertex list into a maximal independent set. Listed vertices are
 * tried first, by descending total weight, and then all vertices in a random order that fills the
 * gaps. That order comes from a shared generator, so tests that expect an exact outcome either
 * seed it first or use a graph where the order cannot matter. The last test runs the same lists on
 * both graph representations.
 */
#include "construct/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

#include "construct/ranked_greedy.h"
#include "model/random_draw.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;
using testing::isMaximalIndependentSet;
using testing::randomInstance;

// Taking the list by value lets tests pass braced lists and keeps their own lists out of the
// repair's reach.
VertexList repairCopy(const Graph& graph, VertexList list) {
  return repairAndComplete(graph, list);
}

TEST(RepairAndComplete, AlwaysGivesAMaximalIndependentSetHoldingTheTakenListedVertices) {
  std::mt19937 rng(5);
  for (unsigned instance = 0; instance < 30; ++instance) {
    const Graph graph = graphFromText(randomInstance(12 + instance % 7, 0.3, 3, instance));
    for (int trial = 0; trial < 20; ++trial) {
      VertexList list;
      std::uniform_int_distribution<int> vertex(0, graph.vertexCount - 1);
      // The length cycles from 0 to 5, and since vertices are drawn independently, the list can
      // hold repeats and adjacent pairs.
      for (int i = trial % 6; i > 0; --i) list.push_back(vertex(rng));
      const VertexList result = repairCopy(graph, list);
      ASSERT_TRUE(isMaximalIndependentSet(graph, result)) << ::testing::PrintToString(list);
      // Every listed vertex is in the result or was excluded by the first pass.
      for (const std::int32_t v : list) {
        const bool in = std::find(result.begin(), result.end(), v) != result.end();
        // A listed vertex may be missing only if some vertex of the result is adjacent to it.
        bool blocked = false;
        for (const std::int32_t u : result) blocked = blocked || graph.adjacency.test(u, v);
        EXPECT_TRUE(in || blocked);
      }
    }
  }
}

TEST(RepairAndComplete, TakesListedVerticesHeaviestFirst) {
  //  0 - 1    2 - 3    4 alone
  const Graph graph = graphFromText("5 2 2 e 0 1 e 2 3  1 5 2 2 0  1 5 2 2 0");
  // The seed does not affect the outcome: once 1 and 3 are taken, 0 and 2 are blocked, and 4 is
  // the one vertex the random pass can add.
  seedRandomDraw(3);
  // Totals: 0 -> 2, 1 -> 10, 2 and 3 -> 4. The heavier of 0 and 1 wins;
  // of the equal pair 2, 3 the sort puts 3 first; 4 is always added.
  const VertexList result = repairCopy(graph, {0, 1, 2, 3});
  ASSERT_GE(result.size(), 3u);
  EXPECT_EQ(result[0], 1);
  EXPECT_EQ(result[1], 3);
  EXPECT_EQ(result[2], 4);
  EXPECT_EQ(result.size(), 3u);
}

TEST(RepairAndComplete, EqualAdjacentPairKeepsTheSecond) {
  const Graph graph = graphFromText("2 1 1 e 0 1 4 4");
  // Both totals are 4 and the sort turns 0, 1 into 1, 0. Taking 1 blocks 0, so nothing is left for
  // the random pass and each seed gives the same set.
  for (std::uint32_t seed = 0; seed < 5; ++seed) {
    seedRandomDraw(seed);
    EXPECT_EQ(repairCopy(graph, {0, 1}), (VertexList{1}));
  }
}

TEST(RepairAndComplete, RepeatedVertexOccursOnce) {
  const Graph graph = graphFromText("3 1 1 e 0 1 1 1 1");
  seedRandomDraw(1);
  const VertexList result = repairCopy(graph, {2, 2, 2});
  EXPECT_EQ(std::count(result.begin(), result.end(), 2), 1);
  EXPECT_TRUE(isMaximalIndependentSet(graph, result));
}

TEST(RepairAndComplete, MaximalInputKeepsItsVerticesByWeight) {
  //  0 - 1 - 2 - 3
  const Graph graph = graphFromText("4 3 1 e 0 1 e 1 2 e 2 3 1 1 5 1");
  seedRandomDraw(9);
  // Vertex 2 weighs 5 and vertex 0 weighs 1, so 2 comes first. Together they block 1 and 3, so the
  // result holds just the listed vertices, reordered.
  EXPECT_EQ(repairCopy(graph, {0, 2}), (VertexList{2, 0}));
}

TEST(RepairAndComplete, ShuffleDrawsOnePositionPerVertexAfterTheFirst) {
  const Graph none = graphFromText("0 0 1");
  const Graph one = graphFromText("1 0 1 5");
  const Graph three = graphFromText("3 0 1 5 5 5");
  seedRandomDraw(4);
  EXPECT_TRUE(repairCopy(none, {}).empty());
  EXPECT_EQ(repairCopy(one, {}), (VertexList{0}));
  EXPECT_EQ(randomDrawState(), 4u) << "no draw for fewer than two vertices";

  // Three vertices: uniformPosition(2) then uniformPosition(3).
  seedRandomDraw(4);
  // Repeats the shuffle by hand: position 1 changes places with 0 or 1, then position 2 with 0, 1
  // or 2. The graph has no edges, so each vertex is accepted and the result is the shuffled order
  // itself.
  const std::int32_t u1 = uniformPosition(2);
  const std::int32_t u2 = uniformPosition(3);
  const std::uint32_t after = randomDrawState();
  std::vector<std::int32_t> order{0, 1, 2};
  std::swap(order[1], order[static_cast<std::size_t>(u1)]);
  std::swap(order[2], order[static_cast<std::size_t>(u2)]);
  seedRandomDraw(4);
  EXPECT_EQ(repairCopy(three, {}), order);
  EXPECT_EQ(randomDrawState(), after);
}

TEST(RepairAndComplete, EveryCompletionOrderIsEquallyLikely) {
  const Graph graph = graphFromText("3 0 1 1 1 1");
  seedRandomDraw(11);
  std::map<VertexList, int> counts;
  constexpr int kTrials = 60000;
  // The generator is seeded once, before the loop, so that the trials run on through one sequence
  // and the counts are the same on each run.
  for (int i = 0; i < kTrials; ++i) ++counts[repairCopy(graph, {})];
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    // Each of the 6 orders is expected 60000 / 6 = 10000 times, within 60000 / 60 = 1000. The
    // standard deviation of such a count is about 91, so the margin is wide.
    EXPECT_NEAR(count, kTrials / 6, kTrials / 60) << ::testing::PrintToString(order);
  }
}

}  // namespace
}  // namespace robust_mis

namespace robust_mis {
namespace {

// The repair and the ranked greedy mark neighbours from the bit matrix when
// the graph has one and from the arrays otherwise: the sets must not depend on
// which. Graphs sparse and dense, beyond a word of vertices, with records that
// join a vertex to itself and repeat an edge; lists with repeats and
// adjacent pairs.
TEST(RepairAndComplete, GivesTheSameSetsWithTheMatrixAsWithTheArrays) {
  std::mt19937 rng(11);
  for (unsigned instance = 0; instance < 12; ++instance) {
    // The size grows from 5 to 5 + 11 * 17 = 192 vertices and passes 64 at instance 4, with 73.
    const int n = 5 + static_cast<int>(instance) * 17;
    std::string text = testing::randomInstance(n, instance % 2 == 0 ? 0.05 : 0.6, 2, instance);
    // One self-join and one repeated record, spliced into the header's count.
    const std::size_t firstLineEnd = text.find('\n');
    std::istringstream header(text.substr(0, firstLineEnd));
    int vertices = 0;
    int edges = 0;
    int scenarios = 0;
    header >> vertices >> edges >> scenarios;
    // The declared edge count grows by 2 to cover the added records. The smallest graph has 5
    // vertices, so vertices 1 and 3 exist in each one.
    text = std::to_string(vertices) + ' ' + std::to_string(edges + 2) + ' ' +
           std::to_string(scenarios) + "\ne 1 1\ne 0 3\n" + text.substr(firstLineEnd + 1);
    const Graph dense = testing::graphFromText(text);
    const Graph sparse = testing::sparseGraphFromText(text);
    // If both graphs used the same representation, the comparisons below would show nothing.
    ASSERT_TRUE(dense.hasAdjacencyMatrix());
    ASSERT_FALSE(sparse.hasAdjacencyMatrix());
    std::uniform_int_distribution<int> vertex(0, n - 1);
    for (int trial = 0; trial < 10; ++trial) {
      SCOPED_TRACE("instance " + std::to_string(instance) + ", trial " + std::to_string(trial));
      VertexList list;
      for (int i = vertex(rng) % 8; i > 0; --i) list.push_back(vertex(rng));
      seedRandomDraw(static_cast<std::uint32_t>(trial + 1));
      VertexList forDense = list;
      const VertexList fromDense = repairAndComplete(dense, forDense);
      // Seeding again gives both repairs the same random order, so that a difference can come only
      // from the representation.
      seedRandomDraw(static_cast<std::uint32_t>(trial + 1));
      VertexList forSparse = list;
      EXPECT_EQ(repairAndComplete(sparse, forSparse), fromDense);

      VertexList all(static_cast<std::size_t>(n));
      std::iota(all.begin(), all.end(), 0);
      std::vector<std::int32_t> keys(all.size());
      // Keys are drawn from 0 to n - 1 independently, so ties are likely and the order among them
      // is compared too.
      for (auto& key : keys) key = vertex(rng);
      EXPECT_EQ(rankedGreedy(sparse, all, keys), rankedGreedy(dense, all, keys));
    }
  }
}

}  // namespace
}  // namespace robust_mis
