#include "exact/robust_branch_and_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "exact/parallel_branch_and_bound.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

struct Search {
  explicit Search(const InstanceShape& shape)
      : graph(testing::graphFromText(randomInstanceText(shape))),
        problem(makeRobustProblem(graph, {})),
        weightings(makeWeightings(problem)),
        all(problem.words, 0),
        baseSums(static_cast<std::size_t>(weightings.count)) {
    for (std::int32_t v = 0; v < problem.vertexCount; ++v)
      all[v >> 6] |= std::uint64_t{1} << (v & 63);
    weightings.weigh(problem.fixedSums.data(), baseSums.data());
  }
  Graph graph;
  RobustProblem problem;
  Weightings weightings;
  std::vector<std::uint64_t> all;
  std::vector<std::int64_t> baseSums;
};

TEST(RobustBranchAndBound, AResumedSearchEndsAsIfNeverStopped) {
  // Sparse with negative weights (conflict absorption on), and dense.
  const struct {
    InstanceShape shape;
    bool absorb;
  } cases[] = {{{100, 600, 4, -10, 100, 5}, true}, {{200, 8000, 6, 1, 100, 6}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape.vertexCount) + " vertices");
    const Search s(c.shape);
    RobustBranchAndBound whole(s.problem, s.weightings, c.absorb);
    RunStop unlimited({0, nullptr, 0});
    ASSERT_TRUE(whole.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
    ASSERT_GT(whole.nodes(), 5000u);

    // Stopped three times on the way by node limits, the last search goes on
    // where it was: the same nodes, the same optimum.
    RobustBranchAndBound parts(s.problem, s.weightings, c.absorb);
    std::int64_t best = 0;
    RunStop first({0, nullptr, 1024});
    auto outcome = parts.search(s.all.data(), s.baseSums.data(), best, false, first);
    for (const std::uint64_t limit : {2048u, 4096u, 0u}) {
      if (parts.found()) best = parts.bestValue();
      ASSERT_FALSE(outcome.complete);
      EXPECT_GE(outcome.bound, whole.bestValue());
      RunStop next({0, nullptr, limit});
      outcome = parts.resume(best, next);
    }
    EXPECT_TRUE(outcome.complete);
    if (parts.found()) best = parts.bestValue();
    EXPECT_EQ(best, whole.bestValue());
    EXPECT_EQ(parts.nodes(), whole.nodes());
    // Nothing is left to go on with.
    EXPECT_TRUE(parts.resume(best, unlimited).complete);
  }
}

