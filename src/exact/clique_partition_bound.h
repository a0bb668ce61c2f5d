#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "exact/robust_problem.h"

namespace robust_mis {

// A quick upper bound on the robust value of every independent set of a
// problem, for a solve that ends before its branch and bound has a bound of
// its own.
//
// The kept vertices are split greedily into cliques: in the problem's order
// (heaviest total first), each vertex not yet placed opens a clique and takes,
// in the order of its neighbour list, each neighbour not yet placed that is
// joined to every member so far. An independent set holds at most one vertex
// of each clique, the fixed vertices and nothing of the dropped ones, so under
// scenario s it weighs at most fixedSums[s] plus, per clique, the largest
// positive weight in s of its members; and its robust value is at most the
// average of its scenario sums. The bound is the smallest of these: each
// scenario's, and floor((sum of fixedSums + per clique the largest positive
// sum over the scenarios of a member) / k). 0 when the problem has no
// scenario.
//
// Costs, per clique, its opener's neighbours times the clique's size, and k + 1
// per vertex. `shouldStop` is asked every 64 vertices; once it says yes the
// result is empty.
std::optional<std::int64_t> cliquePartitionBound(const RobustProblem& problem,
                                                 const std::function<bool()>& shouldStop);

}  // namespace robust_mis
