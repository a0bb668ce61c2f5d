#include "search/search_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "model/robust_value.h"
#include "model/run_status.h"
#include "operators/complement_rebuild.h"
#include "operators/weighted_crossover.h"
#include "population/seed_population.h"
#include "population/standard_solutions.h"
#include "test_support.h"

namespace robust_mis {
namespace {

const std::string kSmall = std::string(ROBUST_MIS_TEST_DATA) + "/small.txt";

Solution searchSmall(std::uint32_t seed, std::int32_t budget, SearchStats* stats = nullptr) {
  const Graph graph = testing::graphFromFile(kSmall);
  seedRandomDraw(seed);
  SearchOptions options;
  options.budget = budget;
  return runSearch(graph, options, stats);
}

TEST(RunSearch, DefaultOperatorsGiveTheKnownRuns) {
  const struct {
    std::uint32_t seed;
    bool fill;
    std::int32_t value;
    VertexList vertices;
  } cases[] = {
      {1, false, 103, {9, 10, 11, 0, 16, 7, 5}},
      {2, false, 105, {11, 23, 21, 7, 1, 5, 0, 3}},
      {1, true, 105, {11, 23, 0, 21, 7, 1, 5, 3}},
      {2, true, 106, {9, 20, 0, 12, 7, 5, 23}},
  };
  const Graph graph = testing::graphFromFile(kSmall);
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + (c.fill ? ", fill" : ""));
    SearchOptions options;
    options.budget = 2000;
    options.fill = c.fill;
    seedRandomDraw(c.seed);
    const Solution best = runSearch(graph, options);
    EXPECT_EQ(best.value, c.value);
    EXPECT_EQ(best.vertices, c.vertices);
  }
}

// Operators that check, around each call of the default crossover and
// mutation, that the repair they are handed is the recorder's: the call
// repairs once, and its result is the repair's.
struct RecordedOperators {
  testing::RepairRecorder repair{repairAndComplete};
  std::int64_t crossovers = 0;
  std::int64_t mutations = 0;
  // Repairs before the first crossover: those of the fill stage.
  std::size_t repairsBeforeGenerations = 0;

  OperatorSet operators() {
    OperatorSet set;
    set.repairHook = repair.hook();
    set.crossoverHook = [this](const Graph& graph, const VertexList& a, const VertexList& b,
                               const RepairHook& runRepair) {
      if (crossovers++ == 0) repairsBeforeGenerations = repair.returned().size();
      const std::size_t before = repair.returned().size();
      VertexList child = weightedCrossover(graph, a, b, runRepair);
      EXPECT_EQ(repair.returned().size(), before + 1);
      EXPECT_EQ(child, repair.returned().back());
      return child;
    };
    set.mutationHook = [this](const Graph& graph, VertexList member, const RepairHook& runRepair) {
      ++mutations;
      const std::size_t before = repair.returned().size();
      VertexList rebuilt = complementRebuild(graph, std::move(member), runRepair);
      EXPECT_EQ(repair.returned().size(), before + 1);
      EXPECT_EQ(rebuilt, repair.returned().back());
      return rebuilt;
    };
    return set;
  }
};

TEST(RunSearch, EveryChildAndMutationGoesThroughTheOptionsRepair) {
  const Graph graph = testing::graphFromFile(kSmall);
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "fill" : "no fill");
    RecordedOperators recorded;
    SearchOptions options;
    options.budget = 1500;
    options.fill = fill;
    options.operators = recorded.operators();
    SearchStats stats;
    seedRandomDraw(9);
    const Solution best = runSearch(graph, options, &stats);

    EXPECT_EQ(recorded.crossovers, stats.generations);
    EXPECT_EQ(recorded.mutations, stats.mutations);
    EXPECT_GT(stats.mutations, 0);
    EXPECT_EQ(recorded.repair.returned().size(), recorded.repairsBeforeGenerations +
                                                     static_cast<std::size_t>(stats.generations) +
                                                     static_cast<std::size_t>(stats.mutations));
    // The seeds take no repair; the fill stage's repairs are the run's too.
    EXPECT_EQ(recorded.repairsBeforeGenerations > 0, fill);

    // Recording changes nothing: the run is that of the default operators.
    SearchOptions plain;
    plain.budget = options.budget;
    plain.fill = fill;
    SearchStats plainStats;
    seedRandomDraw(9);
    const Solution expected = runSearch(graph, plain, &plainStats);
    EXPECT_EQ(best.vertices, expected.vertices);
    EXPECT_EQ(stats.mutations, plainStats.mutations);
  }
}

