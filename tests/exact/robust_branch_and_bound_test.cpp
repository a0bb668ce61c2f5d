#include "exact/robust_branch_and_bound.h"

#include <gtest/gtest.h>

#include <vector>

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
    StopWatch unlimited(0, nullptr, 0);
    ASSERT_TRUE(whole.search(s.all.data(), s.baseSums.data(), 0, false, unlimited).complete);
    ASSERT_GT(whole.nodes(), 5000u);

    // Stopped three times on the way by node limits, the last search goes on
    // where it was: the same nodes, the same optimum.
    RobustBranchAndBound parts(s.problem, s.weightings, c.absorb);
    std::int64_t best = 0;
    StopWatch first(0, nullptr, 1024);
    auto outcome = parts.search(s.all.data(), s.baseSums.data(), best, false, first);
    for (const std::uint64_t limit : {2048u, 4096u, 0u}) {
      if (parts.found()) best = parts.bestValue();
      ASSERT_FALSE(outcome.complete);
      EXPECT_GE(outcome.bound, whole.bestValue());
      StopWatch next(0, nullptr, limit);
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

}  // namespace
}  // namespace robust_mis
