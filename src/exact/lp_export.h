#pragma once

#include <iosfwd>

#include "model/graph.h"

namespace robust_mis {

// Writes the robust problem as a mixed-integer program in CPLEX LP format, so
// that any MILP solver can cross-check an instance:
//
//   Maximize   t
//   s<s>:      t - sum_v w_s(v) x<v> <= 0       for each scenario s
//   e<u>_<v>:  x<u> + x<v> <= 1                 for each edge u < v
//   t free, x<v> binary
//
// Terms of weight 0 are left out; long rows are wrapped, eight terms a line.
// Edges come from the adjacency arrays, each once; a record joining a vertex to
// itself adds no row, as it bars no set. The first line is a comment naming the
// instance. Writes nothing else; the caller checks the stream.
void writeRobustLp(const Graph& graph, std::ostream& out);

}  // namespace robust_mis
