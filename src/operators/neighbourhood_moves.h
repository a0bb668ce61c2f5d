#pragma once

#include "construct/repair.h"
#include "model/graph.h"

namespace robust_mis {

// Four local moves used by the population fill stage. Each takes its own copy
// of a vertex list, changes it, and returns what `repair` makes of it.
// The list handed to the repair may hold a vertex twice or two adjacent
// vertices; the repair settles both. Every draw of a move is one randomDraw()
// taken modulo the stated number (a plain modulo, so a position or vertex
// beyond 32767 is never drawn), and the repair's own draws follow those of the
// move. Vertex numbers in the list must lie in 0..vertexCount - 1.

// Replaces a random member by the lowest-numbered vertex that is strictly
// lighter than it in a random scenario.
//   1. Draw the scenario s: randomDraw() % scenarioCount.
//   2. Draw the position p: randomDraw() % the list's length.
//   3. Scan the vertices 0..n-1 in order; the first whose weight in s is
//      strictly less than that of the member at p takes position p. When none
//      is lighter the list stays as it was.
//   4. Return the repair of the list.
// An empty list takes no draw and goes to the repair unchanged.
VertexList swapToLighter(const Graph& graph, VertexList list, const RepairHook& repair);

// swapToLighter with "strictly heavier" in step 3: the lowest-numbered vertex
// heavier than the member at p in scenario s takes position p. The vertex
// found may already be a member; the list then holds it twice until the repair.
VertexList swapToHeavier(const Graph& graph, VertexList list, const RepairHook& repair);

// One member leaves and one non-member joins.
//   1. Draw a, then b: each randomDraw() % vertexCount.
//   2. While a and b are both members or both non-members, draw a new b
//      (randomDraw() % vertexCount). The vertex a is never redrawn, so the
//      move never ends with a equal to b.
//   3. The one of the two that is a member leaves the list at its first
//      position (the entries behind it move up, order unchanged), and the
//      other is appended at the end.
//   4. Return the repair of the list.
// The redraw can end only when the vertices a draw can reach,
// 0..min(vertexCount, 32768) - 1, include both a member and a non-member.
// Otherwise (an empty list, a list of every vertex, and on graphs beyond 32768
// vertices a list holding all or none of the reachable ones) the move takes no
// draw and the list goes to the repair unchanged.
VertexList exchangeRandomVertex(const Graph& graph, VertexList list, const RepairHook& repair);

// Tries, for each scenario, to replace the list's lightest member by a heavier
// vertex whose only neighbour in the list is that member. Takes no draw of its
// own.
//   1. base = robustValue of the list. The best variant starts empty with the
//      best value 0 (not the base: see step 3).
//   2. For each scenario s from 0 up:
//      a. d = the member of least weight in s; among equally light members
//         the first in list order.
//      b. x = the heaviest vertex j that is adjacent to d, adjacent to no entry
//         of the list at any other position, and strictly heavier than d in s;
//         among equally heavy ones the lowest-numbered (a later one must be
//         strictly heavier than the one found). With none, x = d.
//      c. The variant is the list with x at d's position. If its robustValue
//         is strictly greater than the best value it becomes the best variant;
//         on equal values the lower scenario keeps it.
//   3. If the best value is strictly greater than base, the list becomes the
//      repair of the best variant. Since the best value starts at 0, a list of
//      negative value whose variants reach no positive value is replaced by
//      the repair of the empty list.
//   4. Return the repair of the list: one repair call without an improvement,
//      two with one.
// An empty list goes to the repair unchanged, once.
VertexList improveWeakestVertex(const Graph& graph, VertexList list, const RepairHook& repair);

}  // namespace robust_mis
