#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "formats/graph_parts.h"

namespace robust_mis {

// METIS graph format (large sparse graphs). Lines starting with % are
// comments, wherever they stand. The first other line is the header
//   N M [FMT [NCON]]
// N vertices, M edges. FMT is up to three digits, each 0 or 1, read from the
// right: edge weights, vertex weights, vertex sizes (0 by default). Then come
// exactly N vertex lines, vertex 1 first, a blank line being a vertex without
// neighbours. A vertex line holds its size (when FMT has sizes), its NCON
// weights (when FMT has vertex weights; NCON is 1 by default) and then its
// neighbours, numbered from 1, each followed by the edge's weight when FMT
// has edge weights. NCON weight columns are NCON scenarios; sizes and edge
// weights must be integers and are not used. Lines after the N-th vertex line
// must be blank or comments.
//
// Every edge appears in the lines of both its ends, as METIS requires; M
// counts each edge once. readMetis throws InputError naming the file, the line
// and the fault: a malformed header, N, M or NCON beyond kMaxVertexCount,
// kMaxEdgeCount or kMaxScenarioCount, more vertex lines than the rest of
// the file can hold (a line takes at least its line end), an item that is not
// an integer, a weight outside 32 bits, too few items for the weights, a
// neighbour outside 1..N, a vertex listed as its own neighbour or twice on
// one line, an edge listed at one end only, fewer or more vertex lines than
// N, a count of edges other than M.
GraphParts readMetis(std::string_view text, const std::string& fileName);

// The graph in METIS format: "N M 10 K" and, per vertex, its K weights (one
// per scenario) and its neighbours in ascending order; "N M" and neighbours
// alone when the parts hold no weights.
std::string metisText(const GraphParts& parts);
// The same text handed to `out` a megabyte at a time.
void writeMetis(std::ostream& out, const GraphParts& parts);

}  // namespace robust_mis
