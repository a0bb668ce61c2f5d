// The tabu and the memetic method on small instances: valid sets, the
// optimum where brute force knows it, the same result for the same seed, and
// the ends of a run (budget, stagnation, stop request).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "methods/memetic_search.h"
#include "methods/tabu_method.h"
#include "model/random_draw.h"
#include "model/random_instance.h"
#include "model/robust_value.h"
#include "model/run_clock.h"
#include "population/seed_population.h"
#include "search/selection.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// A method under test: runs on the graph's seed population (no companion
// file) with the given budget (iterations or generations), limits and seed.
struct Method {
  std::string name;
  std::function<MethodResult(const Graph&, std::int64_t budget, const MethodLimits&,
                             std::uint32_t seed)>
      run;
};

Population seedsOf(const Graph& graph) {
  return buildSeedPopulation(graph, Population(static_cast<std::size_t>(graph.scenarioCount)));
}

const std::vector<Method>& methods() {
  static const std::vector<Method> all = {
      {"tabu",
       [](const Graph& graph, std::int64_t budget, const MethodLimits& limits, std::uint32_t seed) {
         TabuMethodOptions options;
         options.iterations = budget;
         options.restartAfter = 300;  // several restarts within the budgets below
         options.seed = seed;
         options.limits = limits;
         return runTabuMethod(graph, seedsOf(graph), options);
       }},
      {"memetic",
       [](const Graph& graph, std::int64_t budget, const MethodLimits& limits, std::uint32_t seed) {
         MemeticOptions options;
         options.generations = budget;
         options.localSearchRounds = 3;
         options.restartAfter = 20;
         options.seed = seed;
         options.limits = limits;
         seedRandomDraw(seed);
         return runMemeticSearch(graph, seedsOf(graph), options);
       }},
  };
  return all;
}

void expectValidBest(const Graph& graph, const MethodResult& result) {
  const VertexList& set = result.best.vertices;
  EXPECT_TRUE(std::is_sorted(set.begin(), set.end()));
  EXPECT_TRUE(testing::isIndependentSet(graph, set));
  EXPECT_EQ(result.best.value, robustValue(graph, set));
}

TEST(HeuristicMethods, ReachTheOptimumOfSmallGraphsWithValidSetsAndRepeatForASeed) {
  // Negative weights, one to five scenarios, sparse to dense, an edgeless graph.
  const InstanceShape shapes[] = {
      {18, 40, 3, 1, 100, 1}, {20, 90, 5, -20, 50, 2}, {16, 30, 1, -3, 20, 3},
      {20, 150, 4, 1, 30, 4}, {12, 0, 2, -5, 20, 5},
  };
  for (const Method& method : methods()) {
    for (const InstanceShape& shape : shapes) {
      SCOPED_TRACE(method.name + ", instance seed " + std::to_string(shape.seed));
      const Graph graph = testing::graphFromText(randomInstanceText(shape));
      const MethodResult first = method.run(graph, 400, {}, 7);
      expectValidBest(graph, first);
      EXPECT_EQ(first.best.value, testing::bruteForce(graph, testing::allScenarios(graph)).optimum);
      EXPECT_EQ(first.status, RunStatus::kComplete);
      EXPECT_EQ(first.generations, 400);
      EXPECT_LE(first.bestGeneration, first.generations);

      const MethodResult again = method.run(graph, 400, {}, 7);
      EXPECT_EQ(again.best.vertices, first.best.vertices);
      EXPECT_EQ(again.bestGeneration, first.bestGeneration);
      EXPECT_EQ(again.evaluations, first.evaluations);
    }
  }
}

TEST(HeuristicMethods, AreTheSameWithAnObserverWhichSeesEveryImprovement) {
  const Graph graph = testing::graphFromText(randomInstanceText({60, 600, 4, 1, 100, 11}));
  for (const Method& method : methods()) {
    SCOPED_TRACE(method.name);
    std::vector<RunProgress> seen;
    MethodLimits watched;
    watched.observer = [&seen](const RunProgress& progress) {
      if (progress.event != RunProgress::Event::kTick) seen.push_back(progress);
    };
    const MethodResult result = method.run(graph, 2000, watched, 5);
    EXPECT_EQ(method.run(graph, 2000, {}, 5).best.vertices, result.best.vertices);

    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().event, RunProgress::Event::kStart);
    EXPECT_EQ(seen.back().event, RunProgress::Event::kEnd);
    EXPECT_EQ(seen.back().best, result.best.value);
    EXPECT_EQ(seen.back().generations, result.generations);
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
      EXPECT_EQ(seen[i].event, RunProgress::Event::kImprovement);
      EXPECT_GT(seen[i].best, seen[i - 1].best);
      EXPECT_GE(seen[i].generations, seen[i - 1].generations);
    }
    if (seen.size() > 2) {
      EXPECT_EQ(seen[seen.size() - 2].generations, result.bestGeneration);
    }
  }
}

