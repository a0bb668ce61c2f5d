#include "app/solution_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace robust_mis {
namespace {

TEST(SolutionOutput, ListsTheVerticesInIncreasingOrderInEitherForm) {
  const struct {
    VertexList vertices;
    bool print;
    VertexListForm form;
    const char* out;
  } cases[] = {
      {{9, 10, 2, 11, 4}, true, VertexListForm::kBlankSeparated, "95\n2 4 9 10 11\n"},
      {{9, 10, 2, 11, 4}, true, VertexListForm::kBlankTerminated, "95\n2 4 9 10 11 \n"},
      {{9, 10, 2, 11, 4}, false, VertexListForm::kBlankSeparated, "95\n"},
      {{}, true, VertexListForm::kBlankSeparated, "95\n\n"},
      {{}, true, VertexListForm::kBlankTerminated, "95\n\n"},
      {{7}, true, VertexListForm::kBlankTerminated, "95\n7 \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::ostringstream out;
    writeSolution(out, 95, c.vertices, c.print, c.form);
    EXPECT_EQ(out.str(), c.out);
  }
}

TEST(SolutionOutput, AStreamThatFailsIsAnError) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_THROW(writeSolution(out, 1, {0}, true, VertexListForm::kBlankSeparated),
               std::runtime_error);
}

}  // namespace
}  // namespace robust_mis
