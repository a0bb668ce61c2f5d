#include "reduce/reduction_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "reduce/reducible_graph.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::bruteForce;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::robustValueOf;

// The best set of the present vertices (at most 24) under the current
// weights and offset, by enumeration: its robust value and the set.
std::pair<std::int64_t, std::vector<std::int32_t>> bestOfKernel(const ReducibleGraph& graph) {
  std::vector<std::int32_t> present;
  for (std::int32_t v = 0; v < graph.size(); ++v) {
    if (graph.present(v)) present.push_back(v);
  }
  const auto k = static_cast<std::size_t>(graph.scenarioCount());
  std::int64_t best = std::numeric_limits<std::int64_t>::min();
  std::vector<std::int32_t> bestSet;
  for (std::uint32_t mask = 0; mask < (1u << present.size()); ++mask) {
    std::vector<std::int32_t> set;
    for (std::size_t i = 0; i < present.size(); ++i) {
      if ((mask >> i) & 1u) set.push_back(present[i]);
    }
    bool independent = true;
    for (const std::int32_t v : set) {
      for (const std::int32_t u : graph.listOf(v)) {
        if (graph.present(u) && std::find(set.begin(), set.end(), u) != set.end()) {
          independent = false;
        }
      }
    }
    if (!independent) continue;
    std::vector<std::int64_t> sums = graph.offset();
    for (const std::int32_t v : set) {
      for (std::size_t s = 0; s < k; ++s) sums[s] += graph.weightsOf(v)[s];
    }
    const std::int64_t value = *std::min_element(sums.begin(), sums.end());
    if (value > best) {
      best = value;
      bestSet = set;
    }
  }
  return {best, bestSet};
}

// Reduces the whole graph, then checks that the kernel's best set, mapped
// back, is a best set of the graph, and that undoing restores the graph.
void expectSafe(const Graph& graph, Reducer::Rule rule) {
  const auto scenarios = allScenarios(graph);
  ReducibleGraph reducible(graph, scenarios);
  Reducer reducer(reducible);
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) reducer.push(v);
  ASSERT_TRUE(reducer.run());
  EXPECT_GT(reducer.fired()[rule], 0u);
  const std::int64_t optimum = bruteForce(graph, scenarios).optimum;
  auto [value, set] = bestOfKernel(reducible);
  VertexList mapped = reducible.expand(set, 0);
  std::sort(mapped.begin(), mapped.end());
  EXPECT_TRUE(isIndependentSet(graph, mapped));
  EXPECT_EQ(std::max<std::int64_t>(value, 0), optimum);
  EXPECT_EQ(robustValueOf(graph, mapped, scenarios), value);

  reducible.undo(0);
  EXPECT_EQ(reducible.recordCount(), 0u);
  EXPECT_TRUE(std::all_of(reducible.offset().begin(), reducible.offset().end(),
                          [](std::int64_t x) { return x == 0; }));
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    EXPECT_TRUE(reducible.present(v));
    EXPECT_EQ(reducible.degreeOf(v), graph.neighbours.degreeOf(v));
    EXPECT_EQ(reducible.listOf(v).size(), graph.neighbours.of(v).size());
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
      EXPECT_EQ(reducible.weightsOf(v)[s], graph.scenarioWeights[s][static_cast<std::size_t>(v)]);
    }
  }
}

struct RuleCase {
  const char* name;
  Reducer::Rule rule;
  const char* instance;
};

// Vertex 0 is looked at first; each graph is drawn with its weights per
// scenario.
const RuleCase kRuleCases[] = {
    // 0 - 1 - 2, w(0) = (-1, 0): 0 helps in no scenario.
    {"non-positive", Reducer::kNonPositive, "3 2 2\ne 0 1\ne 1 2\n-1 4 3\n0 2 5\n"},
    // 0 alone, 1 - 2.
    {"isolated", Reducer::kIsolated, "3 1 2\ne 1 2\n3 4 1\n5 2 6\n"},
    // 0 - 1 - 2 - 3: 0 is lighter than 1 in one scenario only.
    {"pendant", Reducer::kPendant, "4 3 2\ne 0 1\ne 1 2\ne 2 3\n2 5 4 3\n3 1 6 2\n"},
    // A star around 0, heavier than its leaves together in both scenarios.
    {"neighbourhood", Reducer::kNeighbourhood, "4 3 2\ne 0 1\ne 0 2\ne 0 3\n10 1 2 3\n7 3 2 2\n"},
    //   1 - 0 - 4    a five-cycle; 0 outweighs 1 and 4 but not both
    //   |       |
    //   2 ----- 3
    {"fold", Reducer::kFold, "5 5 2\ne 0 1\ne 1 2\ne 2 3\ne 3 4\ne 4 0\n5 3 4 4 3\n6 4 2 2 5\n"},
    //   0 - 1        0's neighbours form a triangle with it; 0 outweighs
    //    \ /         each, not both
    //     2 - 3
    {"simplicial", Reducer::kSimplicial, "4 4 2\ne 0 1\ne 0 2\ne 1 2\ne 2 3\n5 4 5 1\n6 6 2 9\n"},
    //   0 - 1 - 3    N(0) - 1 = {2} lies in N(1), and w(0) >= w(1): 1 goes
    //    \ /    |
    //     2 --- 4
    {"dominated", Reducer::kDominated,
     "5 5 2\ne 0 1\ne 0 2\ne 1 2\ne 1 3\ne 2 4\n5 3 8 2 2\n4 4 9 1 3\n"},
    //   0   1        0 and 1 see the same two vertices
    //   |\ /|
    //   | X |
    //   |/ \|
    //   2   3 - 4 - 5, 2 - 4
    {"twin", Reducer::kTwin,
     "6 7 2\ne 0 2\ne 0 3\ne 1 2\ne 1 3\ne 2 4\ne 3 4\ne 4 5\n2 3 5 6 1 4\n1 2 4 5 7 3\n"},
};

