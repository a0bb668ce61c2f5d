#include "exact/clique_partition_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

const auto kNeverStop = [] { return false; };

TEST(CliquePartitionBound, SmallGraphsWithKnownBounds) {
  const struct {
    const char* name;
    const char* text;
    std::int64_t bound;
  } cases[] = {
      // One clique: per scenario its heaviest vertex (9, then 7), and half the
      // heaviest sum over the scenarios, 13 / 2.
      {"triangle", "3 3 2 e 0 1 e 0 2 e 1 2  9 5 6  1 5 7", 6},
      // 0 - 1 - 2 - 3, taken heaviest total first: 2 opens {2, 1}, which 3
      // cannot join; 0 and 3 stand alone. Scenario 0 gives 8 + 5 + 1, scenario
      // 1 gives 7 + 2 + 6, the sums 12 + 7 + 7 halve to 13.
      {"path", "4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6", 13},
      // 1 never helps and is dropped, so 0 and 2 are fixed and count in full.
      {"fixed and dropped", "3 1 1 e 0 1  4 -2 3", 7},
      // Negative weights count as nothing: the clique {0, 1} gives 3 in
      // scenario 0, 2 in scenario 1, and of the sums 2 and -2 half of 2.
      {"negative", "2 1 2 e 0 1  3 -4  -1 2", 1},
      {"no vertices", "0 0 2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = testing::graphFromText(c.text);
    EXPECT_EQ(cliquePartitionBound(makeRobustProblem(graph, {}), kNeverStop), c.bound);
  }
}

TEST(CliquePartitionBound, CoversTheOptimumAndStaysBelowTheSumOfPositiveWeights) {
  const InstanceShape shapes[] = {
      {12, 0, 2, -5, 20, 1},  {18, 30, 1, -3, 20, 2},  {20, 100, 5, -20, 50, 3},
      {24, 90, 3, 0, 3, 4},   {24, 250, 2, 1, 100, 5}, {16, 110, 5, -30, 30, 6},
      {21, 20, 4, -2, 10, 7}, {22, 60, 3, -5, 40, 8},
  };
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, seed " +
                 std::to_string(shape.seed));
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const auto scenarios = testing::allScenarios(graph);
    const auto bound = cliquePartitionBound(makeRobustProblem(graph, {}), kNeverStop);
    ASSERT_TRUE(bound.has_value());
    EXPECT_GE(*bound, testing::bruteForce(graph, scenarios).optimum);
    std::int64_t sums = std::numeric_limits<std::int64_t>::max();
    for (const std::int32_t s : scenarios) {
      std::int64_t sum = 0;
      for (const std::int32_t w : graph.scenarioWeights[s]) sum += std::max(w, 0);
      sums = std::min(sums, sum);
    }
    EXPECT_LE(*bound, sums);
  }
}

TEST(CliquePartitionBound, StopsWhenAsked) {
  const Graph graph = testing::graphFromText(randomInstanceText({200, 800, 2, 1, 50, 1}));
  const RobustProblem problem = makeRobustProblem(graph, {});
  std::int32_t asked = 0;
  EXPECT_FALSE(cliquePartitionBound(problem, [&asked] { return ++asked == 2; }).has_value());
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace robust_mis
