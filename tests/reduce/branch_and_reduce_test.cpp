#include "reduce/branch_and_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "exact/exact_solver.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::bruteForce;
using testing::describe;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::RandomCase;
using testing::robustValueOf;

// The shared shapes, and sparser ones where the reductions have most to do.
const std::size_t kDefaultSeparateFrom = ReduceOptions{}.separateFrom;

const RandomCase kSparseRandomCases[] = {
    {24, 24, 1, 1, 30},  {24, 30, 3, 0, 2}, {24, 36, 2, 1, 10},
    {23, 28, 1, -4, 12}, {24, 40, 5, 1, 5}, {20, 22, 3, -1, 3},
};

ReduceResult solve(const Graph& graph, std::vector<std::int32_t> scenarios, RunLimits limits = {},
                   std::size_t separateFrom = kDefaultSeparateFrom) {
  ReduceOptions options;
  options.scenarios = std::move(scenarios);
  options.separateFrom = separateFrom;
  RunStop watch(limits);
  return solveByReduction(graph, options, watch);
}

// The shared shapes and the sparse ones, each with a dozen seeds.
void expectAgreementWithBruteForce(std::size_t separateFrom) {
  std::vector<RandomCase> cases(std::begin(testing::kSmallRandomCases),
                                std::end(testing::kSmallRandomCases));
  cases.insert(cases.end(), std::begin(kSparseRandomCases), std::end(kSparseRandomCases));
  for (const RandomCase& c : cases) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      const auto scenarios = allScenarios(graph);
      const std::int64_t optimum = bruteForce(graph, scenarios).optimum;
      const ReduceResult result = solve(graph, scenarios, {}, separateFrom);
      EXPECT_TRUE(result.complete);
      EXPECT_EQ(result.value, optimum);
      EXPECT_EQ(result.bound, optimum);
      EXPECT_TRUE(isIndependentSet(graph, result.vertices));
      EXPECT_TRUE(std::is_sorted(result.vertices.begin(), result.vertices.end()));
      EXPECT_EQ(robustValueOf(graph, result.vertices, scenarios), result.value);
      EXPECT_GE(result.kernelBound, optimum);
      EXPECT_GE(result.rootBound, result.kernelBound);
    }
  }
}

TEST(BranchAndReduce, AgreesWithBruteForceOnSmallRandomGraphs) {
  expectAgreementWithBruteForce(kDefaultSeparateFrom);
}

// The branching on splitting vertices from 4 vertices on, so that these small
// graphs take that path too.
TEST(BranchAndReduce, AgreesWithBruteForceWhenSplittingFromFourVertices) {
  expectAgreementWithBruteForce(4);
}

ExactOptions engine(ExactEngine which) {
  ExactOptions options;
  options.engine = which;
  return options;
}

TEST(BranchAndReduce, AgreesWithTheBitSetSearchOnLargerGraphs) {
  const InstanceShape shapes[] = {
      {60, 150, 1, 1, 100, 1},   {80, 200, 2, 1, 100, 2},  {100, 250, 3, -5, 60, 3},
      {120, 300, 1, -10, 50, 4}, {70, 400, 2, 0, 20, 5},   {90, 160, 4, 1, 30, 6},
      {150, 300, 1, 1, 100, 7},  {100, 500, 1, 1, 100, 8},
  };
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                 std::to_string(shape.edgeCount) + " edges, " +
                 std::to_string(shape.scenarioCount) + " scenarios");
    const Graph graph = graphFromText(randomInstanceText(shape));
    const ExactResult dense = solveExact(graph, engine(ExactEngine::kBitSet));
    const ExactResult sparse = solveExact(graph, engine(ExactEngine::kReduce));
    ASSERT_EQ(dense.status, RunStatus::kOptimal);
    EXPECT_EQ(sparse.status, RunStatus::kOptimal);
    EXPECT_EQ(sparse.engine, ExactEngine::kReduce);
    EXPECT_EQ(dense.engine, ExactEngine::kBitSet);
    EXPECT_EQ(sparse.value, dense.value);
    EXPECT_EQ(sparse.bound, dense.value);
    EXPECT_TRUE(isIndependentSet(graph, sparse.vertices));
    EXPECT_EQ(robustValueOf(graph, sparse.vertices, allScenarios(graph)), sparse.value);
    ASSERT_TRUE(sparse.kernelVertices.has_value());
    EXPECT_LE(*sparse.kernelVertices, graph.vertexCount);
    EXPECT_FALSE(dense.kernelVertices.has_value());
  }
}