TEST(RobustBranchAndBound, BranchesGivenAwayAndTheRestFindTheOptimumTogether) {
  const Search s({100, 600, 4, -10, 100, 5});
  RobustBranchAndBound whole(s.problem, s.weightings, true);
  RunStop unlimited({0, nullptr, 0});
  ASSERT_TRUE(whole.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
  const std::int64_t optimum = whole.bestValue();

  // Paused every 300 nodes, the search gives its next branch nearest the root
  // away each time; the branches are searched apart, from a floor of 0. The
  // best of all is the optimum, and no part finds more.
  RobustBranchAndBound donor(s.problem, s.weightings, true);
  RobustBranchAndBound helper(donor.rankedProblem(), s.weightings, s.problem.scenarioCount, true);
  std::int64_t best = 0;
  std::size_t given = 0;
  donor.pauseAt(300);
  auto outcome = donor.search(s.all.data(), s.baseSums.data(), 0, false, unlimited);
  for (std::uint64_t at = 600; !outcome.complete; at += 300) {
    ASSERT_TRUE(donor.paused());
    if (donor.found()) best = std::max(best, donor.bestValue());
    RobustBranchAndBound::Branch branch;
    if (donor.giveBranch(0, branch)) {
      ++given;
      EXPECT_EQ(branch.candidates.size(), s.problem.words);
      ASSERT_TRUE(helper.search(branch, 0, unlimited).complete);
      if (helper.found()) {
        EXPECT_LE(helper.bestValue(), branch.bound);
        best = std::max(best, helper.bestValue());
      }
    }
    donor.pauseAt(at);
    outcome = donor.resume(0, unlimited);
  }
  if (donor.found()) best = std::max(best, donor.bestValue());
  EXPECT_GT(given, 3u);
  EXPECT_EQ(best, optimum);
  EXPECT_FALSE(donor.paused());
}

TEST(ParallelBranchAndBound, FindsTheOptimumTheSameWayOnEveryRun) {
  for (const InstanceShape& shape :
       {InstanceShape{100, 600, 4, -10, 100, 5}, InstanceShape{200, 8000, 6, 1, 100, 6}}) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const Search s(shape);
    RobustBranchAndBound one(s.problem, s.weightings, true);
    RunStop unlimited({0, nullptr, 0});
    ASSERT_TRUE(one.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
    ASSERT_GT(one.nodes(), 4 * ParallelBranchAndBound::kRoundNodes);
    for (const std::int32_t threads : {2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      std::vector<std::int32_t> firstSet;
      std::uint64_t firstNodes = 0;
      for (int run = 0; run < 2; ++run) {
        ParallelBranchAndBound many(one.rankedProblem(), s.weightings, s.problem.scenarioCount,
                                    true, threads);
        std::vector<std::int64_t> told;
        many.onBetterSet([&told](std::int64_t value) { told.push_back(value); });
        ASSERT_TRUE(many.search(s.all.data(), s.baseSums.data(), 0, unlimited).complete);
        ASSERT_TRUE(many.found());
        EXPECT_EQ(many.bestValue(), one.bestValue());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(told.back(), many.bestValue());
        if (run == 0) {
          firstSet = many.bestSet();
          firstNodes = many.nodes();
        } else {
          EXPECT_EQ(many.bestSet(), firstSet);
          EXPECT_EQ(many.nodes(), firstNodes);
        }
      }
    }
  }
}

TEST(ParallelBranchAndBound, OnATieInARoundTheSetOfTheLowerThreadWins) {
  // On this instance two of the four threads find optimal sets, different
  // ones, in the same round; the merge keeps the first thread's. Pinned (kept
  // vertex numbers): a change of the search order may move the tie elsewhere
  // and call for a new pin.
  const Search s({100, 600, 3, -10, 100, 1});
  RobustBranchAndBound one(s.problem, s.weightings, true);
  ParallelBranchAndBound many(one.rankedProblem(), s.weightings, s.problem.scenarioCount, true, 4);
  RunStop unlimited(RunLimits{});
  ASSERT_TRUE(many.search(s.all.data(), s.baseSums.data(), 0, unlimited).complete);
  EXPECT_EQ(many.bestValue(), 1378);
  std::vector<std::int32_t> set = many.bestSet();
  std::sort(set.begin(), set.end());
  EXPECT_EQ(set, (std::vector<std::int32_t>{0,  1,  3,  9,  10, 12, 14, 17, 21, 27, 28, 31, 35,
                                            40, 44, 45, 54, 56, 57, 59, 60, 64, 73, 74, 86, 91}));
}

TEST(ParallelBranchAndBound, AResumedSearchFindsTheOptimum) {
  const Search s({200, 8000, 6, 1, 100, 6});
  RobustBranchAndBound one(s.problem, s.weightings, false);
  RunStop unlimited({0, nullptr, 0});
  ASSERT_TRUE(one.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
  ASSERT_GT(one.nodes(), 20000u);
  ParallelBranchAndBound many(one.rankedProblem(), s.weightings, s.problem.scenarioCount, false, 2);
  // Stopped between rounds by node limits, each bound covers the optimum.
  std::int64_t best = 0;
  RunStop first({0, nullptr, 5000});
  auto outcome = many.search(s.all.data(), s.baseSums.data(), best, first);
  for (const std::uint64_t limit : {10000u, 15000u, 0u}) {
    if (many.found()) best = many.bestValue();
    ASSERT_FALSE(outcome.complete);
    EXPECT_GE(outcome.bound, one.bestValue());
    RunStop next({0, nullptr, limit});
    outcome = many.resume(best, next);
  }
  EXPECT_TRUE(outcome.complete);
  if (many.found()) best = many.bestValue();
  EXPECT_EQ(best, one.bestValue());
  EXPECT_TRUE(many.resume(best, unlimited).complete);
}

TEST(ParallelBranchAndBound, AStopBeforeARoundCountsTheBranchesNoThreadHasStarted) {
  // A stop that lands after the branches are handed out and before any thread
  // takes one: they wait unstarted, and the bound must cover them. Resumed,
  // the search loses none of them.
  const Search s({100, 600, 4, -10, 100, 5});
  RobustBranchAndBound one(s.problem, s.weightings, true);
  RunStop unlimited(RunLimits{});
  ASSERT_TRUE(one.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
  for (const std::int32_t threads : {2, 3}) {
    for (const std::uint64_t stopRound : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, stopped before round " +
                   std::to_string(stopRound));
      ParallelBranchAndBound many(one.rankedProblem(), s.weightings, s.problem.scenarioCount, true,
                                  threads);
      many.stopBeforeRound([stopRound](std::uint64_t round) { return round == stopRound; });
      const auto stopped = many.search(s.all.data(), s.baseSums.data(), 0, unlimited);
      ASSERT_FALSE(stopped.complete);
      EXPECT_GE(stopped.bound, one.bestValue());
      EXPECT_GE(many.openBound(), one.bestValue());
      std::int64_t best = many.found() ? many.bestValue() : 0;
      many.stopBeforeRound({});
      ASSERT_TRUE(many.resume(best, unlimited).complete);
      if (many.found()) best = many.bestValue();
      EXPECT_EQ(best, one.bestValue());
    }
  }
}

}  // namespace
}  // namespace robust_mis
