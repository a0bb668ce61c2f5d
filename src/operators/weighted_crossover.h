#pragma once

#include "construct/repair.h"
#include "model/graph.h"

namespace robust_mis {

// The crossover. A vertex in both parents is always inherited; every other
// vertex v, in increasing order, takes one draw x = draw / 32767.0 and is
// inherited when the parent chosen by x holds it:
//   scores:  each parent's total weight over all scenarios (in double),
//            divided once by the degree of each member of nonzero degree;
//   shares:  shareA = scoreA / (scoreA + scoreB), shareB likewise;
//   choice:  shareA <= shareB: parentA when x < shareA, else parentB;
//            shareA >  shareB: parentB when x < shareB, else parentA;
//            shares not numbers (both scores 0): always parentA.
// The raw child (increasing vertex order) goes through `repair` once.
// Draws: one per vertex not in both parents, then those of the repair.
// Throws std::out_of_range, before any draw, for a parent vertex outside the
// graph.
VertexList weightedCrossover(const Graph& graph, const VertexList& parentA,
                             const VertexList& parentB, const RepairHook& repair);

}  // namespace robust_mis