TEST(BranchAndReduce, EveryStopLeavesAValidSetAndBound) {
  // Cut at node after node: the set is a set, its value at most the optimum,
  // the bound at least it, the bound fields in order and the bound told never
  // rising.
  const Graph graph = graphFromText(randomInstanceText({200, 600, 2, -5, 100, 9}));
  const auto scenarios = allScenarios(graph);
  const ExactResult full = solveExact(graph, engine(ExactEngine::kReduce));
  ASSERT_EQ(full.status, RunStatus::kOptimal);
  ASSERT_GT(full.nodes, 8u);
  for (std::uint64_t limit = 1; limit < full.nodes; limit = limit * 2 + 1) {
    SCOPED_TRACE("node limit " + std::to_string(limit));
    ExactOptions options = engine(ExactEngine::kReduce);
    options.nodeLimit = limit;
    std::vector<std::int64_t> told;
    options.observer = [&told](const RunProgress& progress) { told.push_back(*progress.bound); };
    const ExactResult cut = solveExact(graph, options);
    EXPECT_EQ(cut.status, RunStatus::kNodeLimit);
    EXPECT_TRUE(isIndependentSet(graph, cut.vertices));
    EXPECT_EQ(robustValueOf(graph, cut.vertices, scenarios), cut.value);
    EXPECT_LE(cut.value, full.value);
    EXPECT_GE(cut.bound, full.value);
    EXPECT_LE(cut.bound, cut.reducedBound);
    EXPECT_LE(cut.reducedBound, cut.rootBound);
    EXPECT_LE(cut.rootBound, cut.sumBound);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.rbegin(), told.rend()));
    EXPECT_EQ(told.back(), cut.bound);
  }
  // Stopped before it starts: the best start list and a valid bound.
  std::atomic<bool> raised{true};
  ExactOptions options = engine(ExactEngine::kReduce);
  options.stopFlag = &raised;
  options.startLists = {full.vertices};
  const ExactResult stopped = solveExact(graph, options);
  EXPECT_EQ(stopped.status, RunStatus::kInterrupted);
  EXPECT_EQ(stopped.value, full.value);
  EXPECT_EQ(stopped.vertices, full.vertices);
  EXPECT_GE(stopped.bound, full.value);
  EXPECT_EQ(stopped.nodes, 0u);
}

// Solves with the stop raised at its `checks`-th look, wherever that falls;
// `looked` gets the looks taken.
ReduceResult solveStoppedAt(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                            std::uint64_t checks, std::uint64_t* looked = nullptr) {
  std::atomic<bool> raised{false};
  RunLimits limits;
  limits.stopFlag = &raised;
  RunStop watch(limits);
  std::uint64_t count = 0;
  watch.onCheck([&](std::uint64_t) {
    if (++count >= checks) raised = true;
  });
  ReduceOptions options;
  options.scenarios = scenarios;
  ReduceResult result = solveByReduction(graph, options, watch);
  if (looked != nullptr) *looked = count;
  return result;
}

