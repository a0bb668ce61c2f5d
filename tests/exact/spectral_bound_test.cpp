#include "exact/spectral_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// The largest weight of an independent set, over the kept vertices.
std::int64_t heaviestSet(const Graph& graph, const RobustProblem& problem,
                         const std::vector<double>& weights) {
  std::int64_t best = 0;
  for (const std::uint32_t set : testing::independentSets(graph)) {
    double total = 0;
    for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
      if ((set >> problem.originalVertex[v]) & 1u) total += weights[v];
    }
    best = std::max(best, static_cast<std::int64_t>(total));
  }
  return best;
}

std::vector<double> scenarioZeroWeights(const RobustProblem& problem) {
  std::vector<double> weights;
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) weights.push_back(problem.weightsOf(v)[0]);
  return weights;
}

TEST(SpectralBound, NeverFallsBelowTheHeaviestIndependentSet) {
  const InstanceShape shapes[] = {
      {14, 20, 1, 1, 50, 1}, {16, 60, 1, 1, 100, 2}, {18, 100, 1, 5, 9, 3}, {20, 30, 1, 1, 1, 4}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                 std::to_string(shape.edgeCount) + " edges");
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const RobustProblem problem = makeRobustProblem(graph, {});
    const auto weights = scenarioZeroWeights(problem);
    const std::int64_t exact = heaviestSet(graph, problem, weights);
    double total = 0;
    for (const double w : weights) total += w;
    // With no time at all it takes no step and does not narrow its
    // certificate, which still holds.
    for (const double seconds : {0.0, 0.01}) {
      SCOPED_TRACE(std::to_string(seconds) + " s");
      const auto bound = spectralWeightBound(problem, weights, seconds);
      ASSERT_TRUE(bound.has_value());
      EXPECT_GE(*bound, exact);
      // Far better than the sum of all weights on these sparse graphs.
      EXPECT_LT(static_cast<double>(*bound), total);
    }
  }
}

TEST(SpectralBound, IsTightOnCompleteGraphsAndNearlySoOnOthers) {
  struct Case {
    const char* name;
    const char* text;
    std::int64_t heaviest;
  } cases[] = {
      // Complete graph: the heaviest single vertex.
      {"triangle", "3 3 1 e 0 1 e 0 2 e 1 2  5 7 9", 9},
      // Path 0-1-2: the two ends or the middle.
      {"path", "3 2 1 e 0 1 e 1 2  4 10 5", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = testing::graphFromText(c.text);
    const RobustProblem problem = makeRobustProblem(graph, {});
    const auto bound = spectralWeightBound(problem, scenarioZeroWeights(problem), 0.01);
    ASSERT_TRUE(bound.has_value());
    EXPECT_GE(*bound, c.heaviest);
    EXPECT_LE(*bound, c.heaviest + 1);
  }
  const Graph empty = testing::graphFromText("0 0 1");
  EXPECT_EQ(spectralWeightBound(makeRobustProblem(empty, {}), {}, 0.01), 0);
}

TEST(SpectralBound, TheRobustBoundCountsTheFixedVertices) {
  // Random graphs of several scenarios, each with one more vertex, isolated and
  // heavy in every scenario, which the problem fixes: the bound of the set of
  // the remaining vertices alone would fall far below the optimum.
  const InstanceShape shapes[] = {{14, 20, 3, 1, 50, 1}, {16, 40, 2, -10, 60, 2}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Graph random = testing::graphFromText(randomInstanceText(shape));
    std::string edges;
    std::int32_t edgeCount = 0;
    for (std::int32_t u = 0; u < random.vertexCount; ++u) {
      for (std::int32_t v = u + 1; v < random.vertexCount; ++v) {
        if (!random.adjacency.test(u, v)) continue;
        edges += " e " + std::to_string(u) + " " + std::to_string(v);
        ++edgeCount;
      }
    }
    std::string text = std::to_string(random.vertexCount + 1) + " " + std::to_string(edgeCount) +
                       " " + std::to_string(random.scenarioCount) + edges;
    for (const auto& row : random.scenarioWeights) {
      for (const std::int32_t w : row) {
        text += ' ';
        text += std::to_string(w);
      }
      text += " 100000";
    }
    const Graph graph = testing::graphFromText(text);
    const RobustProblem problem = makeRobustProblem(graph, {});
    ASSERT_FALSE(problem.fixedVertices.empty());
    ASSERT_EQ(problem.fixedVertices.back(), graph.vertexCount - 1);
    const std::int64_t optimum = testing::bruteForce(graph, testing::allScenarios(graph)).optimum;
    for (const double seconds : {0.0, 0.01}) {
      SCOPED_TRACE(std::to_string(seconds) + " s");
      const auto bound = spectralRobustBound(problem, seconds);
      ASSERT_TRUE(bound.has_value());
      EXPECT_GE(*bound, optimum);
    }
  }
}

}  // namespace
}  // namespace robust_mis
