/*
 * Runs robustLocalSearch on random and hand-written graphs and checks the returned sets. Each
 * graph is read from text and reduced by makeRobustProblem; starts and results use the reduced
 * problem's vertex numbers, so valueOf scores them directly, while independence is checked on the
 * graph itself after originalSet has mapped them back. The searches are bounded by a round count,
 * not by time, so two runs can be compared exactly.
 */
#include "exact/robust_local_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// The worth of a set is its smallest sum over the scenarios, with the fixed vertices counted in.
// The members must be reduced numbers, not the graph's. An empty set gives the smallest fixed sum.
std::int64_t valueOf(const RobustProblem& problem, const std::vector<std::int32_t>& set) {
  std::int64_t value = std::numeric_limits<std::int64_t>::max();
  for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
    std::int64_t sum = problem.fixedSums[s];
    for (const std::int32_t v : set) sum += problem.weightsOf(v)[s];
    value = std::min(value, sum);
  }
  return value;
}

TEST(RobustLocalSearch, GivesTheSameSetWithOrWithoutBitRows) {
  const InstanceShape shapes[] = {{300, 600, 1, 1, 100, 1},
                                  {200, 400, 3, -5, 60, 2},
                                  {80, 2000, 2, 1, 30, 3},
                                  {120, 5000, 4, -10, 50, 4}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const RobustProblem withRows = makeRobustProblem(graph, {}, BitRows::kBuild);
    const RobustProblem arraysOnly = makeRobustProblem(graph, {}, BitRows::kNone);
    LocalSearchOptions options;
    options.rounds = 200;
    options.seed = shape.seed;
    // Both problems number their vertices alike, so with the same seed and rounds the sets must
    // match element by element, not just in value.
    EXPECT_EQ(robustLocalSearch(arraysOnly, {{0}}, options),
              robustLocalSearch(withRows, {{0}}, options));
  }
}

TEST(RobustLocalSearch, GivesIndependentSetsNoWorseThanItsStartAndRepeatsForASeed) {
  const InstanceShape shapes[] = {
      {40, 300, 3, -10, 50, 1}, {80, 400, 5, 1, 100, 2}, {60, 1200, 2, -5, 30, 3}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const RobustProblem problem = makeRobustProblem(graph, {});
    LocalSearchOptions options;
    options.rounds = 300;
    options.seed = 9;
    // A start: the first kept vertex alone.
    const std::vector<std::vector<std::int32_t>> starts{{0}};
    const auto first = robustLocalSearch(problem, starts, options);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_TRUE(testing::isIndependentSet(graph, originalSet(problem, first)));
    EXPECT_GE(valueOf(problem, first), valueOf(problem, starts[0]));
    EXPECT_EQ(robustLocalSearch(problem, starts, options), first);
  }
}

TEST(RobustLocalSearch, FindsTheBalancedSetOnAPath) {
  // 0 - 1 - 2 - 3 with two scenarios: {0, 2} and {0, 3} reach 6.
  const Graph graph = testing::graphFromText("4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6");
  const RobustProblem problem = makeRobustProblem(graph, {});
  LocalSearchOptions options;
  options.rounds = 50;
  // {0, 2} sums to 5 + 8 = 13 and 2 + 4 = 6, {0, 3} to 5 + 1 = 6 and 2 + 6 = 8. Either may be
  // returned, so only the value is compared.
  EXPECT_EQ(valueOf(problem, robustLocalSearch(problem, {}, options)), 6);
}

TEST(RobustLocalSearch, AimsAtTheValueWithTheFixedVertices) {
  // Vertex 0 is isolated and fixed, and makes scenario 1 the one that binds:
  // {0, 1} is worth 4, {0, 2} only 1, though {2} alone beats {1} alone.
  const Graph graph = testing::graphFromText("3 1 2 e 1 2  10 0 4  0 4 1");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 2);
  LocalSearchOptions options;
  options.rounds = 20;
  // The fixed sums are 10 and 0. Vertex 1 gives min(10 + 0, 0 + 4) = 4 and vertex 2 gives min(10 +
  // 4, 0 + 1) = 1; without the fixed sums they would be 0 and 1, and the wrong one would win.
  EXPECT_EQ(valueOf(problem, robustLocalSearch(problem, {}, options)), 4);
}

TEST(RobustLocalSearch, StopsWhenAsked) {
  const Graph graph = testing::graphFromText(randomInstanceText({100, 800, 3, 1, 100, 4}));
  const RobustProblem problem = makeRobustProblem(graph, {});
  LocalSearchOptions options;
  options.rounds = std::numeric_limits<std::int64_t>::max();
  int asked = 0;
  options.shouldStop = [&asked] { return ++asked > 10; };
  const auto set = robustLocalSearch(problem, {}, options);
  // Ten answers of false and then one of true: a higher count would mean the search went on asking
  // after it was told to stop.
  EXPECT_EQ(asked, 11);
  EXPECT_TRUE(testing::isIndependentSet(graph, originalSet(problem, set)));
}

}  // namespace
}  // namespace robust_mis
