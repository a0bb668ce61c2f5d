/*
 * Inverts the problem's kept-to-original table once, so that toKept costs one lookup per vertex,
 * and leaves the way back to originalSet.
 */
#include "exact/kept_numbering.h"

namespace robust_mis {

// The problem is held by reference, so it must outlive this object.
KeptNumbering::KeptNumbering(const Graph& graph, const RobustProblem& problem)
    : problem_(problem), keptNumber_(static_cast<std::size_t>(graph.vertexCount), -1) {
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    keptNumber_[static_cast<std::size_t>(problem.originalVertex[static_cast<std::size_t>(v)])] = v;
  }
}

std::vector<std::int32_t> KeptNumbering::toKept(const VertexList& set) const {
  std::vector<std::int32_t> kept;
  kept.reserve(set.size());
  for (const std::int32_t v : set) {
    const std::int32_t number = keptNumber_[static_cast<std::size_t>(v)];
    // A set of dropped or fixed vertices alone gives an empty result.
    if (number >= 0) kept.push_back(number);
  }
  return kept;
}

VertexList KeptNumbering::toOriginal(const std::vector<std::int32_t>& kept) const {
  return originalSet(problem_, kept);
}

}  // namespace robust_mis
