#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/adjacency_arrays.h"
#include "model/graph.h"
#include "model/vertex_list.h"

namespace robust_mis {

// Swaps out of an independent set, and the problem of which of them to make
// together.
//
// With several scenarios a set that no single swap improves may be improved
// by several at once: a swap that gains in one scenario and loses in another
// is no gain alone, but a few of them, far apart, can gain in every scenario
// together. Which swaps to make is itself a robust independent set problem:
// one vertex per swap, weighing what it adds to each scenario's sum, joined to
// the swaps it cannot be made with, and the set's own sums as the offset. Its
// value is the value of the set after the swaps chosen.

// One swap: `added` (one vertex outside the set, or two not joined to each
// other that share a neighbour in it) come in, `dropped` (their neighbours in
// the set, ascending) go out.
struct Swap {
  std::vector<std::int32_t> added;
  std::vector<std::int32_t> dropped;
};

// The swaps considered drop at most this many vertices; pairs are formed
// among at most kMostPairedNeighbours outside neighbours of a vertex of the
// set; at most kMostSwaps swaps are kept.
inline constexpr std::size_t kMostDropped = 3;
inline constexpr std::size_t kMostPairedNeighbours = 16;
inline constexpr std::size_t kMostSwaps = 8192;

struct SwapProblem {
  std::vector<Swap> swaps;
  // k per swap, in the swaps' order: what it adds to each scenario's sum.
  std::vector<std::int64_t> gains;
  // Swap i is joined to swap j when they share a vertex or an added vertex
  // of one is joined to an added vertex of the other. Swaps not joined can
  // be made together, and their gains add.
  AdjacencyArrays clashes;
  // The set's sum in each scenario.
  std::vector<std::int64_t> sums;
};

// The swaps out of the independent `set` (no repeats) of `graph`, weighed in
// the `scenarios` (numbers), that gain in at least one of them: a swap that
// loses in every scenario never raises a combination's value, so leaving it
// out loses nothing. Beyond kMostSwaps, those of largest gain summed over
// the scenarios are kept (ties: the first found). Deterministic. Once `stop`
// returns true (it is asked every few thousand vertices): no swaps.
SwapProblem swapsOutOf(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                       const VertexList& set, const std::function<bool()>& stop);

// `set` after the `chosen` swaps (indices into problem.swaps, no two joined),
// ascending.
VertexList afterSwaps(const SwapProblem& problem, const VertexList& set,
                      const std::vector<std::int32_t>& chosen);

}  // namespace robust_mis
