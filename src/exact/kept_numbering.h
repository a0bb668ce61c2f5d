#pragma once

#include <cstdint>
#include <vector>

#include "exact/robust_problem.h"
#include "model/graph.h"

namespace robust_mis {

// Translates sets between the graph's vertex numbers and those of a
// RobustProblem built from it, whose local and tabu searches work on kept
// vertices only.
class KeptNumbering {
 public:
  KeptNumbering(const Graph& graph, const RobustProblem& problem);

  // The kept numbers of the set's kept vertices, in the set's order: dropped
  // vertices are left out (they lower no sum when absent), and so are fixed
  // ones (the problem counts them in every set).
  std::vector<std::int32_t> toKept(const VertexList& set) const;

  // The set of kept vertices with the fixed ones, in original numbers,
  // ascending (originalSet).
  VertexList toOriginal(const std::vector<std::int32_t>& kept) const;

 private:
  const RobustProblem& problem_;
  std::vector<std::int32_t> keptNumber_;  // -1: not kept
};

}  // namespace robust_mis
