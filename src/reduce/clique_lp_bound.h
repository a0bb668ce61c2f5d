#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "reduce/reducible_graph.h"

namespace robust_mis {

// The linear relaxation of the independent set problem with one inequality
// per clique of an edge clique cover (sum of x over the clique <= 1 for
// cliques Q_1..Q_t that together hold every edge, 0 <= x <= 1) under one
// weight per vertex y. Where the graph has triangles and larger cliques (grids
// with diagonals, geometric graphs) it is far tighter than the edge
// relaxation and than a greedy cover: on a 100 x 100 grid with diagonals and
// weights 1..100, 0.1% above the optimum after 200 rounds where the split
// cover is 4.5% above.
//
// By duality, any amounts c_1..c_t >= 0 on the cliques bound every
// independent set's weight by
//   c_1 + ... + c_t + sum over vertices of max(0, y+(v) - (sum of the c of
//   the cliques holding v)),
// whether they are optimal or not. The amounts come from a primal-dual
// first-order method (Chambolle and Pock's, on the saddle point of the
// relaxation) run for a number of rounds; the bound of the best amounts seen
// is then evaluated exactly in integers (the amounts rounded down to a fixed
// point grid), so floating point decides only how tight it is, never whether
// it holds.
//
// Cost: building the cover O(sum over edges of the smaller degree); each
// round O(sum of clique sizes), that is O(m) on sparse graphs.
class CliqueLpBound {
 public:
  // Asked every round (and every few thousand vertices while the cover is
  // built); once it says yes the method stops and the best amounts so far
  // give the bound (before any round: the sum of y+).
  void stopWhen(std::function<bool()> shouldStop) { shouldStop_ = std::move(shouldStop); }

  // The bound for the present `vertices` (closed under adjacency among the
  // present ones, no repeats), y[v] for each of them, after `rounds` rounds.
  std::int64_t bound(const ReducibleGraph& graph, const std::vector<std::int32_t>& vertices,
                     const std::vector<std::int64_t>& y, std::int32_t rounds);
  // The last bound's primal point: vertices[i]'s value in [0, 1] at its last
  // round, or 1 for the vertices of positive weight when there is no edge
  // (empty when stopped first). Rounded, it is a good start for a set.
  const std::vector<double>& primal() const { return x_; }

 private:
  bool stopping() const { return shouldStop_ && shouldStop_(); }
  // The cliques of an edge clique cover of the local graph (offsets_,
  // targets_), into cliqueStart_ and members_; false once the stop fired.
  bool coverEdges(const std::vector<double>& weight);
  // The exact bound of the amounts `c`, for weights `w` (y+) of sum
  // `total`, no vertex in more than `mostCliques` cliques.
  std::int64_t exactBound(const std::vector<double>& c, const std::vector<std::int64_t>& w,
                          std::int64_t total, std::int32_t mostCliques) const;

  std::function<bool()> shouldStop_;
  std::vector<std::int32_t> local_;  // a graph vertex's local number, -1 outside
  // The local graph: neighbours of local vertex i, ascending, in
  // targets_[offsets_[i] .. offsets_[i + 1]), and whether a clique holds each.
  std::vector<std::size_t> offsets_;
  std::vector<std::int32_t> targets_;
  std::vector<char> covered_;
  std::vector<std::size_t> cliqueStart_;
  std::vector<std::int32_t> members_;
  std::vector<std::int32_t> candidates_;
  std::vector<std::int32_t> next_;
  std::vector<double> x_;
};

}  // namespace robust_mis
