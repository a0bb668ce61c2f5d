#pragma once

#include <functional>
#include <optional>

#include "exact/robust_problem.h"
#include "model/graph.h"

namespace robust_mis {

// The problem the anytime methods (tabu, memetic) search: the RobustProblem
// of every scenario, without bit rows and in the order asked (the graph's
// order keeps its locality for walks along neighbourhoods), made smaller by reduceProblem's rules,
// which hold in every scenario. Its originalVertex and fixedVertices are graph
// numbers, so KeptNumbering and originalSet lift its sets back to independent
// sets of the graph.
//
// Costs O(n + m log d) to build and the rules' visits to reduce, in memory
// proportional to n + m + n k: nothing of n^2. `shouldStop` is asked as
// makeRobustProblem and reduceProblem ask it: when it says yes while the
// problem is built, the result is empty; while it is reduced, the rules
// applied so far make the result.
std::optional<RobustProblem> makeProblemKernel(const Graph& graph,
                                               const std::function<bool()>& shouldStop,
                                               KeptOrder order = KeptOrder::kGraphOrder);

}  // namespace robust_mis
