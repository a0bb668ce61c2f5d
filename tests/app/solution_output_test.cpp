/*
 * Checks the text that writeSolution puts on a stream: a value line and, when printing is asked
 * for, a line of the vertices sorted ascending and shifted by the base. One table of cases runs
 * unsorted, single and empty lists through a fresh stream each, and a second test hands over a
 * stream that has already failed.
 */
#include "app/solution_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace robust_mis {
namespace {

TEST(SolutionOutput, ListsTheVerticesInIncreasingOrderInEitherFormAndNumbering) {
  const struct {
    VertexList vertices;
    bool print;
    // In these cases the two forms differ only in a blank after the last vertex; an empty list
    // gives a bare newline in both.
    VertexListForm form;
    std::int32_t base;
    const char* out;
  } cases[] = {
      {{9, 10, 2, 11, 4}, true, VertexListForm::kBlankSeparated, 0, "95\n2 4 9 10 11\n"},
      {{9, 10, 2, 11, 4}, true, VertexListForm::kBlankTerminated, 0, "95\n2 4 9 10 11 \n"},
      {{9, 10, 2, 11, 4}, false, VertexListForm::kBlankSeparated, 0, "95\n"},
      {{}, true, VertexListForm::kBlankSeparated, 0, "95\n\n"},
      {{}, true, VertexListForm::kBlankTerminated, 0, "95\n\n"},
      {{7}, true, VertexListForm::kBlankTerminated, 0, "95\n7 \n"},
      // A DIMACS or METIS instance numbers its vertices from 1.
      {{9, 0, 2}, true, VertexListForm::kBlankSeparated, 1, "95\n1 3 10\n"},
      {{9, 0, 2}, true, VertexListForm::kBlankTerminated, 1, "95\n1 3 10 \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::ostringstream out;
    writeSolution(out, 95, c.vertices, c.print, c.form, c.base);
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(SolutionOutput, AStreamThatFailsIsAnError) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_THROW(writeSolution(out, 1, {0}, true, VertexListForm::kBlankSeparated, 0),
               std::runtime_error);
}

}  // namespace
}  // namespace robust_mis
