#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reduce/reducible_graph.h"

namespace robust_mis {

// The reductions of the branch and reduce, applied until none fires.
//
// A set's value is the smallest of its scenario sums, so a rule is safe when,
// for every independent set S, the reduced graph has a set whose image is
// at least as heavy as S in every scenario at once (then it is at least as
// good under the minimum, and under any other scenario). Exchange arguments
// for a single weight carry over exactly when their weight condition holds in
// EVERY scenario; a rule that holds in some scenarios only would pick a
// different set per scenario, which the minimum does not allow. The rules
// that rewrite weights (pendant, twin, fold) are exact: every set of the
// reduced graph maps to one set of the graph before with the same sum in every
// scenario, the constant part kept in the per-scenario offset. Below,
// "w(v) >= x" means w_s(v) >= x_s for every chosen scenario s, and N(v) the
// present neighbours of v.
//
//   kNonPositive  w(v) <= 0: remove v. S - v is at least as heavy as S.
//   kIsolated     N(v) empty and w(v) >= 0: take v. S + v is independent and
//                 at least as heavy.
//   kPendant      N(v) = {u} and w(v) >= 0: remove v, add w(v) to the offset,
//                 subtract it from w(u); v is in the set exactly when u is
//                 not. A set holding u keeps its sums (w(u) - w(v) + w(v)); a
//                 set without u gains v, which costs nothing as w(v) >= 0.
//                 When w(v) >= w(u) this leaves w(u) <= 0, and kNonPositive
//                 takes v.
//   kNeighbourhood  w(v) >= sum of max(w(u), 0) over u in N(v): take v.
//                 (S - N(v)) + v loses at most that sum and gains w(v).
//   kFold         N(v) = {a, b}, a and b not adjacent, w(v) >= max(w(a),
//                 w(b), 0): some best set holds v or both a and b (a set with
//                 one of them swaps it for v, a set with neither adds v). So
//                 v, a, b become one vertex a' joined to N(a) + N(b) - v,
//                 w(a') = w(a) + w(b) - w(v), offset += w(v); a' in the set
//                 means a and b, else v.
//   kSimplicial   N(v) is a clique and w(v) >= max(w(u), 0) for each u in
//                 N(v): take v. S holds at most one vertex of N(v); swap it
//                 for v (or add v).
//   kDominated    u in N(v), N(v) - u within N(u), w(v) >= w(u): remove u.
//                 A set holding u swaps it for v: v's other neighbours are
//                 u's, so none is in the set.
//   kTwin         u, v not adjacent, N(u) = N(v), w(u) >= 0 and w(v) >= 0:
//                 remove u, add w(u) to w(v); u is in the set exactly when v
//                 is. A set with one of them adds the other (same
//                 neighbours), with neither or both it maps as it is.
// A vertex with weights of both signs and no neighbours is left to the
// search: neither taking nor leaving it is right in every scenario.
class Reducer {
 public:
  enum Rule : std::size_t {
    kNonPositive,
    kIsolated,
    kPendant,
    kNeighbourhood,
    kFold,
    kSimplicial,
    kDominated,
    kTwin,
    kRuleCount
  };

  explicit Reducer(ReducibleGraph& graph);

  // Queues v (when present and not queued) to be looked at by run.
  void push(std::int32_t v);
  // Takes or removes v through the graph, queueing the vertices whose
  // neighbourhood changed.
  void take(std::int32_t v);
  void remove(std::int32_t v);
  // Applies the rules to the queued vertices, and to those whose
  // neighbourhood or weights they change, until the queue is empty. Every
  // change goes onto the graph's undo log. Calls `shouldStop` (when set)
  // every 4096 vertices and returns false, leaving the queue as it is, once
  // it says yes; true when the queue ran empty.
  template <class ShouldStop>
  bool run(ShouldStop shouldStop);
  bool run() {
    return run([] { return false; });
  }
  // Empties the queue without looking at the vertices.
  void clear();

  // How often each rule fired since construction.
  const std::array<std::uint64_t, kRuleCount>& fired() const { return fired_; }

 private:
  bool reduceVertex(std::int32_t v);
  bool nonNegative(std::int32_t v) const;
  // w(v) >= w(u) in every scenario, and w(v) >= 0 when `andZero`.
  bool atLeast(std::int32_t v, std::int32_t u, bool andZero) const;
  void pushAround(std::int32_t v);
  void removeAndPush(std::int32_t v);
  // Stamps the present neighbours of v in marks_; returns the stamp.
  std::uint32_t markNeighbours(std::int32_t v);
  bool neighbourhoodRule(std::int32_t v);
  bool foldRule(std::int32_t v);
  bool simplicialRule(std::int32_t v);
  bool dominationRule(std::int32_t v);
  bool twinRule(std::int32_t v);

  ReducibleGraph& graph_;
  std::size_t k_;
  std::vector<std::int32_t> queue_;
  std::size_t head_ = 0;
  std::vector<char> queued_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t stamp_ = 0;
  std::vector<std::int64_t> scratch_;
  std::array<std::uint64_t, kRuleCount> fired_{};
};

template <class ShouldStop>
bool Reducer::run(ShouldStop shouldStop) {
  std::size_t looked = 0;
  while (head_ < queue_.size()) {
    if ((++looked & 4095U) == 0 && shouldStop()) return false;
    const std::int32_t v = queue_[head_++];
    queued_[static_cast<std::size_t>(v)] = 0;
    if (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
    }
    if (graph_.present(v)) reduceVertex(v);
  }
  return true;
}

}  // namespace robust_mis