TEST(RunSearch, TheSeedHookGetsTheCompanionFileOfTheOptionsOrOfTheInstance) {
  testing::TempDir dir;
  const std::string instance = dir.write("inst.txt", testing::readFile(kSmall));
  const std::string named = dir.write(
      "G_standard_solutions_inst.txt",
      testing::readFile(std::string(ROBUST_MIS_TEST_DATA) + "/G_standard_solutions_small.txt"));
  const Graph graph = testing::graphFromFile(instance);
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {{"", named}, {dir.path() + "/other.txt", dir.path() + "/other.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    SearchOptions options;
    options.budget = 1;
    options.standardSolutionsFile = c.given;
    std::string seen;
    options.operators.seedHook = [&seen, &named](const Graph& g, const std::string& file,
                                                 const std::function<bool()>&) {
      seen = file;
      return buildSeedPopulation(g, named);
    };
    runSearch(graph, options);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(RunSearch, SameSeedSameResult) {
  const Solution first = searchSmall(17, 3000);
  const Solution second = searchSmall(17, 3000);
  EXPECT_EQ(first.vertices, second.vertices);
  EXPECT_EQ(first.value, second.value);
}

TEST(RunSearch, BestIsAnIndependentSetOfItsValue) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    const Graph graph = testing::graphFromFile(kSmall);
    const Solution best = searchSmall(seed, 2000);
    EXPECT_TRUE(testing::isMaximalIndependentSet(graph, best.vertices));
    EXPECT_EQ(best.value, robustValue(graph, best.vertices));
  }
}

TEST(RunSearch, BudgetCountsGenerationsAndMutations) {
  SearchStats stats;
  searchSmall(5, 1000, &stats);
  EXPECT_GT(stats.mutations, 0);
  // Each generation adds one, a mutating one two; the last may pass the budget by one.
  const std::int64_t used = stats.generations + stats.mutations;
  EXPECT_GE(used, 1000);
  EXPECT_LE(used, 1001);
  EXPECT_EQ(stats.status, RunStatus::kComplete);
  // The first generation always runs.
  searchSmall(5, 1, &stats);
  EXPECT_EQ(stats.generations, 1);
}

TEST(RunSearch, PopulationBelowFourMembersIsRefused) {
  testing::TempDir dir;
  const Graph graph = testing::graphFromFile(dir.write("one.txt", "3 1 1 e 0 1 4 5 6"));
  dir.write("G_standard_solutions_one.txt", "0,1 2 ,11\n");
  seedRandomDraw(1);
  try {
    runSearch(graph);
    ADD_FAILURE() << "searched three members";
  } catch (const SearchError& error) {
    EXPECT_NE(std::string(error.what()).find("needs at least 4"), std::string::npos);
  }
}

TEST(RunSearch, StopFlagEndsTheRunAfterAGeneration) {
  // Raised once the preparation is over, the flag is seen after the first
  // generation.
  std::atomic<bool> stop{false};
  const Graph graph = testing::graphFromFile(kSmall);
  seedRandomDraw(1);
  SearchOptions options;
  options.stopFlag = &stop;
  options.observer = [&stop](const RunProgress& progress) {
    if (progress.event == RunProgress::Event::kStart) stop = true;
  };
  SearchStats stats;
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(stats.generations, 1);
  EXPECT_EQ(stats.status, RunStatus::kInterrupted);
  EXPECT_EQ(best.value, robustValue(graph, best.vertices));
}

TEST(RunSearch, TimeLimitStopsBetweenGenerations) {
  // The preparation of the small instance takes far less than the limit; the
  // observer then waits until the limit has passed.
  const Graph graph = testing::graphFromFile(kSmall);
  seedRandomDraw(1);
  SearchOptions options;
  options.timeLimitSeconds = 0.5;
  options.observer = [](const RunProgress& progress) {
    if (progress.event == RunProgress::Event::kStart) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
  };
  SearchStats stats;
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(stats.generations, 1);
  EXPECT_EQ(stats.status, RunStatus::kTimeLimit);
  EXPECT_EQ(best.value, robustValue(graph, best.vertices));
}

// The companion lists of the small instance, as the search reads them.
Population smallCompanion(const Graph& graph) {
  return loadStandardSolutions(
      graph, std::string(ROBUST_MIS_TEST_DATA) + "/G_standard_solutions_small.txt");
}

TEST(RunSearch, AStopBeforeThePreparationEndsTheRunWithTheFirstMember) {
  // Stopped from the start, no greedy seed is built: the population is the
  // companion lists, of which only the first is evaluated.
  const Graph graph = testing::graphFromFile(kSmall);
  std::atomic<bool> raised{true};
  const struct {
    const char* name;
    const std::atomic<bool>* flag;
    double seconds;
    bool fill;
  } cases[] = {
      {"flag", &raised, 0, false},
      {"flag, fill", &raised, 0, true},
      {"time limit", nullptr, 1e-9, false},
      {"time limit, fill", nullptr, 1e-9, true},
  };
  const VertexList first = smallCompanion(graph).front();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchOptions options;
    options.stopFlag = c.flag;
    options.timeLimitSeconds = c.seconds;
    options.fill = c.fill;
    std::vector<RunProgress::Event> events;
    options.observer = [&events](const RunProgress& progress) { events.push_back(progress.event); };
    SearchStats stats;
    seedRandomDraw(1);
    const Solution best = runSearch(graph, options, &stats);
    EXPECT_EQ(randomDrawState(), 1u);
    EXPECT_EQ(best.vertices, first);
    EXPECT_EQ(best.value, robustValue(graph, first));
    EXPECT_EQ(stats.generations, 0);
    EXPECT_EQ(stats.evaluations, 1);
    EXPECT_EQ(stats.status, c.flag != nullptr ? RunStatus::kInterrupted : RunStatus::kTimeLimit);
    EXPECT_EQ(events, (std::vector<RunProgress::Event>{RunProgress::Event::kStart,
                                                       RunProgress::Event::kEnd}));
  }
}

