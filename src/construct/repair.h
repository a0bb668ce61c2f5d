#pragma once

#include "model/graph.h"

namespace robust_mis {

// Turns any vertex list (repeats and adjacent pairs allowed) into a maximal
// independent set:
//   1. sort the list by total weight over all scenarios, heaviest first
//      (keyedQuicksort; the list passed in is reordered);
//   2. first pass: take each listed vertex that has no edge to a vertex
//      already taken and is not taken yet;
//   3. shuffle 0..n-1 by forward Fisher-Yates, drawing for t = 1..n-1 a
//      uniform position u in 0..t with uniformPosition(t + 1);
//   4. second pass: the same two tests for every vertex in shuffled order.
// The result holds the taken listed vertices in the order taken, then the
// completion's vertices in shuffled order. Draws: those of the shuffle only,
// n - 1 positions (none for n <= 1). This is the operation the search installs
// in repairHook.
VertexList repairAndComplete(const Graph& graph, VertexList& list);

}  // namespace robust_mis
