#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "reduce/reducible_graph.h"

namespace robust_mis {

// An upper bound on the heaviest independent set among some present vertices
// of a ReducibleGraph under one weight per vertex y: cliques Q_1..Q_t with
// amounts c_1..c_t >= 0 such that every vertex's amounts add up to at least
// max(y(v), 0). An independent set meets each clique at most once, so its
// weight is at most c_1 + ... + c_t.
//
// Unlike a partition into cliques (each clique paying its heaviest member), a
// vertex's weight may be split over several cliques: on a sparse graph, whose
// cliques are mostly edges, a heavy vertex pays for its light neighbours'
// edges together (a star with centre 3 and three leaves of 1 costs 3, not 5).
// Greedy: each vertex in the order given, while its residual is positive,
// grows a clique from it, adding the neighbour of largest residual adjacent to
// all chosen so far, and charges the smallest residual in it to every member.
// Each clique zeroes a member, so a vertex of degree d starts at most d + 1
// cliques; the cost is O(sum over vertices of d (d + clique degrees)).
class SplitCliqueCover {
 public:
  // Scratch for a graph of `size` vertices.
  explicit SplitCliqueCover(std::int32_t size);

  // Asked every 1024 vertices of bound's greedy pass; once it says yes the
  // pass ends there and the vertices not yet reached count at their residual
  // weight (each its own clique): still a bound, only a weaker one.
  void stopWhen(std::function<bool()> shouldStop) { shouldStop_ = std::move(shouldStop); }

  // The bound for the present `vertices` (closed under adjacency among the
  // present ones, no repeats), y[v] for each of them.
  std::int64_t bound(const ReducibleGraph& graph, const std::vector<std::int32_t>& vertices,
                     const std::vector<std::int64_t>& y);

 private:
  std::function<bool()> shouldStop_;
  std::vector<std::int64_t> residual_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t stamp_ = 0;
  std::vector<std::int32_t> candidates_;
  std::vector<std::int32_t> clique_;
  // The cliques of the last bound: members_[cliqueStart_[c] ..
  // cliqueStart_[c + 1]) paying amounts_[c].
  std::vector<std::size_t> cliqueStart_;
  std::vector<std::int32_t> members_;
  std::vector<std::int64_t> amounts_;
};

}  // namespace robust_mis
