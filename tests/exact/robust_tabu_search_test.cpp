/*
 * Runs a tabu search for independent sets whose worst scenario weight is as high as possible, and
 * holds the results against brute force, hand-made graphs and other runs of the same search. A
 * test reads or generates a graph, reduces it to a problem of kept and fixed vertices, and
 * searches that problem. The search returns indices of kept vertices, so originalSet must
 * translate them before a result can be checked on the graph. Iteration counts, callbacks or
 * patience end the runs here, not a clock, so that results can be compared exactly.
 */
#include "exact/robust_tabu_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::robustValueOf;

// The value of a set of kept vertices, with the fixed ones, on the graph.
std::int64_t valueOnGraph(const Graph& graph, const RobustProblem& problem,
                          const std::vector<std::int32_t>& set) {
  // Going back to the graph's own weights means that an error in the reduction or in the index
  // mapping shows in the value too.
  return robustValueOf(graph, originalSet(problem, set), allScenarios(graph));
}

TEST(RobustTabuSearch, GivesIndependentSetsNoWorseThanItsStartAndRepeatsForASeed) {
  const InstanceShape shapes[] = {
      {40, 300, 3, -10, 50, 1}, {80, 400, 5, 1, 100, 2}, {60, 1200, 2, -5, 30, 3}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Graph graph = graphFromText(randomInstanceText(shape));
    const RobustProblem problem = makeRobustProblem(graph, {});
    TabuSearchOptions options;
    options.iterations = 3000;
    options.seed = 9;
    // Index 0 counts the problem's vertices, not the graph's. A single vertex is independent
    // whatever the edges are, so this start is valid for all the shapes.
    const std::vector<std::int32_t> start{0};
    const auto first = robustTabuSearch(problem, start, options);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_TRUE(isIndependentSet(graph, originalSet(problem, first)));
    EXPECT_GE(valueOnGraph(graph, problem, first), valueOnGraph(graph, problem, start));
    EXPECT_EQ(robustTabuSearch(problem, start, options), first);
  }
}

TEST(RobustTabuSearch, GivesTheSameSetWithOrWithoutBitRows) {
  // Sparse and dense random graphs: the search reads the neighbour arrays
  // only, so the bit rows change nothing.
  const InstanceShape shapes[] = {{300, 600, 1, 1, 100, 1},
                                  {200, 400, 3, -5, 60, 2},
                                  {80, 2000, 2, 1, 30, 3},
                                  {120, 5000, 4, -10, 50, 4}};
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                 std::to_string(shape.edgeCount) + " edges");
    const Graph graph = graphFromText(randomInstanceText(shape));
    const RobustProblem withRows = makeRobustProblem(graph, {}, BitRows::kBuild);
    const RobustProblem arraysOnly = makeRobustProblem(graph, {}, BitRows::kNone);
    TabuSearchOptions options;
    options.iterations = 4000;
    options.seed = shape.seed;
    options.stallIterations = 300;
    // The raw index vectors are compared, which relies on both builds numbering the kept vertices
    // alike.
    EXPECT_EQ(robustTabuSearch(arraysOnly, {}, options), robustTabuSearch(withRows, {}, options));
  }
}

TEST(RobustTabuSearch, ReachesTheOptimumOfSmallGraphs) {
  // Negative weights, one to five scenarios, sparse to dense.
  const InstanceShape shapes[] = {
      {16, 30, 1, -3, 20, 1},   {18, 60, 2, -10, 40, 2}, {20, 40, 3, 1, 100, 3},
      {20, 100, 5, -20, 50, 4}, {20, 150, 4, 1, 30, 5},  {12, 0, 2, -5, 20, 6},
  };
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, seed " +
                 std::to_string(shape.seed));
    const Graph graph = graphFromText(randomInstanceText(shape));
    const RobustProblem problem = makeRobustProblem(graph, {});
    TabuSearchOptions options;
    // The search is a heuristic, so reaching the optimum depends on a budget that is generous for
    // at most 20 vertices. Larger shapes would also make the brute force slow: 20 vertices already
    // have about a million subsets.
    options.iterations = 20000;
    const auto set = robustTabuSearch(problem, {}, options);
    // Values are compared and not sets, because several sets may share the optimum.
    EXPECT_EQ(valueOnGraph(graph, problem, set),
              testing::bruteForce(graph, allScenarios(graph)).optimum);
  }
}

TEST(RobustTabuSearch, AimsAtTheValueWithTheFixedVertices) {
  // Vertex 0 is isolated and fixed, and makes scenario 1 the one that binds:
  // {0, 1} is worth 4, {0, 2} only 1, though {2} alone beats {1} alone.
  const Graph graph = graphFromText("3 1 2 e 1 2  10 0 4  0 4 1");
  const RobustProblem problem = makeRobustProblem(graph, {});
  // Makes sure that vertex 0 really was fixed; with it among the kept vertices the test would no
  // longer show that the search counts fixed weight. In numbers, {0, 1} weighs 10 and 4, {0, 2}
  // weighs 14 and 1, and the lower one counts.
  ASSERT_EQ(problem.vertexCount, 2);
  TabuSearchOptions options;
  options.iterations = 100;
  EXPECT_EQ(valueOnGraph(graph, problem, robustTabuSearch(problem, {}, options)), 4);
}

