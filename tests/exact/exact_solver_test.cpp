#include "exact/exact_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "model/random_draw.h"
#include "model/random_instance.h"
#include "model/run_clock.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::bruteForce;
using testing::BruteForce;
using testing::describe;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::RandomCase;
using testing::robustValueOf;

// The bit-set search, for the tests of its own stops and bounds.
ExactOptions bitSet() {
  ExactOptions options;
  options.engine = ExactEngine::kBitSet;
  return options;
}

void expectProvenOptimal(const Graph& graph, const ExactResult& result,
                         const std::vector<std::int32_t>& scenarios, std::int64_t optimum) {
  EXPECT_EQ(result.status, RunStatus::kOptimal);
  EXPECT_EQ(result.value, optimum);
  EXPECT_EQ(result.bound, optimum);
  EXPECT_TRUE(isIndependentSet(graph, result.vertices));
  EXPECT_TRUE(std::is_sorted(result.vertices.begin(), result.vertices.end()));
  EXPECT_EQ(robustValueOf(graph, result.vertices, scenarios), result.value);
}

TEST(ExactSolver, AgreesWithBruteForceOnSmallRandomGraphs) {
  for (const RandomCase& c : testing::kSmallRandomCases) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      const auto scenarios = allScenarios(graph);
      const BruteForce expected = bruteForce(graph, scenarios);
      expectProvenOptimal(graph, solveExact(graph), scenarios, expected.optimum);
      ExactOptions canonical;
      canonical.canonicalTies = true;
      const ExactResult result = solveExact(graph, canonical);
      expectProvenOptimal(graph, result, scenarios, expected.optimum);
      EXPECT_EQ(result.vertices, expected.canonical);
    }
  }
}

TEST(ExactSolver, SeveralThreadsFindTheOptimumAndTheCanonicalSet) {
  for (const RandomCase& c : testing::kSmallRandomCases) {
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      const auto scenarios = allScenarios(graph);
      const BruteForce expected = bruteForce(graph, scenarios);
      for (const std::int32_t threads : {2, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ExactOptions options;
        options.threads = threads;
        expectProvenOptimal(graph, solveExact(graph, options), scenarios, expected.optimum);
        options.canonicalTies = true;
        const ExactResult result = solveExact(graph, options);
        expectProvenOptimal(graph, result, scenarios, expected.optimum);
        EXPECT_EQ(result.vertices, expected.canonical);
      }
    }
  }
}

TEST(ExactSolver, OneScenarioIsAMaximumWeightIndependentSet) {
  for (const RandomCase& c : testing::kSmallRandomCases) {
    SCOPED_TRACE(describe(c, 7));
    const Graph graph = testing::randomCaseGraph(c, 7);
    for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
      SCOPED_TRACE("scenario " + std::to_string(s));
      const BruteForce expected = bruteForce(graph, {s});
      ExactOptions options;
      options.scenarios = {s};
      options.canonicalTies = true;
      const ExactResult result = solveExact(graph, options);
      expectProvenOptimal(graph, result, {s}, expected.optimum);
      EXPECT_EQ(result.vertices, expected.canonical);
    }
  }
}

TEST(ExactSolver, SmallGraphsWithKnownAnswers) {
  struct Case {
    const char* name;
    const char* text;
    std::int64_t value;
    VertexList canonical;
  } cases[] = {
      // 0 - 1 - 2 - 3: the ends and the middle compete in two scenarios.
      {"path", "4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6", 6, {0, 2}},
      // Every vertex negative somewhere: the empty set, value 0, is best.
      {"negative somewhere", "3 1 2 e 0 1  5 -1 3  -2 4 -5", 0, {}},
      // Here the empty set ties with {1, 2}, which the tie rule prefers.
      {"tie with the empty set", "3 1 2 e 0 1  5 -1 3  -2 4 -4", 0, {1, 2}},
      // No edges: all vertices that help and never hurt are taken at once;
      // vertex 2 hurts scenario 1 more than it helps the minimum.
      {"no edges", "4 0 2  3 0 9 2  4 0 -20 1", 5, {0, 3}},
      // A triangle with a tail: 0, 1, 2 pairwise adjacent, 3 joined to 2.
      {"triangle", "4 4 1 e 0 1 e 0 2 e 1 2 e 2 3  4 4 9 5", 9, {0, 3}},
      // A record joining a vertex to itself does not bar it from a set.
      {"self-join", "2 1 1 e 1 1  2 3", 5, {0, 1}},
      // The complete graph: the vertex of best minimum alone.
      {"complete", "3 3 2 e 0 1 e 0 2 e 1 2  9 5 6  1 5 7", 6, {2}},
      {"no vertices", "0 0 3", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(c.text);
    ExactOptions options;
    options.canonicalTies = true;
    const ExactResult result = solveExact(graph, options);
    EXPECT_EQ(result.status, RunStatus::kOptimal);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.bound, c.value);
    EXPECT_EQ(result.vertices, c.canonical);
  }
}

