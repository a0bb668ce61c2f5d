/*
 * Prints a run's value and, on request, its vertex list as text, ending with finishStandardOutput.
 */
#include "app/solution_output.h"

#include <algorithm>
#include <ostream>

#include "app/output_file.h"

namespace robust_mis {

void writeSolution(std::ostream& out, std::int64_t value, VertexList vertices, bool printVertices,
                   VertexListForm form, std::int32_t vertexBase) {
  out << value << '\n';
  if (printVertices) {
    // The list was passed by value, so sorting leaves the caller's order alone.
    std::sort(vertices.begin(), vertices.end());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      if (form == VertexListForm::kBlankSeparated && i != 0) out << ' ';
      // With vertexBase 1, stored vertices 0 and 4 print as 1 and 5.
      out << vertices[i] + vertexBase;
      if (form == VertexListForm::kBlankTerminated) out << ' ';
    }
    // An empty set still gets its line, left blank.
    out << '\n';
  }
  finishStandardOutput(out);
}

}  // namespace robust_mis
