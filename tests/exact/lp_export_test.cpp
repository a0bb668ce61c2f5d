/*
 * Writes small graphs as LP text and compares it with the expected rows, first the whole model,
 * then only the places where long lines break.
 */
#include "exact/lp_export.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace robust_mis {
namespace {

// Weights move to the left side of a row, so -2 appears as + 2 x2; the record 2 1 gives a row
// named with the smaller vertex first, and the self-join gives none.
TEST(LpExport, WritesTheRobustModel) {
  // 0 - 1 - 2, vertex 3 alone and joined to itself; zero weights drop out.
  const Graph graph =
      testing::graphFromText("4 3 2 e 0 1 e 2 1 e 3 3  5 0 -2 7  1 2 3 4", "tiny.txt");
  std::ostringstream out;
  writeRobustLp(graph, out);
  EXPECT_EQ(out.str(),
            "\\ Robust maximum-weight independent set of tiny.txt: 4 vertices, 2 scenarios\n"
            "Maximize\n"
            " obj: t\n"
            "Subject To\n"
            " s0: t - 5 x0 + 2 x2 - 7 x3 <= 0\n"
            " s1: t - 1 x0 - 2 x1 - 3 x2 - 4 x3 <= 0\n"
            " e0_1: x0 + x1 <= 1\n"
            " e1_2: x1 + x2 <= 1\n"
            "Bounds\n"
            " t free\n"
            "Binaries\n"
            " x0 x1 x2 x3\n"
            "End\n");
}

// Here the row breaks after eight terms, t and seven vertices, and the list of binaries after
// eight names.
TEST(LpExport, WrapsLongRows) {
  const Graph graph = testing::graphFromText("10 0 1  1 2 3 4 5 6 7 8 9 10");
  std::ostringstream out;
  writeRobustLp(graph, out);
  EXPECT_NE(out.str().find(" s0: t - 1 x0 - 2 x1 - 3 x2 - 4 x3 - 5 x4 - 6 x5 - 7 x6\n"
                           "    - 8 x7 - 9 x8 - 10 x9 <= 0\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Binaries\n x0 x1 x2 x3 x4 x5 x6 x7\n x8 x9\nEnd\n"), std::string::npos);
}

}  // namespace
}  // namespace robust_mis
