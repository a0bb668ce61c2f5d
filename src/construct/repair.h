#pragma once

#include <functional>

#include "model/graph.h"

namespace robust_mis {

// A repair as the operators take it: turns a vertex list into a maximal
// independent set. It may reorder the list it is given; callers replace the
// list with the result. The search passes repairAndComplete, or a wrapper of
// it, to every operator that repairs; a test may pass one that records.
using RepairHook = std::function<VertexList(const Graph&, VertexList& list)>;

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
// n - 1 positions (none for n <= 1). This is the default repairHook of the
// search's operator set.
VertexList repairAndComplete(const Graph& graph, VertexList& list);

}  // namespace robust_mis
