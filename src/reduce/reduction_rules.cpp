/*
 * Shrinks a weighted independent set problem one vertex at a time, comparing weights in every
 * scenario before it changes the graph. Each popped vertex that is still present goes to
 * reduceVertex, which settles the sign and low-degree cases first and then tries the neighbourhood
 * tests until one fires. A rule that fires edits the shared ReducibleGraph and queues vertices
 * whose surroundings changed, so one reduction can set off others. Scratch row and stamps are
 * shared, so their contents last only until the next use.
 */
#include "reduce/reduction_rules.h"

#include <algorithm>

namespace robust_mis {

Reducer::Reducer(ReducibleGraph& graph)
    : graph_(graph),
      k_(static_cast<std::size_t>(graph.scenarioCount())),
      queued_(static_cast<std::size_t>(graph.size()), 0),
      marks_(static_cast<std::size_t>(graph.size()), 0),
      scratch_(static_cast<std::size_t>(graph.scenarioCount())) {}

void Reducer::push(std::int32_t v) {
  auto& flag = queued_[static_cast<std::size_t>(v)];
  if (flag != 0 || !graph_.present(v)) return;
  flag = 1;
  queue_.push_back(v);
}

void Reducer::clear() {
  // Entries before head_ had their flags reset when run popped them. A flag left at 1 here would
  // make push ignore that vertex from then on.
  for (std::size_t i = head_; i < queue_.size(); ++i) {
    queued_[static_cast<std::size_t>(queue_[i])] = 0;
  }
  queue_.clear();
  head_ = 0;
}

void Reducer::pushAround(std::int32_t v) {
  push(v);
  for (const std::int32_t u : graph_.listOf(v)) push(u);
}

void Reducer::removeAndPush(std::int32_t v) {
  graph_.remove(v);
  for (const std::int32_t u : graph_.listOf(v)) push(u);
}

void Reducer::remove(std::int32_t v) { removeAndPush(v); }

void Reducer::take(std::int32_t v) {
  // The neighbours' neighbours lose a neighbour: queue them first, while the
  // lists are walked anyway.
  for (const std::int32_t u : graph_.listOf(v)) {
    // This test needs the state before graph_.take, which removes these neighbours. v itself is
    // queued as well, and run skips it as no longer present.
    if (!graph_.present(u)) continue;
    for (const std::int32_t x : graph_.listOf(u)) push(x);
  }
  graph_.take(v);
}

bool Reducer::nonNegative(std::int32_t v) const {
  const std::int64_t* w = graph_.weightsOf(v);
  return std::all_of(w, w + k_, [](std::int64_t x) { return x >= 0; });
}

bool Reducer::atLeast(std::int32_t v, std::int32_t u, bool andZero) const {
  const std::int64_t* wv = graph_.weightsOf(v);
  const std::int64_t* wu = graph_.weightsOf(u);
  for (std::size_t s = 0; s < k_; ++s) {
    if (wv[s] < wu[s] || (andZero && wv[s] < 0)) return false;
  }
  return true;
}

std::uint32_t Reducer::markNeighbours(std::int32_t v) {
  // A new stamp voids earlier marks without clearing the array. Once the 32-bit counter wraps to
  // 0, old marks could match again, so they are wiped; 0 stays the unmarked value.
  if (++stamp_ == 0) {
    std::fill(marks_.begin(), marks_.end(), 0);
    stamp_ = 1;
  }
  for (const std::int32_t u : graph_.listOf(v)) {
    if (graph_.present(u)) marks_[static_cast<std::size_t>(u)] = stamp_;
  }
  return stamp_;
}

bool Reducer::reduceVertex(std::int32_t v) {
  const std::int64_t* w = graph_.weightsOf(v);
  if (std::all_of(w, w + k_, [](std::int64_t x) { return x <= 0; })) {
    ++fired_[kNonPositive];
    removeAndPush(v);
    return true;
  }
  const std::int32_t degree = graph_.degreeOf(v);
  const bool positive = nonNegative(v);
  if (degree == 0) {
    if (!positive) return false;
    ++fired_[kIsolated];
    graph_.take(v);
    return true;
  }
  if (degree == 1 && positive) {
    std::int32_t u = -1;
    for (const std::int32_t x : graph_.listOf(v)) {
      if (graph_.present(x)) u = x;
    }
    ++fired_[kPendant];
    graph_.record({ReducibleGraph::Record::Kind::kPendant, v, u, 0});
    std::copy(w, w + k_, scratch_.begin());
    // With w(v) = 5 and w(u) = 8 the offset grows by 5 and u drops to 3: taking u gives 5 + 3 = 8,
    // leaving it gives v's 5.
    graph_.addOffset(scratch_.data(), 1);
    graph_.addWeights(u, scratch_.data(), -1);
    graph_.remove(v);
    pushAround(u);
    return true;
  }
  // With mixed signs only domination is tried: it swaps u for v and needs just w(v) >= w(u). The
  // other rules may add v to a set, which costs weight where v is negative.
  if (!positive) return dominationRule(v);
  // The chain stops at the first rule that fires, as v may be gone by then. The degree is at least
  // 2 here, so twinRule finds a pivot.
  return neighbourhoodRule(v) || foldRule(v) || simplicialRule(v) || dominationRule(v) ||
         twinRule(v);
}

bool Reducer::neighbourhoodRule(std::int32_t v) {
  std::fill(scratch_.begin(), scratch_.end(), 0);
  for (const std::int32_t u : graph_.listOf(v)) {
    if (!graph_.present(u)) continue;
    const std::int64_t* wu = graph_.weightsOf(u);
    // A set can leave out a negative neighbour, so it counts as 0. Neighbours (3, -1) and (2, 4)
    // sum to (5, 4): v fires at (5, 4) but not at (6, 3).
    for (std::size_t s = 0; s < k_; ++s) scratch_[s] += std::max<std::int64_t>(wu[s], 0);
  }
  const std::int64_t* w = graph_.weightsOf(v);
  for (std::size_t s = 0; s < k_; ++s) {
    if (w[s] < scratch_[s]) return false;
  }
  ++fired_[kNeighbourhood];
  take(v);
  return true;
}

bool Reducer::foldRule(std::int32_t v) {
  if (graph_.degreeOf(v) != 2) return false;
  std::int32_t a = -1;
  std::int32_t b = -1;
  for (const std::int32_t x : graph_.listOf(v)) {
    if (!graph_.present(x)) continue;
    (a < 0 ? a : b) = x;
  }
  if (!atLeast(v, a, true) || !atLeast(v, b, true)) return false;
  // The vertex with the longer list stays, so that fewer edges are added.
  if (graph_.listOf(b).size() > graph_.listOf(a).size()) std::swap(a, b);
  const std::uint32_t stamp = markNeighbours(a);
  if (marks_[static_cast<std::size_t>(b)] == stamp) return false;  // a triangle: simplicial
  ++fired_[kFold];
  graph_.record({ReducibleGraph::Record::Kind::kFold, v, a, b});
  const std::int64_t* wv = graph_.weightsOf(v);
  const std::int64_t* wb = graph_.weightsOf(b);
  std::copy(wv, wv + k_, scratch_.begin());
  graph_.addOffset(scratch_.data(), 1);
  // For v = 5, a = 4, b = 3 the change is -2, so a ends at 2 with 5 in the offset: taking a gives
  // 7 = 4 + 3, leaving it gives v's 5.
  for (std::size_t s = 0; s < k_; ++s) scratch_[s] = wb[s] - wv[s];
  graph_.addWeights(a, scratch_.data(), 1);
  graph_.remove(v);
  for (const std::int32_t x : graph_.listOf(b)) {
    // join needs a pair not yet joined, so vertices stamped as neighbours of a are passed over. b
    // is neither a nor x, so the list walked here is not one being joined to.
    if (x == v || !graph_.present(x) || marks_[static_cast<std::size_t>(x)] == stamp) continue;
    marks_[static_cast<std::size_t>(x)] = stamp;
    graph_.join(a, x);
  }
  graph_.remove(b);
  for (const std::int32_t x : graph_.listOf(a)) pushAround(x);
  push(a);
  return true;
}

bool Reducer::simplicialRule(std::int32_t v) {
  const std::int32_t degree = graph_.degreeOf(v);
  for (const std::int32_t u : graph_.listOf(v)) {
    if (graph_.present(u) && (!atLeast(v, u, true) || graph_.degreeOf(u) < degree - 1)) {
      return false;
    }
  }
  const std::uint32_t stamp = markNeighbours(v);
  for (const std::int32_t u : graph_.listOf(v)) {
    if (!graph_.present(u)) continue;
    std::int32_t inside = 0;
    for (const std::int32_t x : graph_.listOf(u)) {
      if (graph_.present(x) && marks_[static_cast<std::size_t>(x)] == stamp) ++inside;
    }
    // Each neighbour must see all the others: with degree 3, that is 2 stamped vertices. v has no
    // current stamp and is not counted.
    if (inside != degree - 1) return false;
  }
  ++fired_[kSimplicial];
  take(v);
  return true;
}

bool Reducer::dominationRule(std::int32_t v) {
  const std::int32_t degree = graph_.degreeOf(v);
  bool markedYet = false;
  std::uint32_t stamp = 0;
  for (const std::int32_t u : graph_.listOf(v)) {
    if (!graph_.present(u) || graph_.degreeOf(u) < degree || !atLeast(v, u, false)) continue;
    if (!markedYet) {
      stamp = markNeighbours(v);
      markedYet = true;
    }
    // Whether N(u) holds all of N(v) - u.
    std::int32_t shared = 0;
    for (const std::int32_t x : graph_.listOf(u)) {
      if (graph_.present(x) && marks_[static_cast<std::size_t>(x)] == stamp) ++shared;
    }
    if (shared == degree - 1) {
      ++fired_[kDominated];
      removeAndPush(u);
      push(v);
      return true;
    }
  }
  return false;
}

bool Reducer::twinRule(std::int32_t v) {
  const std::int32_t degree = graph_.degreeOf(v);
  // The candidates are the neighbours of v's neighbour with the shortest list.
  std::int32_t pivot = -1;
  // A twin shares every neighbour of v, so it appears in each one's list and searching a single
  // list is enough.
  for (const std::int32_t x : graph_.listOf(v)) {
    if (graph_.present(x) && (pivot < 0 || graph_.listOf(x).size() < graph_.listOf(pivot).size())) {
      pivot = x;
    }
  }
  bool markedYet = false;
  std::uint32_t stamp = 0;
  for (const std::int32_t u : graph_.listOf(pivot)) {
    if (u == v || !graph_.present(u) || graph_.degreeOf(u) != degree || !nonNegative(u)) {
      continue;
    }
    if (!markedYet) {
      stamp = markNeighbours(v);
      markedYet = true;
    }
    // u is not adjacent to v: v is not in N(v), so it would not be counted.
    std::int32_t shared = 0;
    for (const std::int32_t x : graph_.listOf(u)) {
      if (graph_.present(x) && marks_[static_cast<std::size_t>(x)] == stamp) ++shared;
    }
    // The degrees are equal, so sharing this many neighbours means the two neighbourhoods are the
    // same.
    if (shared != degree) continue;
    ++fired_[kTwin];
    graph_.record({ReducibleGraph::Record::Kind::kTwin, u, v, 0});
    const std::int64_t* wu = graph_.weightsOf(u);
    std::copy(wu, wu + k_, scratch_.begin());
    graph_.addWeights(v, scratch_.data(), 1);
    graph_.remove(u);
    pushAround(v);
    return true;
  }
  return false;
}

}  // namespace robust_mis