TEST(RunSearch, AStopDuringTheFillKeepsTheSeedsAndEndsTheRun) {
  // The flag goes up during the fill stage's third repair: the seeds are all
  // built, no fourth repair is made, and the first seed is the answer.
  const Graph graph = testing::graphFromFile(kSmall);
  std::atomic<bool> stop{false};
  std::int32_t repairs = 0;
  SearchOptions options;
  options.fill = true;
  options.stopFlag = &stop;
  options.operators.repairHook = [&](const Graph& instance, VertexList& list) {
    if (++repairs == 3) stop = true;
    return repairAndComplete(instance, list);
  };
  std::size_t seeded = 0;
  options.operators.seedHook = [&seeded](const Graph& instance, const std::string& file,
                                         const std::function<bool()>& shouldStop) {
    Population population = buildSeedPopulation(instance, file, shouldStop);
    seeded = population.size();
    return population;
  };
  SearchStats stats;
  seedRandomDraw(1);
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(seeded, 3u * static_cast<std::size_t>(graph.scenarioCount));
  EXPECT_EQ(repairs, 3);
  EXPECT_EQ(best.vertices, seedsByWeight(graph).front());
  EXPECT_EQ(best.value, robustValue(graph, best.vertices));
  EXPECT_EQ(stats.generations, 0);
  EXPECT_EQ(stats.evaluations, 1);
  EXPECT_EQ(stats.status, RunStatus::kInterrupted);
}

TEST(RunSearch, AStopDuringTheSeedsKeepsTheListsBuiltAndSkipsTheSizeCheck) {
  // The flag goes up while the seed hook runs: under the search's stop the
  // population is the companion lists alone; with one scenario that is a
  // single member, which a stopped run returns instead of refusing it.
  testing::TempDir dir;
  const Graph graph = testing::graphFromFile(dir.write("one.txt", "3 1 1 e 0 1 4 5 6"));
  dir.write("G_standard_solutions_one.txt", "0,1 2 ,11\n");
  std::atomic<bool> stop{false};
  SearchOptions options;
  options.stopFlag = &stop;
  Population seen;
  options.operators.seedHook = [&](const Graph& instance, const std::string& file,
                                   const std::function<bool()>& shouldStop) {
    stop = true;
    seen = buildSeedPopulation(instance, file, shouldStop);
    return seen;
  };
  SearchStats stats;
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(seen, (Population{{1, 2}}));
  EXPECT_EQ(best.vertices, (VertexList{1, 2}));
  EXPECT_EQ(best.value, 11);
  EXPECT_EQ(stats.status, RunStatus::kInterrupted);
  EXPECT_EQ(stats.generations, 0);
  // Without a stop the builder makes every list.
  EXPECT_EQ(buildSeedPopulation(graph).size(), 3u);
}

TEST(RunSearch, ProfileTimesTheOptionsOperatorsWithoutChangingTheRun) {
  const Graph graph = testing::graphFromFile(kSmall);
  seedRandomDraw(1);
  SearchProfile profile;
  RecordedOperators recorded;
  SearchOptions options;
  options.budget = 2000;
  options.profile = &profile;
  options.operators = recorded.operators();
  SearchStats stats;
  const Solution profiled = runSearch(graph, options, &stats);
  EXPECT_GT(profile.repairSeconds, 0);
  EXPECT_GT(profile.crossoverSeconds, 0);
  EXPECT_GE(profile.selectionSeconds, 0);
  // The timers wrap the options' operators: the recorder sees every repair.
  EXPECT_EQ(recorded.crossovers, stats.generations);
  EXPECT_EQ(recorded.repair.returned().size(),
            static_cast<std::size_t>(stats.generations + stats.mutations));
  // Profiling does not change the run.
  EXPECT_EQ(profiled.vertices, searchSmall(1, 2000).vertices);
}

}  // namespace
}  // namespace robust_mis