// 120 vertices, sparse: far too large to finish within a few thousand nodes.
Graph hardGraph() { return graphFromText(randomInstanceText({120, 700, 4, 1, 100, 3})); }

// 100 vertices: some twenty thousand nodes to prove the optimum.
Graph mediumGraph() { return graphFromText(randomInstanceText({100, 600, 4, -10, 100, 5})); }

ExactOptions limited(double seconds, const std::atomic<bool>* flag, std::uint64_t nodes) {
  ExactOptions options;
  options.timeLimitSeconds = seconds;
  options.stopFlag = flag;
  options.nodeLimit = nodes;
  return options;
}

TEST(ExactSolver, StopsAtTheLimitsWithAValidSetAndABound) {
  const Graph graph = hardGraph();
  const auto scenarios = allScenarios(graph);
  std::atomic<bool> raised{true};
  struct Case {
    const char* status;
    ExactOptions options;
  } cases[] = {
      {"time limit", limited(1e-9, nullptr, 0)},
      {"interrupted", limited(0, &raised, 0)},
      {"node limit", limited(0, nullptr, 3000)},
  };
  for (const Case& c : cases) {
    for (const std::int32_t threads : {1, 2}) {
      SCOPED_TRACE(std::string(c.status) + ", " + std::to_string(threads) + " threads");
      ExactOptions options = c.options;
      options.threads = threads;
      const ExactResult result = solveExact(graph, options);
      EXPECT_STREQ(runStatusName(result.status), c.status);
      EXPECT_TRUE(isIndependentSet(graph, result.vertices));
      EXPECT_EQ(robustValueOf(graph, result.vertices, scenarios), result.value);
      EXPECT_GT(result.bound, result.value);
      EXPECT_GT(relativeGap(result), 0.0);
    }
  }
}

TEST(ExactSolver, AShortTimeLimitEndsWithTheIncumbentAndABoundAboveTheOptimum) {
  // Proving this instance's optimum, 2071, takes half a minute; a third of a
  // second runs every stage that a time limit has: the probe, the tabu
  // search, the search again and the eigenvalue bound.
  const Graph graph = graphFromText(randomInstanceText({200, 2000, 5, 1, 100, 1}));
  for (const std::int32_t threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExactOptions options = limited(0.3, nullptr, 0);
    options.threads = threads;
    const ExactResult result = solveExact(graph, options);
    EXPECT_EQ(result.status, RunStatus::kTimeLimit);
    EXPECT_TRUE(isIndependentSet(graph, result.vertices));
    EXPECT_EQ(robustValueOf(graph, result.vertices, allScenarios(graph)), result.value);
    EXPECT_LE(result.value, 2071);
    EXPECT_GE(result.bound, 2071);
  }
}

TEST(ExactSolver, TheEigenvalueBoundOfATimeLimitIsReportedAndCoversTheOptimum) {
  // A second on the instance above: the last quarter goes to the eigenvalue
  // bound, which is then reported beside the others; the result's bound is
  // at most it.
  const Graph graph = graphFromText(randomInstanceText({200, 2000, 5, 1, 100, 1}));
  const ExactResult result = solveExact(graph, limited(1.0, nullptr, 0));
  EXPECT_EQ(result.status, RunStatus::kTimeLimit);
  ASSERT_TRUE(result.spectralBound.has_value());
  EXPECT_GE(*result.spectralBound, 2071);
  EXPECT_LE(result.bound, *result.spectralBound);
  EXPECT_GE(result.bound, 2071);
}