TEST(HeuristicMethods, StagnationEndsTheRunThatManyGenerationsAfterTheLastImprovement) {
  // Small graphs: the best stops improving long before the budget.
  const InstanceShape shapes[] = {{14, 30, 2, 1, 50, 21}, {20, 60, 3, -5, 40, 22}};
  for (const Method& method : methods()) {
    for (const InstanceShape& shape : shapes) {
      for (const std::int64_t stagnation : {1, 57}) {
        SCOPED_TRACE(method.name + ", stagnation " + std::to_string(stagnation));
        const Graph graph = testing::graphFromText(randomInstanceText(shape));
        MethodLimits limits;
        limits.stagnation = stagnation;
        const MethodResult result = method.run(graph, 100000, limits, 3);
        EXPECT_EQ(result.status, RunStatus::kStagnation);
        EXPECT_EQ(result.generations, result.bestGeneration + stagnation);
        expectValidBest(graph, result);
      }
    }
  }
}

TEST(HeuristicMethods, AStopBeforeTheRunEndsItInItsSetUpWithAValidSet) {
  // A stop flag already raised, and a time limit already spent by a set-up
  // that started before the method (the clock of the limits).
  const Graph graph = testing::graphFromText(randomInstanceText({40, 200, 3, 1, 100, 31}));
  const std::atomic<bool> stop{true};
  const RunClock late([] { return 2.0; });
  for (const Method& method : methods()) {
    for (const bool interrupted : {true, false}) {
      SCOPED_TRACE(method.name + (interrupted ? " interrupted" : " time limit"));
      MethodLimits limits;
      if (interrupted) {
        limits.stopFlag = &stop;
      } else {
        limits.timeLimitSeconds = 1;
        limits.clock = &late;
      }
      const MethodResult result = method.run(graph, 100000, limits, 1);
      EXPECT_EQ(result.status, interrupted ? RunStatus::kInterrupted : RunStatus::kTimeLimit);
      EXPECT_EQ(result.generations, 0);
      expectValidBest(graph, result);
    }
  }
}

TEST(HeuristicMethods, GiveTheSameSetWithOrWithoutTheBitMatrix) {
  // Sparse and dense random graphs, one to four scenarios: a graph held as
  // arrays only and the same graph with its bit matrix give the same run.
  const InstanceShape shapes[] = {{300, 600, 1, 1, 100, 1},
                                  {200, 500, 3, -5, 60, 2},
                                  {80, 2000, 2, 1, 30, 3},
                                  {120, 5000, 4, -10, 50, 4}};
  for (const InstanceShape& shape : shapes) {
    const std::string text = randomInstanceText(shape);
    const Graph withMatrix = testing::graphFromText(text);
    const Graph arraysOnly = testing::sparseGraphFromText(text);
    ASSERT_FALSE(arraysOnly.hasAdjacencyMatrix());
    for (const Method& method : methods()) {
      SCOPED_TRACE(method.name + " on " + std::to_string(shape.vertexCount) + " vertices, " +
                   std::to_string(shape.edgeCount) + " edges");
      const MethodResult expected = method.run(withMatrix, 600, MethodLimits{}, 5);
      const MethodResult result = method.run(arraysOnly, 600, MethodLimits{}, 5);
      EXPECT_EQ(result.best.vertices, expected.best.vertices);
      EXPECT_EQ(result.best.value, expected.best.value);
      EXPECT_EQ(result.evaluations, expected.evaluations);
    }
  }
}