TEST(BranchAndReduce, StopsInsideTheWorkOverTheWholeGraph) {
  // Graphs large enough that the reductions, bounds, greedy sets, local
  // search and components over the whole graph look at the stop on their
  // way: cut at look after look, the set is a set, its value at most the
  // optimum and the bound at least it.
  InstanceModel close;  // scenarios near each other: the reductions still fire
  close.weightModel = WeightModel::kDeviation;
  close.deviationPercent = 5;
  const std::pair<InstanceShape, InstanceModel> shapes[] = {
      {{20000, 30000, 1, 1, 100, 1}, {}},
      {{10000, 15000, 2, 1, 100, 1}, close},
  };
  for (const auto& [shape, model] : shapes) {
    SCOPED_TRACE(std::to_string(shape.scenarioCount) + " scenarios");
    const Graph graph = graphFromText(randomInstanceText(shape, model));
    const auto scenarios = allScenarios(graph);
    std::uint64_t looks = 0;
    const ReduceResult full = solveStoppedAt(graph, scenarios, UINT64_MAX, &looks);
    ASSERT_TRUE(full.complete);
    ASSERT_GT(looks, 20u);
    for (std::uint64_t checks = 1; checks <= looks; checks += checks / 2 + 1) {
      SCOPED_TRACE("stopped at look " + std::to_string(checks));
      const ReduceResult cut = solveStoppedAt(graph, scenarios, checks);
      // Complete only where the bounds met the set before the search (with
      // several scenarios, the weighted solves may settle it).
      if (cut.complete) {
        EXPECT_EQ(cut.value, full.value);
        EXPECT_EQ(cut.bound, cut.value);
      }
      EXPECT_TRUE(isIndependentSet(graph, cut.vertices));
      EXPECT_EQ(robustValueOf(graph, cut.vertices, scenarios), cut.value);
      EXPECT_LE(cut.value, full.value);
      EXPECT_GE(cut.bound, full.value);
      EXPECT_GE(cut.rootBound, cut.kernelBound);
    }
  }
}

TEST(BranchAndReduce, GivesTheSameResultForAnyThreadCountAndRun) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Graph graph = graphFromText(randomInstanceText({120, 300, 3, 1, 100, seed}));
    ExactOptions options = engine(ExactEngine::kReduce);
    const ExactResult first = solveExact(graph, options);
    EXPECT_EQ(first.engine, ExactEngine::kReduce);
    for (const std::int32_t threads : {1, 2, 3}) {
      options.threads = threads;
      const ExactResult again = solveExact(graph, options);
      EXPECT_EQ(again.status, first.status);
      EXPECT_EQ(again.value, first.value);
      EXPECT_EQ(again.vertices, first.vertices);
      EXPECT_EQ(again.nodes, first.nodes);
      EXPECT_EQ(again.bestNode, first.bestNode);
    }
  }
}

TEST(BranchAndReduce, AutoPicksItForLargeOrSparseGraphs) {
  const struct {
    InstanceShape shape;
    ExactEngine expected;
  } cases[] = {
      {{500, 1250, 1, 1, 100, 1}, ExactEngine::kReduce},    // degree 5, one scenario
      {{500, 1750, 1, 1, 100, 1}, ExactEngine::kBitSet},    // degree 7
      {{500, 750, 3, 1, 100, 1}, ExactEngine::kReduce},     // degree 3, three scenarios
      {{500, 1250, 3, 1, 100, 1}, ExactEngine::kReduce},    // degree 5
      {{500, 1500, 3, 1, 100, 1}, ExactEngine::kBitSet},    // degree 6
      {{5000, 50000, 3, 1, 100, 1}, ExactEngine::kReduce},  // beyond the bit matrix's size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape.vertexCount) + " vertices, " +
                 std::to_string(c.shape.edgeCount) + " edges");
    const Graph graph = graphFromText(randomInstanceText(c.shape));
    EXPECT_EQ(chooseExactEngine(graph, {}), c.expected);
    ExactOptions canonical;
    canonical.canonicalTies = true;
    EXPECT_EQ(chooseExactEngine(graph, canonical), ExactEngine::kBitSet);
    EXPECT_EQ(chooseExactEngine(graph, engine(ExactEngine::kBitSet)), ExactEngine::kBitSet);
    EXPECT_EQ(chooseExactEngine(graph, engine(ExactEngine::kReduce)), ExactEngine::kReduce);
  }
  // One scenario chosen out of three counts as one (degree 5.8).
  const Graph graph = graphFromText(randomInstanceText({500, 1450, 3, 1, 100, 1}));
  EXPECT_EQ(chooseExactEngine(graph, {}), ExactEngine::kBitSet);
  ExactOptions oneScenario;
  oneScenario.scenarios = {2};
  EXPECT_EQ(chooseExactEngine(graph, oneScenario), ExactEngine::kReduce);
}