TEST(ExactSolver, BoundAtANodeLimitIsNeverBelowTheOptimum) {
  // Stops the same search at many points of its tree; each reported bound
  // must still cover the optimum found by the full search. With two threads
  // the limit falls between rounds.
  const Graph graph = mediumGraph();
  for (const std::int32_t threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ExactOptions options;
    options.engine = ExactEngine::kBitSet;
    options.localSearchRounds = 0;
    options.threads = threads;
    const ExactResult full = solveExact(graph, options);
    ASSERT_EQ(full.status, RunStatus::kOptimal);
    ASSERT_GT(full.nodes, 10000u);
    EXPECT_LE(full.rootBound, full.sumBound);
    EXPECT_GE(full.rootBound, full.value);
    bool tighterThanTheRoot = false;
    // Threads meet a limit only between rounds of 2048 nodes each.
    const std::uint64_t last = full.nodes - (threads > 1 ? 2048u * threads : 0u);
    for (std::uint64_t limit = 1024; limit < last; limit += 1024 * 2) {
      SCOPED_TRACE("node limit " + std::to_string(limit));
      options.nodeLimit = limit;
      // The bound told as the search goes never rises and never falls below
      // the optimum; the last one told is the result's.
      std::vector<std::int64_t> told;
      options.observer = [&told](const RunProgress& progress) { told.push_back(*progress.bound); };
      const ExactResult cut = solveExact(graph, options);
      EXPECT_EQ(cut.status, RunStatus::kNodeLimit);
      EXPECT_LE(cut.value, full.value);
      EXPECT_GE(cut.bound, full.value);
      EXPECT_EQ(cut.sumBound, full.sumBound);
      EXPECT_EQ(cut.rootBound, full.rootBound);
      EXPECT_EQ(cut.reducedBound, full.reducedBound);
      EXPECT_LE(cut.reducedBound, cut.rootBound);
      EXPECT_LE(cut.bound, cut.reducedBound);
      ASSERT_FALSE(told.empty());
      EXPECT_TRUE(std::is_sorted(told.rbegin(), told.rend()));
      EXPECT_GE(told.back(), full.value);
      EXPECT_EQ(told.back(), cut.bound);
      tighterThanTheRoot = tighterThanTheRoot || cut.bound < cut.rootBound;
    }
    EXPECT_TRUE(tighterThanTheRoot);
  }
}

