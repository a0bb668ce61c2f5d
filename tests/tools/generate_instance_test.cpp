/*
 * Runs the instance generator as a command and compares its text with what randomInstanceText
 * returns in the test process for the same parameters. That makes the library function the
 * reference: the tests check how options become a shape, a seed and a model, not whether the
 * random draws are good ones. Further tests cover edge counts derived from a density or an average
 * degree, graphs taken from a file, the grid, road and geometric families, and a table of refusals
 * with their exact messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/command_cases.h"
#include "model/random_instance.h"
#include "model/text_file.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;
using testing::TempDir;

const std::string kTool = ROBUST_MIS_GENERATE_INSTANCE;

TEST(GenerateInstanceTool, WritesTheGeneratorsTextToOutputOrFile) {
  const std::string arguments =
      " --vertices 40 --edges 300 --scenarios 3 --seed 12 --min-weight -5 --max-weight 20";
  // The same arguments run twice must give the same bytes, so nothing but the options, such as a
  // clock, may influence the draws.
  const auto first = runCommand(kTool + arguments);
  const auto second = runCommand(kTool + arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  // The shape lists vertices, edges, scenarios, smallest weight, largest weight and seed, in this
  // order. The options above follow a different order, with the seed ahead of the weights, so
  // compare by meaning when changing either.
  EXPECT_EQ(first.out, randomInstanceText({40, 300, 3, -5, 20, 12}));
  const TempDir dir;
  const std::string file = dir.path() + "/instance.txt";
  const auto written = runCommand(kTool + arguments + " --output " + file);
  ASSERT_EQ(written.status, 0) << written.err;
  // With --output the instance goes to the file alone. The file must then equal what the run
  // without the option printed.
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readTextFile(file), first.out);
  // Defaults: one scenario, weights 1..100, seed 1.
  EXPECT_EQ(runCommand(kTool + " --vertices 9 --edges 5").out,
            randomInstanceText({9, 5, 1, 1, 100, 1}));
  // Numbers are decimal, leading zeros included; a negative weight is one.
  EXPECT_EQ(runCommand(kTool + " --vertices 9 --edges 5 --seed 010 --min-weight -010").out,
            randomInstanceText({9, 5, 1, -10, 100, 10}));
}

// An average degree d over n vertices means d x n / 2 edges, as an edge adds to the degree of two
// vertices: 3 x 20 / 2 = 30 and 2.5 x 20 / 2 = 25. Density 1 takes all 20 x 19 / 2 = 190 pairs.
TEST(GenerateInstanceTool, DrawsTheEdgeCountOfADensityOrAnAverageDegree) {
  struct Case {
    const char* arguments;
    const char* header;
  } cases[] = {
      // 0.25 x 190 pairs = 47.5, rounded half away from zero.
      {"--vertices 20 --density 0.25", "20 48 1"},
      {"--vertices 20 --density 1", "20 190 1"},
      {"--vertices 20 --average-degree 3", "20 30 1"},
      {"--vertices 20 --average-degree 2.5 --scenarios 2", "20 25 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = runCommand(kTool + " " + c.arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    // The first line of the instance holds the vertex, edge and scenario counts, so it shows the
    // derived edge count without depending on which edges were drawn.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), c.header);
  }
  // The same edges as --edges with that count: the draws are the same.
  EXPECT_EQ(runCommand(kTool + " --vertices 20 --density 0.25 --seed 4").out,
            randomInstanceText({20, 48, 1, 1, 100, 4}));
}

TEST(GenerateInstanceTool, TakesTheGraphOfAFileAndDrawsItsWeights) {
  const TempDir dir;
  // An edge list numbered from 0 with a comment line. It has no header, so the 3 vertices of the
  // expected output follow from the largest number, 2.
  const std::string graph = dir.write("g.edges", "0 1\n1 2\n# a path\n");
  const auto result =
      runCommand(kTool + " --graph " + graph + " --scenarios 2 --max-weight 9 --seed 3");
  ASSERT_EQ(result.status, 0) << result.err;
  // The inner find locates the last edge and the outer one the end of its line, so the comparison
  // covers the header and both edges but leaves out the drawn weights that follow.
  EXPECT_EQ(result.out.substr(0, result.out.find("\n", result.out.find("e 1 2"))),
            "3 2 2\ne 0 1\ne 1 2");
  // The named format overrides the .edges extension, so the edge list is read as METIS and
  // refused. The prefix "generate-instance: " has 19 characters, and with 21 of the path that
  // makes the 40 compared: the message must name the tool and then the file.
  EXPECT_EQ(runCommand(kTool + " --graph " + graph + " --format metis").err.substr(0, 40),
            "generate-instance: " + graph.substr(0, 21));
}

TEST(GenerateInstanceTool, WritesTheSparseFamiliesStreamed) {
  InstanceModel grid;
  // 30 x 40 gives the 1200 vertices of the shape below. A row, a column and a diagonal link each
  // join an inner vertex to two others, on opposite sides, which makes the 6 of --neighbours 6.
  grid.grid = GridShape{30, 40, kGridRow | kGridColumn | kGridDiagonal};
  InstanceModel road;
  road.road = true;
  InstanceModel geometric;
  // The option --average-degree 6 has to lead to this same radius; a radius that differed slightly
  // could add or drop edges and change the text.
  geometric.geometricRadius = geometricRadiusForDegree(1200, 6);
  geometric.weightModel = WeightModel::kClusters;
  geometric.highMinWeight = 500;
  geometric.highMaxWeight = 600;
  const TempDir dir;
  const std::string file = dir.path() + "/sparse.txt";
  // The shapes of the grid and the geometric graph carry 0 edges, because the count follows from
  // the links or the radius in the model. The road graph does need its count in the shape.
  struct Case {
    std::string arguments;
    InstanceShape shape;
    InstanceModel model;
  } cases[] = {
      {"--family grid --rows 30 --columns 40 --neighbours 6 --scenarios 2 --seed 3",
       {1200, 0, 2, 1, 100, 3},
       grid},
      // 2.5 x 1200 / 2 = 1500 edges by default.
      {"--family road --vertices 1200 --seed 4", {1200, 1500, 1, 1, 100, 4}, road},
      {"--family geometric --vertices 1200 --average-degree 6 --model clusters --high-min 500 "
       "--high-max 600 --seed 5",
       {1200, 0, 1, 1, 100, 5},
       geometric},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The cases share one output file, so a run has to replace what the previous one left there,
    // or the comparison fails.
    const auto result = runCommand(kTool + " " + c.arguments + " --output " + file);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readTextFile(file), randomInstanceText(c.shape, c.model));
  }
  // --radius alone still means the geometric family.
  EXPECT_EQ(runCommand(kTool + " --vertices 50 --radius 0.2").out,
            runCommand(kTool + " --family geometric --vertices 50 --radius 0.2").out);
}

// The refusals expect status 2, apart from the last case: there the arguments are valid and
// writing the file fails, which gives 1. Several limits sit just past an edge: 4 vertices have 6
// pairs, so 7 edges are refused; 2147483648 is one more than a 32-bit vertex number can hold;
// 65536 x 65536 = 4294967296 must be reported in full, so the product may not wrap. For the road
// graph, average degree 4 over 10 vertices gives 4 x 10 / 2 = 20 edges, beyond 17.
TEST(GenerateInstanceTool, RejectsBadArgumentsWithAMessage) {
  testing::expectCommandCases(
      kTool,
      {
          {"--vertices 4", 2,
           "generate-instance: one of --edges, --density, --average-degree, --radius or "
           "--graph is required"},
          {"--vertices 4 --edges 7", 2,
           "generate-instance: the edge count 7 is outside 0..6 for 4 vertices\n"
           "Run with --help for more information.\n"},
          {"--vertices 4 --edges x", 2,
           "--edges: \"x\" is not a whole number (decimal digits only)"},
          {"--vertices 2147483648 --edges 0", 2,
           "--vertices: \"2147483648\" is out of range 0..2147483647"},
          {"--family hex --vertices 3", 2,
           "--family: \"hex\" is not a graph family (uniform, geometric, grid, road)"},
          {"--family grid --rows 3", 2, "--family grid needs --rows and --columns"},
          {"--family grid --rows 3 --columns 3 --vertices 9", 2,
           "--vertices: not used with --family grid"},
          {"--family grid --rows 65536 --columns 65536", 2,
           "has 4294967296 vertices, beyond 2147483647 (32-bit vertex numbers)"},
          {"--family grid --rows 3 --columns 3 --neighbours row,knight", 2,
           "--neighbours: \"knight\" is not a grid link"},
          {"--vertices 9 --edges 2 --rows 3", 2, "--rows: used only with --family grid"},
          {"--family geometric --vertices 10", 2,
           "--family geometric needs one of --radius and --average-degree"},
          {"--family geometric --vertices 10 --average-degree 20", 2,
           "the average degree 20 is outside what a geometric graph of 10 vertices reaches "
           "with a radius up to 1 (0..8.77433)"},
          {"--family road --vertices 10 --edges 12", 2, "--edges: not used with --family road"},
          {"--family road --vertices 10 --average-degree 4", 2,
           "the road graph's edge count 20 is outside 9..17 for 10 vertices"},
          {"--family road --vertices 10 --radius 0.1", 2,
           "--radius: used only with --family geometric"},
          {"--vertices 4 --edges 2 --min-weight -2147483649", 2,
           "--min-weight: \"-2147483649\" is out of range -2147483648..2147483647"},
          {"--vertices 4 --edges 2 --colour red", 2, "not expected: red --colour"},
          {"stray --vertices 4 --edges 2", 2, "not expected: stray"},
          {"--vertices 4 --edges 2 --edges 3", 2, "--edges: At Most 1 required"},
          {"--vertices 4 --edges 2 --density 0.5", 2,
           "give only one of --edges, --density, --average-degree, --radius and --graph"},
          {"--vertices 4 --density 1.5", 2, "--density: \"1.5\" is out of range 0..1"},
          {"--vertices 4 --radius x", 2,
           "--radius: \"x\" is not a decimal number (digits, at most one point)"},
          {"--vertices 4 --edges 2 --model gauss", 2, "--model: \"gauss\" is not a weight model"},
          {"--vertices 4 --edges 2 --model clusters --high-min 5", 2,
           "--model clusters needs --high-min and --high-max"},
          {"--vertices 4 --edges 2 --high-share 5", 2,
           "--high-share: used only with --model clusters"},
          {"--vertices 4 --edges 2 --deviation 101 --model deviation", 2,
           "--deviation: \"101\" is out of range 0..100"},
          {"--graph x.edges --vertices 3", 2, "--vertices: not used with --graph"},
          {"--edges 2", 2, "--vertices is required"},
          // 3000 x 10 weights of up to 100000 sum to some 1.5 x 10^9 (made);
          // twice that is beyond the reader's limit, by the amount named.
          {"--vertices 3000 --edges 0 --scenarios 10 --max-weight 200000", 2,
           "sum to 2980810799, beyond 2147483647 (2^31 - 1, the instance reader's limit "
           "on the sum of all absolute weights, so that every sum of weights fits in 32 "
           "bits) by 833327152"},
          {"--vertices 4 --edges 2 --output /nonexistent/dir/x.txt", 1,
           "generate-instance: /nonexistent/dir/x.txt: cannot write the file (No such file or "
           "directory)\n"},
      });
  // The accepted side of the limit on the sum of weights: the same counts as in the refused case
  // with half its largest weight. It guards against a check that refuses too early.
  const auto large =
      runCommand(kTool + " --vertices 3000 --edges 0 --scenarios 10 --max-weight 100000");
  EXPECT_EQ(large.status, 0) << large.err;
}

}  // namespace
}  // namespace robust_mis
