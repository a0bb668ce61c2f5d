#include "exact/problem_kernel.h"

#include <utility>

#include "exact/problem_reductions.h"

namespace robust_mis {

std::optional<RobustProblem> makeProblemKernel(const Graph& graph,
                                               const std::function<bool()>& shouldStop) {
  std::optional<RobustProblem> problem =
      makeRobustProblem(graph, {}, shouldStop, BitRows::kNone, KeptOrder::kGraphOrder);
  if (!problem) return std::nullopt;
  ProblemReduction reduction = reduceProblem(*problem, shouldStop);
  if (!reduction.changed()) return problem;
  return std::move(reduction.problem);
}

}  // namespace robust_mis
