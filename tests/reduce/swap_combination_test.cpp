#include "reduce/swap_combination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "exact/brute_force.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::describe;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::RandomCase;

const auto kNever = [] { return false; };

std::vector<std::int32_t> allScenarios(const Graph& graph) {
  std::vector<std::int32_t> scenarios;
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) scenarios.push_back(s);
  return scenarios;
}

// The swaps as (added, dropped) pairs, for comparison.
std::vector<std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>> listed(
    const SwapProblem& problem) {
  std::vector<std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>> out;
  for (const Swap& swap : problem.swaps) out.emplace_back(swap.added, swap.dropped);
  return out;
}

TEST(SwapCombination, SwapsThatLoseInOneScenarioEachGainTogether) {
  // Two edges far apart; the set holds 1 and 3. Each swap gains in one
  // scenario and loses in the other; made together they gain in both.
  const Graph graph = graphFromText(
      "4 2 2\n"
      "e 0 1\n"
      "e 2 3\n"
      "13 10 9 10\n"
      "9 10 13 10\n");
  const VertexList set = {1, 3};
  const SwapProblem problem = swapsOutOf(graph, {0, 1}, set, kNever);
  using Listed = decltype(listed(problem));
  EXPECT_EQ(listed(problem), (Listed{{{0}, {1}}, {{2}, {3}}}));
  EXPECT_EQ(problem.gains, (std::vector<std::int64_t>{3, -1, -1, 3}));
  EXPECT_EQ(problem.sums, (std::vector<std::int64_t>{20, 20}));
  EXPECT_EQ(problem.clashes.edgeCount(), 0);
  EXPECT_EQ(afterSwaps(problem, set, {0, 1}), (VertexList{0, 2}));
}

TEST(SwapCombination, PairsLosingSwapsAndClashes) {
  // The set holds 0 (joined to 1, 2 and 3) and 5 (joined to 4). Of 0's
  // outside neighbours only 1 and 2 are not joined: the pair comes in for 0,
  // once, though neither alone gains.
  const Graph graph = graphFromText(
      "6 6 2\n"
      "e 0 1\n"
      "e 0 2\n"
      "e 0 3\n"
      "e 1 3\n"
      "e 2 3\n"
      "e 4 5\n"
      "10 6 6 12 8 5\n"
      "10 6 6 1 8 5\n");
  const VertexList set = {0, 5};
  const SwapProblem problem = swapsOutOf(graph, {0, 1}, set, kNever);
  using Listed = decltype(listed(problem));
  // 3 for 0 gains in scenario 0 only; 4 for 5 in both; {1, 2} for 0 in both.
  EXPECT_EQ(listed(problem), (Listed{{{3}, {0}}, {{4}, {5}}, {{1, 2}, {0}}}));
  EXPECT_EQ(problem.gains, (std::vector<std::int64_t>{2, -9, 3, 3, 2, 2}));
  // The swaps for 0 share it; the one for 5 stands apart.
  EXPECT_TRUE(problem.clashes.adjacent(0, 2));
  EXPECT_EQ(problem.clashes.edgeCount(), 1);
  EXPECT_EQ(afterSwaps(problem, set, {1, 2}), (VertexList{1, 2, 4}));
}

TEST(SwapCombination, AtMostThreeDroppedAndJoinedAddedVerticesClash) {
  // A star: the centre 0 would drop all four leaves of the first set, three
  // of the second, which leaves 4 free to come in alone; 0 and 4 are joined.
  const Graph graph = graphFromText(
      "5 4 1\n"
      "e 0 1\n"
      "e 0 2\n"
      "e 0 3\n"
      "e 0 4\n"
      "100 1 1 1 1\n");
  EXPECT_TRUE(swapsOutOf(graph, {0}, {1, 2, 3, 4}, kNever).swaps.empty());
  const SwapProblem problem = swapsOutOf(graph, {0}, {1, 2, 3}, kNever);
  using Listed = decltype(listed(problem));
  EXPECT_EQ(listed(problem), (Listed{{{0}, {1, 2, 3}}, {{4}, {}}}));
  EXPECT_TRUE(problem.clashes.adjacent(0, 1));
}

TEST(SwapCombination, SwapsNotJoinedCanBeMadeTogetherAndTheirGainsAdd) {
  for (const RandomCase& c : testing::kSmallRandomCases) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      const std::vector<std::int32_t> scenarios = allScenarios(graph);
      // A maximal independent set taken in a random order.
      std::mt19937_64 random(seed);
      std::vector<std::int32_t> order(static_cast<std::size_t>(graph.vertexCount));
      for (std::int32_t v = 0; v < graph.vertexCount; ++v) order[static_cast<std::size_t>(v)] = v;
      std::shuffle(order.begin(), order.end(), random);
      VertexList set;
      for (const std::int32_t v : order) {
        const bool free = std::none_of(set.begin(), set.end(), [&](std::int32_t u) {
          return graph.neighbours.adjacent(u, v);
        });
        if (free) set.push_back(v);
      }
      const SwapProblem problem = swapsOutOf(graph, scenarios, set, kNever);
      const std::size_t k = scenarios.size();
      for (std::size_t i = 0; i < problem.swaps.size(); ++i) {
        const auto gain = problem.gains.begin() + static_cast<std::ptrdiff_t>(i * k);
        EXPECT_TRUE(std::any_of(gain, gain + static_cast<std::ptrdiff_t>(k),
                                [](std::int64_t g) { return g > 0; }));
      }
      // Random combinations of swaps no two of which are joined.
      for (int trial = 0; trial < 40; ++trial) {
        std::vector<std::int32_t> chosen;
        for (std::size_t i = 0; i < problem.swaps.size(); ++i) {
          const auto swap = static_cast<std::int32_t>(i);
          const bool clashes = std::any_of(chosen.begin(), chosen.end(), [&](std::int32_t j) {
            return problem.clashes.adjacent(swap, j);
          });
          if (!clashes && random() % 2 == 0) chosen.push_back(swap);
        }
        const VertexList after = afterSwaps(problem, set, chosen);
        ASSERT_TRUE(isIndependentSet(graph, after));
        for (std::size_t s = 0; s < k; ++s) {
          std::int64_t expected = problem.sums[s];
          for (const std::int32_t i : chosen) {
            expected += problem.gains[static_cast<std::size_t>(i) * k + s];
          }
          std::int64_t sum = 0;
          for (const std::int32_t v : after)
            sum += graph.scenarioWeights[s][static_cast<std::size_t>(v)];
          EXPECT_EQ(sum, expected);
        }
      }
    }
  }
}

TEST(SwapCombination, AStopLeavesNoSwaps) {
  const Graph graph = graphFromText("2 1 1\ne 0 1\n1 5\n");
  EXPECT_TRUE(swapsOutOf(graph, {0}, {0}, [] { return true; }).swaps.empty());
}

}  // namespace
}  // namespace robust_mis
