#pragma once

#include <cstdint>
#include <iosfwd>

#include "model/vertex_list.h"

namespace robust_mis {

// How the vertices of a printed solution are spelled on their line.
enum class VertexListForm {
  kBlankSeparated,  // "3 8 12": the program's form
  kBlankTerminated  // "3 8 12 ": the companion file's form, printed by solve-exact
};

// Writes the result of a run on `out`: the value on one line and, when
// `printVertices`, the vertices in increasing order on a second line (the
// order the search or the solver holds them in is not shown), numbered from
// `vertexBase`, the instance file's numbering (Graph::vertexBase), where
// `vertices` are numbered from 0. Throws std::runtime_error when standard
// output does not take it all.
void writeSolution(std::ostream& out, std::int64_t value, VertexList vertices, bool printVertices,
                   VertexListForm form, std::int32_t vertexBase);

}  // namespace robust_mis