TEST(ReductionRules, EachRuleFiresAndKeepsABestSet) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.name);
    expectSafe(graphFromText(c.instance), c.rule);
  }
}

TEST(ReductionRules, KeepABestSetOnRandomGraphsAndUndoCompletely) {
  // Sparse graphs, where the rules fire most, with weights of both signs.
  std::array<std::uint64_t, Reducer::kRuleCount> total{};
  for (std::int32_t scenarios = 1; scenarios <= 4; ++scenarios) {
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE(std::to_string(scenarios) + " scenarios, seed " + std::to_string(seed));
      const std::int32_t minWeight = seed % 3 == 0 ? -3 : 0;
      const Graph graph =
          graphFromText(randomInstanceText({18, 22, scenarios, minWeight, 12, seed}));
      const auto chosen = allScenarios(graph);
      ReducibleGraph reducible(graph, chosen);
      Reducer reducer(reducible);
      for (std::int32_t v = 0; v < graph.vertexCount; ++v) reducer.push(v);
      ASSERT_TRUE(reducer.run());
      for (std::size_t r = 0; r < total.size(); ++r) total[r] += reducer.fired()[r];
      const std::int64_t optimum = bruteForce(graph, chosen).optimum;
      auto [value, set] = bestOfKernel(reducible);
      VertexList mapped = reducible.expand(set, 0);
      std::sort(mapped.begin(), mapped.end());
      EXPECT_TRUE(isIndependentSet(graph, mapped));
      EXPECT_EQ(std::max<std::int64_t>(value, 0), optimum);
      EXPECT_EQ(robustValueOf(graph, mapped, chosen), value);
      reducible.undo(0);
      for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
        EXPECT_TRUE(reducible.present(v));
        EXPECT_EQ(reducible.degreeOf(v), graph.neighbours.degreeOf(v));
      }
    }
  }
  // Every rule took part somewhere.
  for (std::size_t r = 0; r < total.size(); ++r) {
    SCOPED_TRACE("rule " + std::to_string(r));
    EXPECT_GT(total[r], 0u);
  }
}

TEST(ReducibleGraph, MakesAGraphOfOneWeightFromThePresentVertices) {
  // After the rules have removed, folded and joined: the present vertices
  // as a graph of their own keep exactly the present edges among them, weigh
  // y, and read their own arrays after a move.
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Graph graph = graphFromText(randomInstanceText({40, 70, 2, 1, 12, seed}));
    ReducibleGraph reducible(graph, allScenarios(graph));
    Reducer reducer(reducible);
    for (std::int32_t v = 0; v < graph.vertexCount; v += 3) reducer.push(v);
    ASSERT_TRUE(reducer.run());
    std::vector<std::int32_t> all(static_cast<std::size_t>(reducible.size()));
    for (std::int32_t v = 0; v < reducible.size(); ++v) all[static_cast<std::size_t>(v)] = v;
    std::vector<std::int32_t> kept = reducible.presentAmong(all);
    std::reverse(kept.begin(), kept.end());  // any order
    std::vector<std::int64_t> y(all.size());
    for (const std::int32_t v : kept) {
      y[static_cast<std::size_t>(v)] = 3 * reducible.weightsOf(v)[0] - reducible.weightsOf(v)[1];
    }
    ReducibleGraph made(ReducibleGraph(reducible, kept, y));
    ASSERT_EQ(made.size(), static_cast<std::int32_t>(kept.size()));
    EXPECT_EQ(made.scenarioCount(), 1);
    EXPECT_EQ(made.offset(), std::vector<std::int64_t>{0});
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const auto v = static_cast<std::int32_t>(i);
      EXPECT_EQ(made.weightsOf(v)[0], y[static_cast<std::size_t>(kept[i])]);
      EXPECT_EQ(made.degreeOf(v), reducible.degreeOf(kept[i]));
      std::vector<std::int32_t> expected;
      for (const std::int32_t u : reducible.listOf(kept[i])) {
        if (reducible.present(u)) expected.push_back(u);
      }
      std::vector<std::int32_t> got;
      for (const std::int32_t j : made.listOf(v)) got.push_back(kept[static_cast<std::size_t>(j)]);
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected);
    }
  }
}

}  // namespace
}  // namespace robust_mis
