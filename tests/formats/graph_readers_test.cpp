/*
 * Feeds small texts to the DIMACS, METIS, edge list and weight row readers and compares either the
 * parsed result or the complete error message. The three graph readers share one table type and
 * one loop, expectVerdicts; the weight row reader returns rows instead of a graph and so has its
 * own. A case with an empty error text must be accepted, any other must throw InputError with
 * exactly that text. Rewording a message or changing the line it names therefore means changing
 * the table here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/dimacs.h"
#include "formats/edge_list.h"
#include "formats/metis.h"
#include "formats/weight_rows.h"
#include "model/graph.h"
#include "model/input_error.h"

namespace robust_mis {
namespace {

using Reader = std::function<GraphParts(std::string_view, const std::string&)>;

// One file and its verdict: the graph read, or the error's whole message.
struct ReaderCase {
  const char* name;
  std::string text;
  std::string error;  // "" when the file is valid
  // This and the fields below have defaults, so that a case expecting an error can end after its
  // message.
  std::int32_t vertexCount = 0;
  std::vector<Edge> edges = {};
  // One row per scenario, each holding one weight per vertex; empty when the file has no weights.
  std::vector<std::vector<std::int32_t>> weights = {};
};

void expectVerdicts(const Reader& read, const std::vector<ReaderCase>& cases) {
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const GraphParts parts = read(c.text, "g");
      // Reached only if the reader did not throw, so it fails for a case that expects an error.
      EXPECT_EQ(c.error, "") << "accepted";
      EXPECT_EQ(parts.vertexCount, c.vertexCount);
      EXPECT_EQ(parts.edges, c.edges);
      EXPECT_EQ(parts.scenarioWeights, c.weights);
    } catch (const InputError& error) {
      // Covers the opposite mistake as well: if a valid file is refused, the message is compared
      // with "" and the failure prints it. Exceptions of other types are not caught here and fail
      // the test through the framework.
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

//   1 --- 2
//   |     |     a 4-cycle, vertices from 1 in the file
//   4 --- 3
TEST(DimacsReader, ReadsValidFilesAndNamesTheFaultOfOthers) {
  // Edges come back counted from 0, smaller end first and sorted, whatever the file's order: the
  // line "e 4 1" becomes {0, 3}.
  const std::vector<Edge> cycle{{0, 1}, {0, 3}, {1, 2}, {2, 3}};
  // The announced edge count is a count of lines, so three lines that repeat one edge satisfy "p
  // edge 3 3" and yield a single edge. Announced sizes are held against the bytes that are there:
  // two edges need at least "e 1 2", a line break and "e 1 2" again, 6 + 5 = 11 bytes, while only
  // 6 follow. Weight lines may come in any order, but must cover all vertices once or be absent.
  expectVerdicts(
      readDimacs,
      {
          {"comments, blank lines, CRLF",
           "c a cycle\r\n\np edge 4 4\ne 1 2\ne 2 3\r\n"
           "c between\ne 3 4\ne 4 1",
           "", 4, cycle},
          {"p col and weight lines",
           "p col 4 4\ne 1 2\ne 2 3\ne 3 4\ne 1 4\nn 1 5\nn 2 -1\nn 4 7\nn 3 0\n",
           "",
           4,
           cycle,
           {{5, -1, 0, 7}}},
          {"a repeated edge is kept once", "p edge 3 3\ne 1 2\ne 2 1\ne 1 2\n", "", 3, {{0, 1}}},
          {"no edges", "p edge 2 0\n", "", 2},
          {"no problem line", "c nothing\n", "g: the file has no problem line \"p edge N M\""},
          {"an edge before the problem line", "e 1 2\np edge 2 1\n",
           "g:1: an \"e\" line before the problem line \"p edge N M\""},
          {"another problem kind", "p cnf 3 2\n",
           "g:1: expected the problem line \"p edge N M\" (or \"p col N M\"), found "
           "\"p cnf 3 2\""},
          {"two problem lines", "p edge 2 0\np edge 2 0\n",
           "g:2: a second problem line; the file may hold one"},
          {"a vertex outside 1..N", "p edge 3 1\ne 1 4\n", "g:2: vertex v is 4, outside 1..3"},
          {"vertex 0", "p edge 3 1\ne 0 1\n", "g:2: vertex u is 0, outside 1..3"},
          {"not an integer", "p edge 3 1\ne 1 x\n",
           "g:2: expected vertex v (an integer), found \"x\""},
          {"a self-loop", "p edge 3 1\ne 2 2\n",
           "g:2: the edge joins vertex 2 to itself; a graph file holds no self-loops"},
          {"too few edges", "p edge 3 2\ne 1 2\nc padding\n",
           "g:3: the file ends after 1 e lines; the problem line announces 2"},
          {"too many edges", "p edge 3 1\ne 1 2\ne 2 3\n",
           "g:3: more e lines than the 1 the problem line announces"},
          {"more edges than the file can hold", "p edge 3 2\ne 1 2\n",
           "g:1: the problem line announces 2 edges, which need at least 11 bytes, but "
           "only 6 bytes follow it"},
          {"too many vertices", "p edge 2147483648 0\n",
           "g:1: the vertex count N is 2147483648, outside 0..2147483647"},
          {"weights for more vertices than the file can hold", "p edge 2147483647 0\nn 1 5\n",
           "g:2: a weight line, but the problem line announces 2147483647 vertices, and weight "
           "lines for all of them take more than the file's 26 bytes"},
          {"an edge line of two items", "p edge 3 1\ne 1\nc pad\n",
           "g:2: an edge line holds \"e u v\", this one 2 items"},
          {"a line of another kind", "p edge 3 0\nx 1 2\n",
           "g:2: a line of kind \"x\"; a DIMACS line starts with c, p, e or n"},
          {"a vertex weighed twice", "p edge 2 0\nn 1 3\nn 1 4\nn 2 1\n",
           "g:3: vertex 1 is weighed again (first on line 2)"},
          {"a vertex not weighed", "p edge 2 0\nn 1 3\n",
           "g: vertex 2 has no weight line \"n v w\", though other vertices have"},
          {"a weight beyond 32 bits", "p edge 1 0\nn 1 2147483648\n",
           "g:2: the weight w is 2147483648, outside -2147483648..2147483647"},
      });
}

TEST(MetisReader, ReadsValidFilesAndNamesTheFaultOfOthers) {
  // The same cycle as for DIMACS. In this format both ends list an edge, so the 4 edges appear as
  // 8 neighbour entries while the header still says 4.
  const std::vector<Edge> cycle{{0, 1}, {0, 3}, {1, 2}, {2, 3}};
  // With FMT 111 a vertex line holds a size, the weights, then pairs of neighbour and edge weight:
  // "9 3 2 70" is size 9, weight 3, neighbour 2 and edge weight 70, of which the weight and the
  // neighbour are kept. Weight columns become scenario rows, so the first column 5, 7, 1, 3 is
  // scenario 0. A blank line counts as a vertex without neighbours, which is why blank lines
  // cannot simply be skipped; only those after the last vertex are ignored.
  expectVerdicts(
      readMetis,
      {
          {"plain, with comments", "% a cycle\n4 4\n2 4\n1 3\n% inside\n2 4\n3 1\n", "", 4, cycle},
          {"two weight columns (FMT 10, NCON 2)",
           "4 4 10 2\n5 6 2 4\n7 8 1 3\n1 2 2 4\n3 4 3 1\n",
           "",
           4,
           cycle,
           {{5, 7, 1, 3}, {6, 8, 2, 4}}},
          {"one weight column by default (FMT 10)",
           "2 1 10\n3 2\n4 1\n",
           "",
           2,
           {{0, 1}},
           {{3, 4}}},
          {"sizes and edge weights are read and not used (FMT 111)",
           "2 1 111\n9 3 2 70\n9 4 1 70\n",
           "",
           2,
           {{0, 1}},
           {{3, 4}}},
          {"a blank line is a vertex without neighbours; trailing blank lines",
           "3 1\n3\n\n1\n\n\n",
           "",
           3,
           {{0, 2}}},
          {"no header", "% only\n", "g: the file has no header line \"N M [FMT [NCON]]\""},
          {"an edge at one end only", "3 1\n2\n\n\n",
           "g:2: vertex 1 lists 2 as a neighbour, but vertex 2 does not list 1"},
          {"the wrong edge count", "2 2\n2\n1\n",
           "g:1: the header announces 2 edges, the vertex lines hold 1"},
          {"too few vertex lines", "3 0\n\n\n", "g:3: the file ends after 2 of the 3 vertex lines"},
          {"more vertex lines than the file can hold", "65536 0\n\n",
           "g:1: the header announces 65536 vertex lines, but only 1 bytes follow it"},
          {"a line after the vertex lines", "1 0\n\n5\n",
           "g:3: a line after the 1 vertex lines the header announces"},
          {"a self-loop", "1 0\n1\n",
           "g:2: vertex 1 lists itself as a neighbour; a graph file holds no self-loops"},
          {"a neighbour listed twice", "2 1\n2 2\n1\n", "g:2: vertex 1 lists neighbour 2 twice"},
          {"a neighbour outside 1..N", "2 0\n3\n\n",
           "g:2: a neighbour of vertex 1 is 3, outside 1..2"},
          {"too few weights", "2 0 10 2\n1\n1 1\n",
           "g:2: the line of vertex 1 holds 1 items, fewer than its 2 weights"},
          {"a bad format", "2 0 12\n\n\n",
           "g:1: the format FMT is \"12\"; it is up to three digits 0 or 1 (sizes, "
           "vertex weights, edge weights), such as 10 or 11"},
          {"NCON without vertex weights", "2 0 1 3\n\n\n",
           "g:1: the header gives NCON, but FMT 1 has no vertex weights (its middle "
           "digit is 0)"},
          {"an edge weight missing", "2 1 1\n2\n1 5\n",
           "g:2: the neighbours of vertex 1 come with edge weights (FMT), but the last "
           "one has none"},
          {"a weight that is not an integer", "1 0 10\n1.5\n",
           "g:2: expected weight 1 of vertex 1 (an integer), found \"1.5\""},
      });
}

TEST(EdgeListReader, ReadsValidFilesAndNamesTheFaultOfOthers) {
  // There is no header, so the largest vertex named sets the count: "5 3" and "0 4" give 6
  // vertices, with 1 and 2 isolated. That is also why vertices end at 2147483646, as the count is
  // one more and must fit in 32 bits. Repeated edges are merged in either direction, here "1 2"
  // and "2 1".
  expectVerdicts(
      readEdgeList,
      {
          {"comments and blank lines",
           "# a path\n0 1\n\n1 2 # the second\n2 1\n",
           "",
           3,
           {{0, 1}, {1, 2}}},
          {"edges sorted, the largest vertex sets the count",
           "5 3\n0 4\n",
           "",
           6,
           {{0, 4}, {3, 5}}},
          {"empty", "# nothing\n", "", 0},
          {"one item", "0 1\n2\n",
           "g:2: an edge line holds two vertices \"u v\", this one 1 items"},
          {"three items (a weight column)", "0 1 7\n",
           "g:1: an edge line holds two vertices \"u v\", this one 3 items"},
          {"a negative vertex", "0 -1\n", "g:1: vertex v is -1, outside 0..2147483646"},
          {"a vertex too large", "0 2147483647\n",
           "g:1: vertex v is 2147483647, outside 0..2147483646"},
          {"a self-loop", "3 3\n",
           "g:1: the edge joins vertex 3 to itself; a graph file holds no self-loops"},
          {"not an integer", "0 1x\n", "g:1: expected vertex v (an integer), found \"1x\""},
      });
}

TEST(WeightRowsReader, ReadsRowsOfTheGraphsLengthAndNamesTheFaultOfOthers) {
  struct Case {
    const char* name;
    std::string text;
    // The length that rows must have; without a value the first row decides it for the rest.
    std::optional<std::int32_t> vertexCount;
    std::string error;
    std::vector<std::vector<std::int32_t>> rows = {};
  };
  // `count` rows of the one weight 1.
  const auto rowsOfOne = [](std::int32_t count) {
    // Builds the texts at the scenario limit, which would be too long to write out. With one
    // weight per line, the first row too many is also the line number in the message, 65537.
    std::string text;
    for (std::int32_t s = 0; s < count; ++s) text += "1\n";
    return text;
  };
  const Case cases[] = {
      {"two rows, a blank line, CRLF", "1 2 3\r\n\n-4 5 +6\n", 3, "", {{1, 2, 3}, {-4, 5, 6}}},
      {"as many rows as scenarios supported", rowsOfOne(kMaxScenarioCount), 1, "",
       std::vector<std::vector<std::int32_t>>(kMaxScenarioCount, {1})},
      {"one row more", rowsOfOne(kMaxScenarioCount + 1), 1,
       "w:65537: more than 65536 weight rows, the largest scenario count supported"},
      {"the first row sets the count", "1 2\n3 4\n", std::nullopt, "", {{1, 2}, {3, 4}}},
      {"no vertices, no rows", "", 0, "", {{}}},
      {"no row", "\n\n", 3, "w: the file holds no weight row"},
      {"a short row", "1 2 3\n4 5\n", 3,
       "w:2: the weight row of scenario 1 holds 2 weights; the graph has 3 vertices"},
      {"a row longer than the first", "1 2\n3 4 5\n", std::nullopt,
       "w:2: the weight row of scenario 1 holds 3 weights; the graph has 2 vertices"},
      {"not an integer", "1 x\n", 2,
       "w:1: expected the weight of vertex 1 in scenario 0 (an integer), found \"x\""},
      {"beyond 32 bits", "-2147483649\n", 1,
       "w:1: the weight of vertex 0 in scenario 0 is -2147483649, outside "
       "-2147483648..2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // A throw while the reader runs leaves this line for the handler below, so the rows are
      // compared only for accepted texts. An accepted text that should have failed is caught by
      // the check of the error that follows.
      EXPECT_EQ(readWeightRows(c.text, "w", c.vertexCount), c.rows);
      EXPECT_EQ(c.error, "");
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace robust_mis
