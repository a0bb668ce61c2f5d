#pragma once

#include "construct/repair.h"
#include "model/graph.h"

namespace robust_mis {

// The mutation: rebuilds a member from the vertices it leaves out.
//   1. Every vertex outside the list, in increasing order, gets a score:
//      weightPerDegreeKey of its total weight over all scenarios and its free
//      degree (its degree less the number of its neighbours in the list), that
//      is (int)(double(total) / double(free) + 0.5), or the plain total for a
//      free degree of 0.
//   2. rankedGreedy over the outside vertices keyed by score.
//   3. The greedy list goes through `repair`, once; the search's repair
//      (repairAndComplete) can only bring back vertices of the old member.
// No draw of its own: its draws are those of the repair. The list should hold
// distinct vertex numbers in range (population members do).
VertexList complementRebuild(const Graph& graph, VertexList list, const RepairHook& repair);

}  // namespace robust_mis
