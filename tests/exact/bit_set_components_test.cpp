#include "exact/bit_set_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "exact/exact_solver.h"
#include "model/random_instance.h"
#include "reduce/branch_and_reduce.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::bruteForce;
using testing::describe;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::RandomCase;
using testing::robustValueOf;

// Dense clusters beside a sparse random graph, one scenario, weights 1..100:
// `sparse` vertices with `sparseEdges` random edges, then `clusters`
// clusters of `size` vertices whose pairs are joined with probability
// `density`, each tied to the sparse part by `ties` edges.
struct Clustered {
  int sparse;
  int sparseEdges;
  int clusters;
  int size;
  double density;
  int ties;
};

Graph clusteredGraph(const Clustered& c, std::uint64_t seed) {
  std::mt19937_64 draw(seed);
  const auto below = [&draw](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
  std::vector<std::pair<int, int>> edges;
  for (int e = 0; e < c.sparseEdges; ++e) edges.emplace_back(below(c.sparse), below(c.sparse));
  int n = c.sparse;
  for (int cluster = 0; cluster < c.clusters; ++cluster) {
    for (int a = n; a < n + c.size; ++a) {
      for (int b = a + 1; b < n + c.size; ++b) {
        if (static_cast<double>(draw() % 1000) < 1000 * c.density) edges.emplace_back(a, b);
      }
    }
    for (int t = 0; t < c.ties; ++t) edges.emplace_back(n + below(c.size), below(c.sparse));
    n += c.size;
  }
  std::string text = std::to_string(n) + " " + std::to_string(edges.size()) + " 1\n";
  for (const auto& [u, v] : edges)
    text += "e " + std::to_string(u) + " " + std::to_string(v) + "\n";
  for (int v = 0; v < n; ++v) text += std::to_string(1 + below(100)) + " ";
  return graphFromText(text + "\n");
}

std::string describeClustered(const Clustered& c) {
  return std::to_string(c.clusters) + " clusters of " + std::to_string(c.size) + " at " +
         std::to_string(c.density) + ", " + std::to_string(c.ties) + " ties each";
}

bool everyComponent(std::int32_t, std::int64_t) { return true; }

ReduceResult reduceWith(const Graph& graph, ComponentSolver solver, RunStop& watch) {
  ReduceOptions options;
  options.scenarios = {0};
  options.componentSolver = std::move(solver);
  return solveByReduction(graph, options, watch);
}

TEST(BitSetComponents, SolvesAComponentOfAnyWeightsAboveItsFloor) {
  // Whole random graphs as one component, weights of both signs and zero:
  // above a floor below the optimum the optimum is found; at the optimum
  // nothing is, and the bound stays; stopped, the bound holds.
  const RandomCase cases[] = {{12, 30, 1, -5, 20},
                              {18, 60, 1, 0, 3},
                              {20, 120, 1, -20, 50},
                              {24, 200, 1, 1, 100},
                              {16, 0, 1, -3, 9}};
  for (const RandomCase& c : cases) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      ComponentGraph component;
      for (const std::int32_t w : graph.scenarioWeights[0]) component.weights.push_back(w);
      for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
        for (const std::int32_t u : graph.neighbours.of(v)) {
          if (v < u) component.edges.emplace_back(v, u);
        }
      }
      std::sort(component.edges.begin(), component.edges.end());
      component.edges.erase(std::unique(component.edges.begin(), component.edges.end()),
                            component.edges.end());
      const std::int64_t optimum = bruteForce(graph, {0}).optimum;
      for (const std::int64_t floor : {std::int64_t{-1}, optimum - 1, optimum}) {
        SCOPED_TRACE("floor " + std::to_string(floor));
        RunStop watch(RunLimits{});
        const ComponentSolution solved = solveComponentByBitSet(component, floor, watch);
        EXPECT_TRUE(solved.complete);
        EXPECT_EQ(solved.found, optimum > floor);
        EXPECT_EQ(std::max(floor, solved.bound), std::max(floor, optimum));
        if (solved.found) {
          EXPECT_EQ(solved.value, optimum);
          EXPECT_TRUE(isIndependentSet(graph, solved.vertices));
          EXPECT_EQ(robustValueOf(graph, solved.vertices, {0}), optimum);
        }
      }
      // Stopped at its root: its best set so far and a bound of the rest.
      std::atomic<bool> raised{true};
      RunLimits limits;
      limits.stopFlag = &raised;
      RunStop stopped(limits);
      const ComponentSolution cut = solveComponentByBitSet(component, -1, stopped);
      EXPECT_GE(cut.bound, optimum);
      if (cut.found) {
        EXPECT_LE(cut.value, optimum);
        EXPECT_TRUE(isIndependentSet(graph, cut.vertices));
        EXPECT_EQ(robustValueOf(graph, cut.vertices, {0}), cut.value);
      }
    }
  }
}

