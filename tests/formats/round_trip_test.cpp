/*
 * Writes graphs in the supported file formats, reads them back and compares the results with the
 * original, then checks how a format is chosen and how a weights file combines with a graph file.
 * Files go through a temporary directory, because readGraph takes paths and its messages contain
 * them. Formats that cannot hold all the weights depend on a second file of weight rows, which can
 * also supply vertices that the graph file does not name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/dimacs.h"
#include "formats/edge_list.h"
#include "formats/graph_format.h"
#include "formats/graph_parts.h"
#include "formats/metis.h"
#include "formats/weight_rows.h"
#include "model/input_error.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::TempDir;

// Generated instances, among them one with isolated vertices at the end (a
// sparse graph), one with a single scenario and one without edges.
const InstanceShape kShapes[] = {
    {30, 100, 3, -5, 40, 1}, {40, 10, 1, 1, 9, 2}, {12, 66, 2, 0, 100, 3}, {5, 0, 4, 1, 3, 4}};

TEST(GraphFormatRoundTrip, EveryFormatGivesBackTheSameGraphAndWeights) {
  const TempDir dir;
  for (const InstanceShape& shape : kShapes) {
    const std::string text = randomInstanceText(shape);
    SCOPED_TRACE(text.substr(0, text.find('\n')));
    const GraphParts parts = partsOf(Graph::fromText(text, "g.txt"));
    // Written once per shape, replacing the file of the shape before, and shared by the formats
    // that need it.
    const std::string weights = dir.write("w.txt", weightRowsText(parts.scenarioWeights));

    // Each format's text read back by its reader; the weights, where the
    // format does not hold them all, from the weights file. The graph keeps
    // the number its file gives the first vertex, for the sets shown to users.
    struct Written {
      const char* file;
      std::string text;
      // True if the file carries all the weights itself. DIMACS has one weight per vertex, so that
      // holds only for a shape with a single scenario.
      bool weightsInside;
      std::int32_t vertexBase;
    } written[] = {
        {"g.graph", metisText(parts), true, 1},
        {"g.clq", dimacsText(parts, shape.scenarioCount == 1), shape.scenarioCount == 1, 1},
        {"g.dimacs", dimacsText(parts, false), false, 1},
        {"g.edges", edgeListText(parts), false, 0},
        {"g.txt", text, true, 0},
    };
    for (const Written& w : written) {
      SCOPED_TRACE(w.file);
      const std::string file = dir.write(w.file, w.text);
      // An empty path means that there is no weights file. For the edge list the rows also restore
      // the vertex count: the shape without edges names no vertex at all, and its 5 vertices come
      // from the length of the rows.
      const Graph graph = readGraph(file, graphFormatOf(file), w.weightsInside ? "" : weights);
      const GraphParts back = partsOf(graph);
      EXPECT_EQ(back.vertexCount, parts.vertexCount);
      EXPECT_EQ(back.edges, parts.edges);
      EXPECT_EQ(back.scenarioWeights, parts.scenarioWeights);
      EXPECT_EQ(graph.degree, Graph::fromText(text, "g.txt").degree);
      EXPECT_EQ(graph.vertexBase, w.vertexBase);
      // Compares the text character by character, so the generator and instanceText must agree on
      // edge order and spacing.
      EXPECT_EQ(instanceText(back.vertexCount, back.edges, back.scenarioWeights), text);
    }
  }
}

TEST(GraphFormat, IsChosenByNameOrByTheFilesExtension) {
  // Only the last extension counts, so "a.clq.txt" is an instance, and so is "clq", which has no
  // extension.
  const struct {
    const char* file;
    GraphFormat format;
  } cases[] = {
      {"a.clq", GraphFormat::kDimacs},    {"dir.x/a.col", GraphFormat::kDimacs},
      {"a.dimacs", GraphFormat::kDimacs}, {"a.graph", GraphFormat::kMetis},
      {"a.metis", GraphFormat::kMetis},   {"a.edges", GraphFormat::kEdgeList},
      {"a.el", GraphFormat::kEdgeList},   {"a.txt", GraphFormat::kInstance},
      {"clq", GraphFormat::kInstance},    {"a.clq.txt", GraphFormat::kInstance},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(graphFormatOf(c.file), c.format);
    // Each format's name must lead back to that format.
    EXPECT_EQ(graphFormatNamed(graphFormatName(c.format)), c.format);
  }
  EXPECT_FALSE(graphFormatNamed("DIMACS"));
}

TEST(GraphFormat, AWeightsFileReplacesWeightsAndIsCheckedAgainstTheGraph) {
  const TempDir dir;
  const std::string path = dir.write("p.edges", "0 1\n1 2\n");
  struct Case {
    const char* name;
    const char* weights;
    std::string error;
    std::int32_t vertexCount = 0;
  } cases[] = {
      {"rows as long as the graph", "1 2 3\n4 5 6\n", "", 3},
      {"longer rows add isolated vertices", "1 2 3 4 5\n", "", 5},
      {"shorter rows", "1 2\n",
       dir.path() + "/w.txt: the weight rows hold 2 weights, but " + path + " names vertex 2"},
      {"beyond the 32-bit limit", "2147483647 1 0\n",
       path + ": the weights are too large: their absolute values sum to 2147483648, beyond the "
              "32-bit range that sums of weights are formed in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path is rewritten for each case, which lets the expected message name w.txt in
    // advance.
    const std::string weights = dir.write("w.txt", c.weights);
    try {
      const Graph graph = readGraph(path, GraphFormat::kEdgeList, weights);
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(graph.vertexCount, c.vertexCount);
      // The file says "1 2"; asking for (2, 1) checks that the edge holds in both directions.
      EXPECT_TRUE(graph.neighbours.adjacent(2, 1));
    } catch (const InputError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
  // An edge list alone has no weights.
  try {
    readGraph(path, GraphFormat::kEdgeList, "");
    // Reached only if readGraph returns; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              path + ": the file holds no weights; give them in a weights file (--weights FILE)");
  }
  // An instance keeps its records and takes the rows of the weights file.
  const std::string instance = dir.write("i.txt", "3 2 1\ne 0 0\ne 1 2\n1 1 1\n");
  const Graph graph =
      readGraph(instance, GraphFormat::kInstance, dir.write("w.txt", "7 8 9\n0 1 2\n"));
  EXPECT_EQ(graph.scenarioCount, 2);
  // Sums over the two new rows: 7 + 0, 8 + 1 and 9 + 2. The old weights of 1 no longer count.
  EXPECT_EQ(graph.totalWeight, (std::vector<std::int32_t>{7, 9, 11}));
  // The self-loop adds 2 to the degree of vertex 0, so the record was kept.
  EXPECT_EQ(graph.degree, (std::vector<std::int32_t>{2, 1, 1}));
}

}  // namespace
}  // namespace robust_mis
