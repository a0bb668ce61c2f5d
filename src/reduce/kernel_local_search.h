#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "reduce/reducible_graph.h"

namespace robust_mis {

// An iterated local search on the present vertices of a ReducibleGraph, for
// the branch and reduce's first incumbent. A set is judged by its robust
// value (the smallest over the scenarios of the offset plus its weights),
// ties by the sum over the scenarios, so that a move that lifts a scenario
// that does not bind yet counts.
//
//   1. From `start` (an independent set of present vertices), insertions
//      that improve: a vertex outside the set enters and its neighbours in
//      the set leave, until none improves.
//   2. `rounds` times: a vertex drawn uniformly from those outside the set is
//      forced in (its neighbours leave), the insertions that improve follow
//      around it; the round is kept when the set is no worse than before it,
//      else undone.
// Draws from SplitMix64(seed) only. Each round costs the second
// neighbourhood of the forced vertex, a check O(d k). `shouldStop` is asked
// every 64 rounds and every 4096 vertices of a descent; once it says yes the
// best set so far is returned (after step 1 stopped: the set it reached).
std::vector<std::int32_t> improveOnKernel(const ReducibleGraph& graph,
                                          const std::vector<std::int32_t>& vertices,
                                          const std::vector<std::int32_t>& start,
                                          std::uint64_t seed, std::int64_t rounds,
                                          const std::function<bool()>& shouldStop);

}  // namespace robust_mis