TEST(BitSetComponents, HandedEveryComponentTheBranchAndReduceStaysOptimal) {
  // Every component that falls apart goes to the bit-set search, with the
  // weights the folds left (zero and negative ones among them): the set,
  // mapped back through the folds, is optimal (by brute force on the small
  // graphs, by the branch and reduce alone on the larger ones).
  std::int64_t handed = 0;
  const auto check = [&handed](const Graph& graph, std::int64_t optimum) {
    RunStop watch(RunLimits{});
    const ReduceResult result = reduceWith(graph, {everyComponent, solveComponentByBitSet}, watch);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.value, optimum);
    EXPECT_EQ(result.bound, optimum);
    EXPECT_TRUE(isIndependentSet(graph, result.vertices));
    EXPECT_EQ(robustValueOf(graph, result.vertices, {0}), optimum);
    handed += result.handedComponents;
  };
  for (const RandomCase& c : testing::kSmallRandomCases) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      check(graph, bruteForce(graph, {0}).optimum);
    }
  }
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const Clustered c{100, 120, 3, 25, 0.4, static_cast<int>(seed % 3)};
    SCOPED_TRACE(describeClustered(c) + ", seed " + std::to_string(seed));
    const Graph graph = clusteredGraph(c, seed);
    RunStop watch(RunLimits{});
    check(graph, reduceWith(graph, {}, watch).value);
  }
  EXPECT_GT(handed, 8);
}

const Clustered kClusteredCases[] = {
    {800, 1000, 3, 30, 0.6, 0},  // apart from the rest from the start
    {800, 1000, 3, 30, 0.6, 2},  // apart once the search has cut the ties
    {800, 1000, 2, 50, 0.35, 1},
};

TEST(BitSetComponents, AutoHandsDenseClustersToTheBitSetSearch) {
  for (const Clustered& c : kClusteredCases) {
    SCOPED_TRACE(describeClustered(c));
    const Graph graph = clusteredGraph(c, 1);
    ExactOptions reduce;
    reduce.engine = ExactEngine::kReduce;
    const ExactResult alone = solveExact(graph, reduce);
    const ExactResult chosen = solveExact(graph);
    ASSERT_EQ(alone.status, RunStatus::kOptimal);
    EXPECT_EQ(alone.bitSetComponents, 0);
    EXPECT_EQ(chosen.engine, ExactEngine::kReduce);
    EXPECT_EQ(chosen.status, RunStatus::kOptimal);
    ASSERT_TRUE(chosen.bitSetComponents.has_value());
    EXPECT_GE(*chosen.bitSetComponents, 1);
    EXPECT_EQ(chosen.value, alone.value);
    EXPECT_EQ(chosen.bound, alone.value);
    EXPECT_TRUE(isIndependentSet(graph, chosen.vertices));
    EXPECT_EQ(robustValueOf(graph, chosen.vertices, {0}), chosen.value);
    // The same result on every run.
    const ExactResult again = solveExact(graph);
    EXPECT_EQ(again.vertices, chosen.vertices);
    EXPECT_EQ(again.nodes, chosen.nodes);
    EXPECT_EQ(again.bitSetComponents, chosen.bitSetComponents);
  }
}

TEST(BitSetComponents, AStopInsideAComponentKeepsAValidSetAndBound) {
  const Graph graph = clusteredGraph(kClusteredCases[0], 1);
  const ExactResult full = solveExact(graph);
  ASSERT_EQ(full.status, RunStatus::kOptimal);
  // The stop raised as the first component is handed over: the bit-set
  // search stops at its root and gives what it has.
  std::atomic<bool> raised{false};
  RunLimits limits;
  limits.stopFlag = &raised;
  RunStop watch(limits);
  const auto raiseThenSolve = [&raised](const ComponentGraph& component, std::int64_t floor,
                                        RunStop& stop) {
    raised = true;
    return solveComponentByBitSet(component, floor, stop);
  };
  const ReduceResult cut = reduceWith(graph, {everyComponent, raiseThenSolve}, watch);
  EXPECT_EQ(cut.handedComponents, 1);
  EXPECT_FALSE(cut.complete);
  EXPECT_TRUE(isIndependentSet(graph, cut.vertices));
  EXPECT_EQ(robustValueOf(graph, cut.vertices, {0}), cut.value);
  EXPECT_LE(cut.value, full.value);
  EXPECT_GE(cut.bound, full.value);
  // Node limits: the component's nodes count towards the limit, wherever
  // it falls.
  for (std::uint64_t limit = 1; limit < full.nodes; limit = limit * 2 + 1) {
    SCOPED_TRACE("node limit " + std::to_string(limit));
    ExactOptions options;
    options.nodeLimit = limit;
    const ExactResult stopped = solveExact(graph, options);
    EXPECT_EQ(stopped.status, RunStatus::kNodeLimit);
    EXPECT_TRUE(isIndependentSet(graph, stopped.vertices));
    EXPECT_EQ(robustValueOf(graph, stopped.vertices, {0}), stopped.value);
    EXPECT_LE(stopped.value, full.value);
    EXPECT_GE(stopped.bound, full.value);
  }
}

}  // namespace
}  // namespace robust_mis
