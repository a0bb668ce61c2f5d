/*
 * Runs the converter and the programs that load graphs as real commands, and checks how they
 * handle the instance, DIMACS, METIS and edge-list formats. Each test writes its input into a
 * TempDir, joins tool, paths and options into one string for runCommand, and then compares status,
 * out and err with answers known beforehand or with the text it started from. Several scenarios do
 * not fit into DIMACS or an edge list, so there a weights file travels beside the graph in both
 * directions. The expected status is 2 for refused arguments and 1 for a graph that cannot be read
 * or written as asked.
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

const std::string kTool = ROBUST_MIS_CONVERT_INSTANCE;
const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kSolveExact = ROBUST_MIS_SOLVE_EXACT;

//        0            The Petersen graph, vertex v weighing v + 1 (the file
//      / | \          numbers vertices from 1, so vertex i weighs i): its
//     4  5  1         heaviest independent set is {2, 5, 8, 9} of the
//     |\/ \/|         file, 24 in all (a brute force over the 2^10 sets).
//     | 9  6|
//     3-8--7-2
const char* const kPetersen =
    "c Petersen graph, vertex i weighs i\n"
    "p edge 10 15\n"
    "e 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 1\ne 1 6\ne 2 7\ne 3 8\ne 4 9\ne 5 10\n"
    "e 6 8\ne 8 10\ne 10 7\ne 7 9\ne 9 6\n"
    "n 1 1\nn 2 2\nn 3 3\nn 4 4\nn 5 5\nn 6 6\nn 7 7\nn 8 8\nn 9 9\nn 10 10\n";

// The same text is stored under two names. The .clq file is given without --format, so its
// extension has to be enough; the .data file is given with --format dimacs, which has to work
// without help from the name.
TEST(GraphFormatCommand, ADimacsGraphGivesItsKnownOptimumThroughExact) {
  const TempDir dir;
  const std::string clq = dir.write("petersen.clq", kPetersen);
  const std::string named = dir.write("petersen.data", kPetersen);
  for (const std::string& command :
       {kProgram + " --exact --print-solution " + clq,
        kProgram + " --exact --print-solution --format dimacs --instance " + named,
        kSolveExact + " " + named + " --format dimacs --print-solution"}) {
    SCOPED_TRACE(command);
    const auto result = runCommand(command);
    EXPECT_EQ(result.status, 0) << result.err;
    // The text up to the first space covers the value line and the first vertex: for "24\n2 5 8 9"
    // that is "24\n2". This ties the value to the first line and the set to the second, which the
    // search below alone would not do.
    EXPECT_EQ(result.out.substr(0, result.out.find(' ')), "24\n2");
    // In the file's numbering, from 1.
    EXPECT_NE(result.out.find("2 5 8 9"), std::string::npos) << result.out;
  }
  // Two scenarios from a weights file, the second reversing the first.
  const std::string weights = dir.write("w.txt", "1 2 3 4 5 6 7 8 9 10\n10 9 8 7 6 5 4 3 2 1\n");
  // The weights file takes the place of the n lines in the graph. Vertex i weighs i in one
  // scenario and 11 - i in the other, so k vertices sum to 11k over both. An independent set here
  // has at most 4 vertices, 44 in all, so the smaller of its two sums cannot pass 22.
  const auto both = runCommand(kProgram + " --exact " + clq + " --weights " + weights);
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, "22\n");  // by brute force over the 2^10 sets
}

// A round trip: instance to format, format back to instance, then a comparison of the whole text.
// Vertex numbers, edge order and weights must all survive, also through the formats that count
// vertices from 1.
TEST(ConvertInstanceTool, WritesEveryFormatAndReadsItBackUnchanged) {
  const TempDir dir;
  const std::string text = randomInstanceText({25, 60, 3, 1, 50, 5});
  const std::string instance = dir.write("g.txt", text);
  const std::string back = dir.path() + "/back.txt";
  for (const std::string format : {"metis", "dimacs", "edge-list", "instance"}) {
    SCOPED_TRACE(format);
    const std::string out = dir.path() + "/out." + format;
    const std::string weights = dir.path() + "/w.txt";
    // The instance has 3 scenarios. DIMACS has room for one and an edge list for none, so these
    // two need --weights-output when written and the same file as --weights when read; METIS and
    // the instance format carry the weights themselves.
    const bool separate = format == "dimacs" || format == "edge-list";
    const auto written = runCommand(kTool + " " + instance + " " + out + " --to " + format +
                                    (separate ? " --weights-output " + weights : ""));
    ASSERT_EQ(written.status, 0) << written.err;
    // The format is named because the extension here is the format's own name, such as
    // out.edge-list. The target back.txt has no --to, and the comparison expects it in the
    // instance format.
    const auto read = runCommand(kTool + " " + out + " " + back + " --format " + format +
                                 (separate ? " --weights " + weights : ""));
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(readTextFile(back), text);
  }
  // METIS by the extension, to standard output.
  const auto metis = runCommand(kTool + " " + instance + " - --to metis");
  // The METIS header: 25 vertices, 60 edges, the format code 10, which announces vertex weights
  // without edge weights, and 3 weights per vertex, one for each scenario.
  EXPECT_EQ(metis.out.substr(0, metis.out.find('\n')), "25 60 10 3");
}

TEST(ConvertInstanceTool, RefusesWhatTheTargetCannotHoldWithAMessage) {
  const TempDir dir;
  const std::string three = dir.write("three.txt", randomInstanceText({6, 4, 3, 1, 9, 1}));
  // Three edge records hold one distinct edge: 0 0 joins a vertex to itself, and 1 0 repeats 0 1.
  // The converter is expected to succeed with a note that gives both counts, 3 and 1.
  const std::string loops = dir.write("loops.txt", "3 3 1\ne 0 0\ne 0 1\ne 1 0\n1 2 3\n");
  // A graph without weights. It cannot become an instance, which needs them, but METIS accepts it,
  // so the same input appears below once with status 1 and once with status 0.
  const std::string bare = dir.write("bare.edges", "0 1\n");
  testing::expectCommandCases(
      kTool,
      {
          {three + " x.clq", 1,
           "convert-instance: " + three +
               ": DIMACS holds one scenario's weights, the graph has 3; name a --weights-output "
               "file for them, or convert to METIS\n"},
          {three + " x.edges", 1, "an edge list holds no weights, the graph has 3 scenarios"},
          {bare + " x.txt", 1, "the graph holds no weights, which the instance format needs"},
          {bare + " " + dir.path() + "/bare.graph", 0, ""},
          {loops + " -", 0,
           "convert-instance: note: " + loops +
               " holds 3 edge records, written as 1 distinct edges (records joining a vertex to "
               "itself, 1 vertices here, bar nothing; repeats are kept once)\n",
           "3 1 1\ne 0 1\n1 2 3\n"},
          {three + " x --to dot", 2, "--to: \"dot\" is not a graph format"},
          {three + " x --format dot", 2, "--format: \"dot\" is not a graph format"},
          {three, 2, "OUT is required"},
      });
}

TEST(GraphFormatCommand, EveryProgramTakesTheFormatAndNamesTheFileOfAFault) {
  const TempDir dir;
  // The fault is on the second line: the header declares 3 vertices and the edge names vertex 4.
  // The expected message therefore starts with the path and ":2:".
  const std::string bad = dir.write("bad.clq", "p edge 3 1\ne 1 4\n");
  const std::string data = ROBUST_MIS_DATA_DIR;
  for (const std::string& program :
       {kProgram + " --solutions none", kSolveExact, std::string(ROBUST_MIS_BUILD_COMPANION)}) {
    SCOPED_TRACE(program);
    const auto refused = runCommand(program + " " + bad);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(bad + ":2: vertex v is 4, outside 1..3"), std::string::npos)
        << refused.err;
    // The file is still the faulty one, yet status 2 and the message about the name are expected:
    // a wrong --format has to be reported as a bad argument, ahead of anything in the file.
    const auto unknown = runCommand(program + " " + bad + " --format dot");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("\"dot\" is not a graph format (instance, dimacs, metis, "
                               "edge-list)"),
              std::string::npos)
        << unknown.err;
  }
  const std::string solution = dir.write("s.txt", "24\n2 5 8 9\n");
  // The solution file lists vertices as the DIMACS file numbers them, from 1. Read from 0, the
  // same numbers would mean other vertices and the value would not come to 24.
  const auto checked = runCommand(std::string(ROBUST_MIS_CHECK_SOLUTION) + " " +
                                  dir.write("p.dimacs", kPetersen) + " " + solution);
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("value: 24\n"), std::string::npos);
}

}  // namespace
}  // namespace robust_mis