TEST(TabuMethod, RestartsOnceItsSearchHasGoneRestartAfterIterationsWithoutABetterSet) {
  // On a five-cycle of unit weights (which no reduction shrinks) every
  // maximal set holds two vertices, the best value: every search meets it at
  // its start or by the add of its first iteration and never betters it, so
  // each search has its last better set at iteration 0 and restarts after
  // iteration R, R + 1 iterations in.
  const Graph graph = testing::graphFromText("5 5 1 e 0 1 e 1 2 e 2 3 e 3 4 e 4 0  1 1 1 1 1");
  for (const std::int64_t restartAfter : {1, 10}) {
    SCOPED_TRACE("restart after " + std::to_string(restartAfter));
    TabuMethodOptions options;
    options.iterations = 100;
    options.restartAfter = restartAfter;
    const MethodResult unwatched = runTabuMethod(graph, seedsOf(graph), options);
    std::vector<std::int64_t> restarts;
    options.onRestart = [&restarts](std::int64_t iterations) { restarts.push_back(iterations); };
    const MethodResult result = runTabuMethod(graph, seedsOf(graph), options);
    EXPECT_EQ(result.best.vertices, unwatched.best.vertices);
    EXPECT_EQ(result.evaluations, unwatched.evaluations);
    EXPECT_EQ(result.best.value, 2);
    std::vector<std::int64_t> expected;
    for (std::int64_t at = restartAfter + 1; at < options.iterations; at += restartAfter + 1) {
      expected.push_back(at);
    }
    EXPECT_EQ(restarts, expected);
  }
}

TEST(TabuMethod, StartsFromTheBestSeedMemberUnlessTheEmptySetIsBetter) {
  // Members valued 0, as the empty set is (weights that cancel out), and
  // below it: the first member of highest value is the start, and with no
  // iteration the best, unless the empty set is strictly better.
  const Graph graph = testing::graphFromText("3 1 2 e 0 1  4 -9 -4  -4 -9 4");
  const struct {
    const char* name;
    Population seeds;
    VertexList start;
  } cases[] = {
      {"a member as good as the empty set", {{1}, {0, 2}, {2}}, {0, 2}},
      {"members worse than the empty set", {{1}, {0}}, {}},
      {"no member", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TabuMethodOptions options;
    options.iterations = 0;
    const MethodResult result = runTabuMethod(graph, c.seeds, options);
    EXPECT_EQ(result.best.vertices, c.start);
    EXPECT_EQ(result.best.value, robustValue(graph, c.start));
  }
}

TEST(MemeticSearch, ARebuildKeepsTheFirstBestMemberAndAChildTakesOnlyAWorseMembersPlace) {
  const Graph graph = testing::graphFromText(randomInstanceText({40, 200, 3, 1, 30, 12}));
  MemeticOptions options;
  options.generations = 400;
  options.localSearchRounds = 0;
  options.restartAfter = 5;
  seedRandomDraw(9);
  const MethodResult unwatched = runMemeticSearch(graph, seedsOf(graph), options);

  Population members;
  std::vector<std::int32_t> values;
  std::size_t rebuilds = 0;
  std::size_t placed = 0;
  options.onPopulation = [&](const MemeticPopulation& now) {
    SCOPED_TRACE("generation " + std::to_string(now.generation));
    ASSERT_EQ(now.members->size(), now.values->size());
    for (std::size_t i = 0; i < now.members->size(); ++i) {
      EXPECT_EQ((*now.values)[i], robustValue(graph, (*now.members)[i])) << i;
    }
    if (now.change == MemeticPopulation::Change::kRebuilt) {
      ++rebuilds;
      const auto kept = static_cast<std::size_t>(firstBestPosition(values));
      EXPECT_EQ((*now.members)[kept], members[kept]);
    } else if (now.change == MemeticPopulation::Change::kPlaced) {
      ++placed;
      const auto at = static_cast<std::size_t>(now.position);
      EXPECT_GT((*now.values)[at], values[at]);
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i != at) {
          EXPECT_EQ((*now.members)[i], members[i]) << i;
        }
      }
    }
    members = *now.members;
    values = *now.values;
  };
  seedRandomDraw(9);
  const MethodResult result = runMemeticSearch(graph, seedsOf(graph), options);
  EXPECT_EQ(result.best.vertices, unwatched.best.vertices);
  EXPECT_EQ(result.evaluations, unwatched.evaluations);
  EXPECT_GT(rebuilds, 2u);
  EXPECT_GT(placed, 2u);
}

}  // namespace
}  // namespace robust_mis