TEST(BranchAndReduce, AutoLooksPastDenseClustersWithOneScenario) {
  // A path of 100 vertices and a clique of 30: average degree 8.2, median 2.
  // With one scenario the branch and reduce hands the clique over; with
  // several it would search it itself.
  for (const std::int32_t scenarios : {1, 3}) {
    std::string edges;
    std::int32_t count = 0;
    for (std::int32_t v = 0; v + 1 < 100; ++v, ++count) {
      edges += "e " + std::to_string(v) + " " + std::to_string(v + 1) + "\n";
    }
    for (std::int32_t u = 100; u < 130; ++u) {
      for (std::int32_t v = u + 1; v < 130; ++v, ++count) {
        edges += "e " + std::to_string(u) + " " + std::to_string(v) + "\n";
      }
    }
    std::string weights;
    for (std::int32_t s = 0; s < scenarios; ++s) {
      for (std::int32_t v = 0; v < 130; ++v) weights += std::to_string(1 + v % 7) + " ";
      weights += "\n";
    }
    const Graph graph = graphFromText("130 " + std::to_string(count) + " " +
                                      std::to_string(scenarios) + "\n" + edges + weights);
    EXPECT_EQ(chooseExactEngine(graph, {}),
              scenarios == 1 ? ExactEngine::kReduce : ExactEngine::kBitSet);
  }
}

TEST(BranchAndReduce, SolvesAGraphBeyondTheBitMatrixWithoutIt) {
  // A path of 70 000 vertices, weights 1..7 in two scenarios: the folds of
  // pendant vertices settle it. The optimum by dynamic programming over the
  // path against the set's own sums.
  constexpr int kVertices = 70000;
  std::string text = std::to_string(kVertices) + " " + std::to_string(kVertices - 1) + " 1\n";
  for (int v = 0; v + 1 < kVertices; ++v) {
    text += "e " + std::to_string(v) + " " + std::to_string(v + 1) + "\n";
  }
  std::vector<std::int64_t> weights;
  for (int v = 0; v < kVertices; ++v) {
    weights.push_back(1 + (v * 5 + v / 3) % 7);
    text += std::to_string(weights.back()) + " ";
  }
  const Graph graph = Graph::fromText(text + "\n", "path.txt");
  ASSERT_FALSE(graph.hasAdjacencyMatrix());
  std::int64_t without = 0;
  std::int64_t with = 0;
  for (const std::int64_t w : weights) {
    const std::int64_t taken = without + w;
    without = std::max(without, with);
    with = taken;
  }
  const ExactResult result = solveExact(graph);
  EXPECT_EQ(result.engine, ExactEngine::kReduce);
  EXPECT_EQ(result.status, RunStatus::kOptimal);
  EXPECT_EQ(result.value, std::max(with, without));
  EXPECT_EQ(robustValueOf(graph, result.vertices, {0}), result.value);
  EXPECT_TRUE(isIndependentSet(graph, result.vertices));
  EXPECT_THROW(solveExact(graph, engine(ExactEngine::kBitSet)), std::invalid_argument);
}

TEST(BranchAndReduce, TheCanonicalSetComesFromTheBitSetSearch) {
  const Graph graph = graphFromText(randomInstanceText({24, 40, 2, -3, 20, 4}));
  ExactOptions options = engine(ExactEngine::kReduce);
  options.canonicalTies = true;
  const ExactResult result = solveExact(graph, options);
  EXPECT_EQ(result.engine, ExactEngine::kBitSet);
  EXPECT_EQ(result.vertices, bruteForce(graph, allScenarios(graph)).canonical);
}

}  // namespace
}  // namespace robust_mis
