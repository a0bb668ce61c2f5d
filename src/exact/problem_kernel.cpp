#include "exact/problem_kernel.h"

#include <cstdint>
#include <utility>

#include "exact/problem_reductions.h"

namespace robust_mis {

namespace {

// On dense graphs the rules test neighbourhoods far faster on bit rows than
// on the arrays; the rows are built for them when the average degree is at
// least this and they take at most kMostRowBytes.
constexpr std::int64_t kDenseDegree = 32;
constexpr std::int64_t kMostRowBytes = std::int64_t{64} << 20;

}  // namespace

std::optional<RobustProblem> makeProblemKernel(const Graph& graph,
                                               const std::function<bool()>& shouldStop,
                                               KeptOrder order) {
  const std::int64_t n = graph.vertexCount;
  const bool dense = graph.neighbours.arcCount() >= kDenseDegree * n && n * n / 8 <= kMostRowBytes;
  std::optional<RobustProblem> problem =
      makeRobustProblem(graph, {}, shouldStop, dense ? BitRows::kBuild : BitRows::kNone, order);
  if (!problem) return std::nullopt;
  ProblemReduction reduction = reduceProblem(*problem, shouldStop);
  RobustProblem kernel = reduction.changed() ? std::move(reduction.problem) : std::move(*problem);
  // The searches read the arrays only.
  kernel.adjacency = {};
  return kernel;
}

}  // namespace robust_mis
