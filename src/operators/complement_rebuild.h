#pragma once

#include "model/graph.h"

namespace robust_mis {

// The mutation: rebuilds a member from the vertices it leaves out.
//   1. Every vertex outside the list, in increasing order, gets a score: its
//      total weight over all scenarios divided by its free degree (its degree
//      less the number of its neighbours in the list), rounded as
//      (int)(double(total) / double(free) + 0.5); a free degree of 0 leaves
//      the plain total.
//   2. rankedGreedy over the outside vertices keyed by score.
//   3. The greedy list goes through graph.repairHook, whose completion can
//      only bring back vertices of the old member.
// No draw of its own: its draws are those of the repair. The list should hold
// distinct vertex numbers in range (population members do).
VertexList complementRebuild(const Graph& graph, VertexList list);

}  // namespace robust_mis
