#include "reduce/branch_and_reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::bruteForce;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::robustValueOf;

struct RandomCase {
  std::int32_t vertices;
  std::int32_t edges;
  std::int32_t scenarios;
  std::int32_t minWeight;
  std::int32_t maxWeight;
};

// Empty to dense, one to five scenarios, weights of both signs and zero.
const RandomCase kRandomCases[] = {
    {12, 0, 2, -5, 20},    {14, 0, 1, 1, 9},     {10, 45, 3, -10, 30},  {8, 28, 1, 1, 5},
    {18, 30, 1, -3, 20},   {18, 60, 2, -10, 40}, {20, 40, 3, 1, 100},   {20, 100, 5, -20, 50},
    {22, 60, 4, -5, 15},   {24, 90, 3, 0, 3},    {24, 150, 5, -50, 60}, {24, 250, 2, 1, 100},
    {16, 110, 5, -30, 30}, {21, 20, 4, -2, 10},  {24, 24, 1, 1, 30},    {24, 30, 3, 0, 2},
    {24, 36, 2, 1, 10},    {23, 28, 1, -4, 12},  {24, 40, 5, 1, 5},     {20, 22, 3, -1, 3},
};

std::string describe(const RandomCase& c, std::uint64_t seed) {
  return std::to_string(c.vertices) + " vertices, " + std::to_string(c.edges) + " edges, " +
         std::to_string(c.scenarios) + " scenarios, weights " + std::to_string(c.minWeight) + ".." +
         std::to_string(c.maxWeight) + ", seed " + std::to_string(seed);
}

ReduceResult solve(const Graph& graph, std::vector<std::int32_t> scenarios, RunLimits limits = {}) {
  ReduceOptions options;
  options.scenarios = std::move(scenarios);
  RunStop watch(limits);
  return solveByReduction(graph, options, watch);
}

TEST(BranchAndReduce, AgreesWithBruteForceOnSmallRandomGraphs) {
  for (const RandomCase& c : kRandomCases) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const InstanceShape shape{c.vertices, c.edges, c.scenarios, c.minWeight, c.maxWeight, seed};
      const Graph graph = graphFromText(randomInstanceText(shape));
      const auto scenarios = allScenarios(graph);
      const std::int64_t optimum = bruteForce(graph, scenarios).optimum;
      const ReduceResult result = solve(graph, scenarios);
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

}  // namespace
}  // namespace robust_mis
