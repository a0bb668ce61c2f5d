#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "formats/graph_parts.h"

namespace robust_mis {

// DIMACS graph format (the clique and colouring collections), one record a
// line, its first item naming its kind:
//   c <anything>         a comment
//   p edge N M           the problem line (also "p col N M"), once, before any
//                        e or n line: N vertices, M edge lines
//   e u v                an edge, vertices numbered from 1
//   n v w                the weight of vertex v: one scenario
// Blank lines are skipped. The file holds exactly M e lines; an edge given
// again (in either order) is kept once; an edge joining a vertex to itself is
// refused. Weight lines are optional, but where there are any, every vertex
// has exactly one.
//
// readDimacs throws InputError naming the file, the line and the fault: a
// missing, repeated or malformed problem line, N above kMaxVertexCount, M
// above kMaxEdgeCount or more than the rest of the file can hold (an e line
// takes at least 6 bytes), an item that is not an integer, a vertex outside
// 1..N, a self-loop, a line of another kind, a count of e lines other than M,
// a vertex weighed twice or not at all, a weight outside 32 bits.
GraphParts readDimacs(std::string_view text, const std::string& fileName);

// The graph in DIMACS format: "p edge N M", then one "e u v" line per edge
// (from 1, u < v, in the order of parts.edges), then, when `withWeights`, one
// "n v w" line per vertex with the weights of scenario 0 (which must exist).
std::string dimacsText(const GraphParts& parts, bool withWeights);
// The same text handed to `out` a megabyte at a time.
void writeDimacs(std::ostream& out, const GraphParts& parts, bool withWeights);

}  // namespace robust_mis
