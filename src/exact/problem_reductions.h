#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "exact/robust_problem.h"

namespace robust_mis {

// A RobustProblem made smaller by rules that keep its optimum, applied until
// none applies. Each rule keeps some optimal set among the sets it allows,
// scenario by scenario, so it holds for the smallest scenario sum whatever
// the sums fixed so far (w_s is the weight in scenario s, N(v) the neighbours,
// N[v] = N(v) + v):
//   - simplicial: when N(v) is a clique and, in every scenario, w_s(v) >= 0
//     and w_s(v) >= w_s(u) for each u in N(v), v is fixed in the set and N(v)
//     removed. An independent set holds at most one u of the clique; putting
//     v in its place (or adding v when it holds none) lowers no scenario sum.
//     Vertices without neighbours and vertices of degree one are the cases of
//     a clique of 0 and 1 members.
//   - domination: when u and v are adjacent, N[v] is within N[u] and, in
//     every scenario, w_s(v) >= w_s(u), u is removed. A set holding u holds
//     no other vertex of N[v], so putting v in place of u keeps it
//     independent and lowers no scenario sum. (When N[u] = N[v] with equal
//     weights, the one seen first stays.)
// Vertices are visited in the problem's order, then as a removal changes
// their neighbourhood; the result is the same for the same problem.
struct ProblemReduction {
  // The smaller problem: its vertices keep their relative order (so still
  // heaviest first), the vertices fixed here join its fixed vertices and
  // sums, and originalVertex still gives original graph numbers, so
  // originalSet(problem, set) maps its sets back to the graph.
  RobustProblem problem;
  // For each vertex of `problem`, its number in the problem reduced.
  std::vector<std::int32_t> fromVertex;
  // The vertices of the problem reduced that were fixed in the set, and those
  // removed, ascending.
  std::vector<std::int32_t> fixed;
  std::vector<std::int32_t> removed;

  // Whether a rule applied. When none did, `problem` and `fromVertex` are left
  // empty rather than a copy: the problem reduced is its own reduction.
  bool changed() const { return !fixed.empty() || !removed.empty(); }
};

// Costs, per visit of a vertex v, its degree times the scenarios and the
// words of a row; each removal visits the neighbours again.
ProblemReduction reduceProblem(const RobustProblem& problem);

// The same, asking `shouldStop` before every visit; once it says yes the rules
// applied so far make the result, which is as sound, only larger.
ProblemReduction reduceProblem(const RobustProblem& problem,
                               const std::function<bool()>& shouldStop);

// A set of `reduction.problem` in the numbering of the problem reduced,
// with the vertices fixed by the reduction, ascending; the set itself, sorted,
// when no rule applied.
std::vector<std::int32_t> expandedSet(const ProblemReduction& reduction,
                                      const std::vector<std::int32_t>& set);

}  // namespace robust_mis
