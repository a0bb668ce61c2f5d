#include "search/search_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "model/robust_value.h"
#include "operators/complement_rebuild.h"
#include "operators/weighted_crossover.h"
#include "population/seed_population.h"
#include "test_support.h"

namespace robust_mis {
namespace {

const std::string kSmall = std::string(ROBUST_MIS_TEST_DATA) + "/small.txt";

Solution searchSmall(std::uint32_t seed, std::int32_t budget, SearchStats* stats = nullptr) {
  const Graph graph(kSmall);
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
  const Graph graph(kSmall);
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
  const Graph graph(kSmall);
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
  const Graph graph(instance);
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
    options.operators.seedHook = [&seen, &named](const Graph& g, const std::string& file) {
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
    const Graph graph(kSmall);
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
  EXPECT_FALSE(stats.stoppedEarly);
  // The first generation always runs.
  searchSmall(5, 1, &stats);
  EXPECT_EQ(stats.generations, 1);
}

TEST(RunSearch, PopulationBelowFourMembersIsRefused) {
  testing::TempDir dir;
  const Graph graph(dir.write("one.txt", "3 1 1 e 0 1 4 5 6"));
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
  std::atomic<bool> stop{true};
  const Graph graph(kSmall);
  seedRandomDraw(1);
  SearchOptions options;
  options.stopFlag = &stop;
  SearchStats stats;
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(stats.generations, 1);
  EXPECT_TRUE(stats.interrupted);
  EXPECT_EQ(best.value, robustValue(graph, best.vertices));
}

TEST(RunSearch, TimeLimitStopsBetweenGenerations) {
  const Graph graph(kSmall);
  seedRandomDraw(1);
  SearchOptions options;
  options.timeLimitSeconds = 1e-9;
  SearchStats stats;
  const Solution best = runSearch(graph, options, &stats);
  EXPECT_EQ(stats.generations, 1);
  EXPECT_TRUE(stats.stoppedEarly);
  EXPECT_FALSE(stats.interrupted);
  EXPECT_EQ(best.value, robustValue(graph, best.vertices));
}

TEST(RunSearch, ProfileTimesTheOptionsOperatorsWithoutChangingTheRun) {
  const Graph graph(kSmall);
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