TEST(ExactSolver, StartListsAreCheckedAndUsed) {
  const Graph path = graphFromText("4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6");
  struct Case {
    Population lists;
    const char* message;
  } bad[] = {
      {{{0, 1}}, "start list 0: vertices 1 and 0 are adjacent"},
      {{{}, {4}}, "start list 1: vertex 4 is out of range"},
      {{{2, 2}}, "start list 0: vertex 2 is listed twice"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    ExactOptions options;
    options.startLists = c.lists;
    try {
      solveExact(path, options);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // Stopped at once, the solve still reports the best start list.
  const Graph graph = mediumGraph();
  const ExactResult full = solveExact(graph);
  ASSERT_EQ(full.status, RunStatus::kOptimal);
  ExactOptions stopped = limited(1e-9, nullptr, 0);
  stopped.startLists = {full.vertices};
  stopped.localSearchRounds = 0;
  EXPECT_EQ(solveExact(graph, stopped).value, full.value);
}

// No set is worth more than the positive weights of scenario s.
std::int64_t positiveSum(const Graph& graph, std::int32_t s) {
  std::int64_t sum = 0;
  for (const std::int32_t w : graph.scenarioWeights[s]) sum += std::max(w, 0);
  return sum;
}

TEST(ExactSolver, AStopBeforeTheSetUpEndsWithTheFirstStartListAndTheSumBound) {
  // Stopped from the start, the solve weighs its first start list (or else has
  // the empty set), sums every chosen scenario for its bound and stops.
  const Graph graph = graphFromText(randomInstanceText({22, 60, 3, -5, 40, 2}));
  const BruteForce optimum = bruteForce(graph, allScenarios(graph));
  VertexList shuffled = optimum.canonical;
  std::reverse(shuffled.begin(), shuffled.end());
  std::atomic<bool> raised{true};
  const struct {
    const char* name;
    ExactOptions options;
    Population startLists;
    std::vector<std::int32_t> scenarios;
    VertexList expected;
  } cases[] = {
      {"flag", limited(0, &raised, 0), {}, {}, {}},
      {"time limit", limited(1e-9, nullptr, 0), {}, {}, {}},
      {"flag, start lists", limited(0, &raised, 0), {shuffled, {}}, {}, optimum.canonical},
      {"time limit, scenario 2", limited(1e-9, nullptr, 0), {{0}}, {2, 0}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExactOptions options = c.options;
    options.engine = ExactEngine::kBitSet;
    options.startLists = c.startLists;
    options.scenarios = c.scenarios;
    std::vector<RunProgress::Event> events;
    options.observer = [&events](const RunProgress& progress) { events.push_back(progress.event); };
    const auto scenarios = c.scenarios.empty() ? allScenarios(graph) : c.scenarios;
    const ExactResult result = solveExact(graph, options);
    EXPECT_EQ(result.status, c.options.stopFlag ? RunStatus::kInterrupted : RunStatus::kTimeLimit);
    EXPECT_EQ(result.vertices, c.expected);
    EXPECT_EQ(result.value, robustValueOf(graph, c.expected, scenarios));
    std::int64_t sumBound = std::numeric_limits<std::int64_t>::max();
    for (const std::int32_t s : scenarios) sumBound = std::min(sumBound, positiveSum(graph, s));
    EXPECT_EQ(result.sumBound, sumBound);
    EXPECT_EQ(result.bound, std::max(result.value, sumBound));
    EXPECT_GE(result.bound, bruteForce(graph, scenarios).optimum);
    EXPECT_EQ(result.nodes, 0u);
    EXPECT_EQ(events, (std::vector<RunProgress::Event>{RunProgress::Event::kStart,
                                                       RunProgress::Event::kEnd}));
  }
}

TEST(ExactSolver, AStopAtTheFirstIncumbentEndsWithItAndTheCliquePartitionBound) {
  // The flag goes up when the first incumbent is told: the solve ends before
  // its branch and bound, with that incumbent and a bound below the sum bound
  // that still covers the optimum.
  for (const RandomCase& c : testing::kSmallRandomCases) {
    SCOPED_TRACE(describe(c, 3));
    const Graph graph = testing::randomCaseGraph(c, 3);
    const auto scenarios = allScenarios(graph);
    const std::int64_t optimum = bruteForce(graph, scenarios).optimum;
    std::atomic<bool> stop{false};
    std::int64_t first = -1;
    ExactOptions options;
    options.engine = ExactEngine::kBitSet;
    options.stopFlag = &stop;
    options.observer = [&](const RunProgress& progress) {
      if (progress.event != RunProgress::Event::kStart) return;
      first = progress.best;
      stop = true;
    };
    const ExactResult result = solveExact(graph, options);
    EXPECT_EQ(result.status, RunStatus::kInterrupted);
    EXPECT_EQ(result.value, first);
    EXPECT_TRUE(isIndependentSet(graph, result.vertices));
    EXPECT_EQ(robustValueOf(graph, result.vertices, scenarios), result.value);
    EXPECT_EQ(result.nodes, 0u);
    EXPECT_GE(result.bound, optimum);
    std::int64_t sumBound = std::numeric_limits<std::int64_t>::max();
    for (const std::int32_t s : scenarios) sumBound = std::min(sumBound, positiveSum(graph, s));
    EXPECT_LE(result.bound, std::max(result.value, sumBound));
  }
}

TEST(ExactSolver, BoundFieldsKeepTheirOrderWhereverTheClockStopsTheSolve) {
  // A clock that moves one millisecond at every reading stops the solve at
  // its L-th reading for a limit of L ms: from the first check of the set-up
  // through the root bounds, the phases of the search and its end. Wherever
  // it stops, value <= bound <= reducedBound <= rootBound <= sumBound, and
  // the sum bound is the smallest over the scenarios.
  const struct {
    const char* name;
    InstanceShape shape;
    std::int32_t threads;
    bool branches;  // the search takes more than one check of the clock
  } cases[] = {
      {"sparse, one thread", {140, 1000, 4, -5, 60, 4}, 1, true},
      {"sparse, two threads", {140, 1000, 4, -5, 60, 4}, 2, true},
      {"dense, one thread", {60, 900, 4, 1, 50, 5}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(randomInstanceText(c.shape));
    const std::int64_t optimum = solveExact(graph, bitSet()).value;
    std::int64_t sumBound = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
      sumBound = std::min(sumBound, positiveSum(graph, s));
    }
    bool beforeTheRoot = false;
    bool atTheRoot = false;
    bool inTheSearch = false;
    bool optimal = false;
    for (std::int64_t readings = 1; !optimal && readings < 1'000'000;
         readings += 1 + readings / 10) {
      SCOPED_TRACE("stopped at reading " + std::to_string(readings));
      std::atomic<std::int64_t> read{0};
      const RunClock clock([&read] { return 0.001 * static_cast<double>(read++); });
      ExactOptions options;
      options.engine = ExactEngine::kBitSet;
      options.clock = &clock;
      options.timeLimitSeconds = 0.001 * static_cast<double>(readings);
      options.threads = c.threads;
      const ExactResult result = solveExact(graph, options);
      EXPECT_EQ(result.sumBound, sumBound);
      EXPECT_LE(result.value, optimum);
      EXPECT_GE(result.bound, optimum);
      EXPECT_LE(result.value, result.bound);
      EXPECT_LE(result.bound, result.reducedBound);
      EXPECT_LE(result.reducedBound, result.rootBound);
      EXPECT_LE(result.rootBound, result.sumBound);
      optimal = result.status == RunStatus::kOptimal;
      if (!optimal) {
        EXPECT_EQ(result.status, RunStatus::kTimeLimit);
      }
      beforeTheRoot = beforeTheRoot || (!optimal && result.rootBound == sumBound);
      atTheRoot = atTheRoot || (!optimal && result.nodes == 0 && result.rootBound < sumBound);
      inTheSearch = inTheSearch || (!optimal && result.nodes > 0);
    }
    EXPECT_TRUE(optimal);
    EXPECT_TRUE(beforeTheRoot);
    EXPECT_TRUE(atTheRoot);
    EXPECT_EQ(inTheSearch, c.branches);
  }
}

TEST(ExactSolver, IsDeterministicAndLeavesTheSharedRandomSourceAlone) {
  const Graph graph = hardGraph();
  seedRandomDraw(99);
  ExactOptions options = limited(0, nullptr, 5000);
  options.localSearchSeed = 4;
  const ExactResult first = solveExact(graph, options);
  const ExactResult second = solveExact(graph, options);
  EXPECT_EQ(randomDrawState(), 99u);
  EXPECT_EQ(first.vertices, second.vertices);
  EXPECT_EQ(first.bound, second.bound);
  EXPECT_EQ(first.nodes, second.nodes);
}

TEST(ExactSolver, SeveralThreadsGiveTheSameResultOnEveryRun) {
  // Many rounds, so that the threads hand branches to each other; stopped
  // by a node limit too, which falls between rounds.
  const Graph graph = mediumGraph();
  for (const std::uint64_t nodeLimit : {std::uint64_t{0}, std::uint64_t{6000}}) {
    SCOPED_TRACE("node limit " + std::to_string(nodeLimit));
    ExactOptions options = limited(0, nullptr, nodeLimit);
    options.engine = ExactEngine::kBitSet;
    options.localSearchRounds = 0;
    options.threads = 2;
    const ExactResult first = solveExact(graph, options);
    const ExactResult second = solveExact(graph, options);
    EXPECT_EQ(first.status, nodeLimit == 0 ? RunStatus::kOptimal : RunStatus::kNodeLimit);
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(first.bound, second.bound);
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.bestNode, second.bestNode);
    if (nodeLimit == 0) {
      EXPECT_GT(first.nodes, 10000u);
      EXPECT_EQ(first.value, solveExact(graph, bitSet()).value);
    }
  }
}

TEST(ExactSolver, RejectsAThreadCountOutOfRange) {
  const Graph graph = graphFromText("2 0 2  1 2  3 4");
  for (const std::int32_t threads : {0, -1, kMostExactThreads + 1}) {
    ExactOptions options;
    options.threads = threads;
    EXPECT_THROW(solveExact(graph, options), std::invalid_argument) << threads;
  }
}

TEST(ExactSolver, RejectsBadScenarioNumbers) {
  const Graph graph = graphFromText("2 0 2  1 2  3 4");
  for (const auto& scenarios : {std::vector<std::int32_t>{2}, {-1}, {1, 1}}) {
    SCOPED_TRACE(::testing::PrintToString(scenarios));
    ExactOptions options;
    options.scenarios = scenarios;
    EXPECT_THROW(solveExact(graph, options), std::invalid_argument);
  }
}

}  // namespace
}  // namespace robust_mis
