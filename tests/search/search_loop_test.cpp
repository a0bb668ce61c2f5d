#include "search/search_loop.h"

#include <gtest/gtest.h>

#include "model/random_draw.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

const std::string kSmall = std::string(ROBUST_MIS_TEST_DATA) + "/small.txt";

Solution searchSmall(std::uint32_t seed, std::int32_t budget, SearchStats* stats = nullptr) {
  Graph graph(kSmall);
  seedRandomDraw(seed);
  SearchOptions options;
  options.budget = budget;
  return runSearch(graph, options, stats);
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

TEST(RunSearch, InstallsItsOperatorsAndKeepsThem) {
  Graph graph(kSmall);
  seedRandomDraw(1);
  SearchOptions options;
  options.budget = 10;
  runSearch(graph, options);
  EXPECT_TRUE(graph.seedHook && graph.crossoverHook && graph.repairHook && graph.mutationHook);
}

TEST(RunSearch, PopulationBelowFourMembersIsRefused) {
  testing::TempDir dir;
  Graph graph(dir.write("one.txt", "3 1 1 e 0 1 4 5 6"));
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
  Graph graph(kSmall);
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
  Graph graph(kSmall);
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

TEST(RunSearch, ProfileAccountsForEveryStage) {
  Graph graph(kSmall);
  seedRandomDraw(1);
  SearchProfile profile;
  SearchOptions options;
  options.budget = 2000;
  options.profile = &profile;
  const Solution profiled = runSearch(graph, options);
  EXPECT_GT(profile.repairSeconds, 0);
  EXPECT_GT(profile.crossoverSeconds, 0);
  EXPECT_GE(profile.selectionSeconds, 0);
  // Profiling does not change the run.
  EXPECT_EQ(profiled.vertices, searchSmall(1, 2000).vertices);
}

}  // namespace
}  // namespace robust_mis