TEST(RobustTabuSearch, SwapsANeighbourOutForABetterVertex) {
  // The path 0 - 1, weights 1 and 2: from {0}, the one move that improves is
  // the swap of 0 for 1 (1 cannot be added beside 0, and dropping 0 loses).
  const Graph graph = graphFromText("2 1 1 e 0 1  1 2");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 2);
  TabuSearchOptions options;
  options.iterations = 1;
  // The problem may number the two vertices either way round, so this looks up the index of graph
  // vertex 0. Picking between 0 and 1 is enough because the count was just asserted to be 2.
  const std::int32_t lighter = problem.originalVertex[0] == 0 ? 0 : 1;
  EXPECT_EQ(originalSet(problem, robustTabuSearch(problem, {lighter}, options)), (VertexList{1}));
}

TEST(RobustTabuSearch, EndsWhenAskedOrOutOfPatience) {
  const Graph graph = graphFromText(randomInstanceText({100, 800, 3, 1, 100, 4}));
  const RobustProblem problem = makeRobustProblem(graph, {});
  TabuSearchOptions options;
  // The largest possible limit, so that the iteration count cannot be what ends either run below.
  options.iterations = std::numeric_limits<std::int64_t>::max();
  int asked = 0;
  options.shouldStop = [&asked] { return ++asked > 10; };
  EXPECT_TRUE(
      isIndependentSet(graph, originalSet(problem, robustTabuSearch(problem, {}, options))));
  // The callback first says yes at question 11, since 11 > 10. An exact count also shows that the
  // search does not ask again after a yes.
  EXPECT_EQ(asked, 11);

  // Without a stop, patience ends it: the best set stops improving early on
  // a graph this small.
  asked = 0;
  // Counting up from 0, this is false at each question, so the callback only counts and does not
  // stop the search.
  options.shouldStop = [&asked] { return ++asked < 0; };
  options.patience = 1000;
  robustTabuSearch(problem, {}, options);
  EXPECT_LT(asked, 1000);
}

TEST(RobustTabuSearch, TellsEveryIterationWithoutChangingTheSearchAndEndsWhenTold) {
  const Graph graph = graphFromText(randomInstanceText({80, 600, 4, -5, 60, 8}));
  const RobustProblem problem = makeRobustProblem(graph, {});
  for (const std::int64_t tenure : {7, 2}) {
    SCOPED_TRACE("tenure " + std::to_string(tenure));
    TabuSearchOptions options;
    options.iterations = 6000;
    options.seed = 3;
    options.tenure = tenure;
    options.stallIterations = 300;
    // The reference run: options is new for each tenure, so no afterIteration callback is set yet.
    const auto unwatched = robustTabuSearch(problem, {}, options);

    std::int64_t calls = 0;
    SetScore lastBest = LocalSearchState(problem).score();  // the empty start's
    std::vector<std::int32_t> lastSet;
    // Iterations are numbered from 0 without gaps, improved is set exactly when the best score
    // rises, and the best score does not fall. The set of the latest call is kept so that it can
    // be compared with the returned one.
    options.afterIteration = [&](const TabuIteration& step) {
      EXPECT_EQ(step.iteration, calls++);
      EXPECT_GT(step.movesScored, 0);
      EXPECT_EQ(step.improved, lastBest < step.bestScore);
      EXPECT_FALSE(step.bestScore < lastBest);
      lastBest = step.bestScore;
      lastSet = step.state->bestMembers();
      return false;
    };
    EXPECT_EQ(robustTabuSearch(problem, {}, options), unwatched);
    // One call per iteration, the last included; an early end of the search would show here.
    EXPECT_EQ(calls, 6000);
    EXPECT_EQ(lastSet, unwatched);

    // Told to end after iteration 10: eleven iterations, and the best then.
    calls = 0;
    options.afterIteration = [&](const TabuIteration& step) {
      ++calls;
      lastSet = step.state->bestMembers();
      // True ends the search after the current iteration, so iterations 0 to 10 make eleven calls.
      return step.iteration == 10;
    };
    EXPECT_EQ(robustTabuSearch(problem, {}, options), lastSet);
    EXPECT_EQ(calls, 11);
  }
}

TEST(RobustTabuSearch, AProblemWithoutKeptVerticesGivesTheEmptySet) {
  // Both vertices are isolated and fixed, so nothing is left to search.
  const Graph graph = graphFromText("2 0 1  4 5");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 0);
  TabuSearchOptions options;
  options.iterations = 100;
  // The result lists kept vertices only. The graph's best set is still {0, 1}, worth 4 + 5 = 9,
  // which originalSet would supply.
  EXPECT_TRUE(robustTabuSearch(problem, {}, options).empty());
}

}  // namespace
}  // namespace robust_mis
