#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "reduce/reducible_graph.h"

namespace robust_mis {

// The linear relaxation of the independent set problem with one inequality
// per edge (x_u + x_v <= 1, 0 <= x <= 1) under one weight per vertex y: its
// optimum bounds every independent set's weight. Its optimum is half
// integral and equals half the heaviest independent set of the bipartite
// double cover (a left and a right copy of each vertex, u's left copy joined
// to v's right one for every edge uv), that is
//   sum of y+ - (maximum flow from the left copies, capacity y+(u), through
//   the edges, to the right copies, capacity y+(v)) / 2,
// y+ = max(y, 0). Computed by Dinic's algorithm in O(n^2 m) at worst, far
// less on the sparse graphs it is used for.
//
// On sparse graphs it is tighter than a clique cover (on random graphs of
// average degree 5, 4% above the optimum where the split cover is 10%), as
// it is the best fractional cover by edges where the greedy cover is one.
class EdgeLpBound {
 public:
  // Asked before and while a network of 4096 vertices or more is built
  // (every 4096 vertices of each pass), before each augmenting phase, and every few thousand arcs
  // or nodes of the flow's passes, so that a stop is answered within milliseconds even on millions
  // of vertices; once it says yes the flow stops where it is. Any flow,
  // maximum or not, gives a valid bound (sum of y+ - flow / 2 is at least the
  // optimum), only a weaker one: stopped before the network is built, it is
  // the sum of y+. integralPart then gives nothing, and `keep` is left empty.
  void stopWhen(std::function<bool()> shouldStop) { shouldStop_ = std::move(shouldStop); }

  // Twice the relaxation's optimum for the present `vertices` (closed under
  // adjacency among the present ones, no repeats), y[v] for each.
  std::int64_t twiceBound(const ReducibleGraph& graph, const std::vector<std::int32_t>& vertices,
                          const std::vector<std::int64_t>& y);

  // A flow on the arcs between the copies: `amount` from u's left copy to
  // v's right one.
  struct ArcFlow {
    std::int32_t u;
    std::int32_t v;
    std::int64_t amount;
  };
  // The same, starting from `start` (a flow of an earlier call on a graph
  // this one was reduced from, with `vertices` in the same relative order):
  // what of it is still feasible is kept (cut down where a vertex lost
  // weight), so a search's child needs few augmentations. Then, when `keep`
  // is not null, the maximum flow found is stored there.
  std::int64_t twiceBound(const ReducibleGraph& graph, const std::vector<std::int32_t>& vertices,
                          const std::vector<std::int64_t>& y, const std::vector<ArcFlow>* start,
                          std::vector<ArcFlow>* keep);

  // The vertices the last twiceBound's optimum sets to 1 and to 0 (those of
  // weight 0 or less are in neither). By the persistency of this relaxation
  // (Nemhauser and Trotter), some heaviest independent set under y holds
  // every vertex set to 1 and none set to 0: with one scenario, both can be
  // fixed. The optimum read is the one whose left copies reachable from the
  // source in the residual network are in the set, with the right copies
  // not reachable: x(v) = ([left v reachable] + [right v not reachable]) / 2.
  void integralPart(std::vector<std::int32_t>& ones, std::vector<std::int32_t>& zeros) const;

  // The same optimum whole: each(v, twiceX) for every vertex v of positive
  // weight, twiceX = 2 x(v) in {0, 1, 2}. Returns false, calling nothing,
  // when the last flow was stopped short of a maximum.
  template <typename Each>
  bool forEachTwiceValue(Each each) const {
    if (!maximum_) return false;
    for (std::size_t i = 0; i < order_.size(); ++i) {
      const bool left = level_[2 + 2 * i] >= 0;
      const bool right = level_[3 + 2 * i] >= 0;
      each(order_[i], static_cast<std::int32_t>(left) + static_cast<std::int32_t>(!right));
    }
    return true;
  }

 private:
  // Whether shouldStop_ says yes (asked until it does).
  bool askStop();
  bool levelGraph();
  // Sets up the part of `start` that is still feasible; returns its value.
  std::int64_t startFrom(const std::vector<ArcFlow>& start, const std::vector<std::int64_t>& y);
  std::int64_t push(std::int32_t node, std::int64_t limit);

  std::function<bool()> shouldStop_;
  bool stopped_ = false;             // shouldStop_ said yes in this call
  bool maximum_ = false;             // the last flow is a maximum one
  std::vector<std::int32_t> order_;  // the vertices of positive weight, by index
  std::vector<std::int32_t> index_;  // a vertex's index, -1 otherwise
  // The residual network, arcs grouped by tail: node n's arcs are
  // start_[n] .. start_[n + 1]); arc a goes to to_[a], its reverse is
  // reverse_[a].
  std::vector<std::int32_t> start_;
  std::vector<std::int32_t> to_;
  std::vector<std::int64_t> capacity_;
  std::vector<std::int32_t> reverse_;
  std::vector<std::int32_t> level_;
  std::vector<std::int32_t> next_;
  std::vector<std::int32_t> queue_;
  std::vector<std::int32_t> arcTo_;  // a right copy's arc from the left copy at hand
  std::vector<std::uint32_t> arcStamp_;
  std::uint32_t stamp_ = 0;
};

}  // namespace robust_mis
