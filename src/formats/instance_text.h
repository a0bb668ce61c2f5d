#pragma once

#include <string>

#include "formats/graph_parts.h"

namespace robust_mis {

// The graph in the instance file format: "n m k", one line "e u v" per edge
// in the order of parts.edges, then the k weight rows, single blanks between
// the weights. The parts must hold at least one weight row. A generated
// instance read and written again gives the same bytes.
std::string instanceText(const GraphParts& parts);

}  // namespace robust_mis
