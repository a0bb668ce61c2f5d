#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "formats/graph_parts.h"

namespace robust_mis {

// A plain edge list: one edge "u v" a line, vertices numbered from 0; text
// from # to the end of its line is a comment, and blank lines are skipped.
// The graph has as many vertices as the largest vertex named plus one (a
// weights file may add isolated vertices after it). An edge given again (in
// either order) is kept once; an edge joining a vertex to itself is refused.
// The file holds no weights.
//
// readEdgeList throws InputError naming the file, the line and the fault: a
// line of other than two items, an item that is not an integer, a vertex
// outside 0..kMaxVertexCount - 1, a self-loop, more than kMaxEdgeCount edges.
GraphParts readEdgeList(std::string_view text, const std::string& fileName);

// The graph as an edge list: one line "u v" per edge, in the order of
// parts.edges. Isolated vertices after the last one named are not seen in
// it; the weights file carries the vertex count.
std::string edgeListText(const GraphParts& parts);
// The same text handed to `out` a megabyte at a time.
void writeEdgeList(std::ostream& out, const GraphParts& parts);

}  // namespace robust_mis
