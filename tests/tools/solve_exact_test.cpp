/*
 * Runs the exact solver as a command and checks its two channels: the value and, on request, the
 * set go to standard output, while a one-line account of how the solve ended goes to standard
 * error. Small instances with known answers check the result; larger random ones are there to be
 * cut short by a time limit or a signal, or to compare threads and engines with each other. Node
 * counts and times differ between runs, so those lines are matched by regular expressions. The
 * remaining tests cover the LP export and the refusal of bad input and arguments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_cases.h"
#include "exact/lp_export.h"
#include "model/graph.h"
#include "model/random_instance.h"
#include "model/text_file.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;
using testing::TempDir;

const std::string kTool = ROBUST_MIS_SOLVE_EXACT;

TEST(SolveExactTool, PrintsTheValueTheSetAndHowTheSolveEnded) {
  const TempDir dir;
  // 0 - 1 - 2 - 3 with two scenarios: {0, 2} is the canonical optimum, 6.
  const std::string instance = dir.write("path.txt", "4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6");
  const auto run = runCommand(kTool + " " + instance + " --print-solution --canonical");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "6\n0 2 \n");
  // regex_match has to cover the whole of standard error, so an additional warning or a second
  // line would fail the test as well.
  EXPECT_TRUE(std::regex_match(
      run.err,
      std::regex("solve-exact: optimal, value 6, bound 6, gap 0\\.00%, [0-9]+ nodes, [0-9.]+ s\n")))
      << run.err;

  // Two threads give the same value and, run after run, the same set.
  const std::string medium =
      dir.write("medium.txt", randomInstanceText({100, 600, 4, -10, 100, 5}));
  const auto one = runCommand(kTool + " " + medium);
  const auto two = runCommand(kTool + " " + medium + " --threads 2 --print-solution");
  const auto again = runCommand(kTool + " " + medium + " --threads 2 --print-solution");
  ASSERT_EQ(two.status, 0) << two.err;
  // The first line with its newline is the value, which is all that the run without
  // --print-solution printed. The set of the threaded run is not compared with the single-threaded
  // one, as several sets can share the best value.
  EXPECT_EQ(two.out.substr(0, two.out.find('\n') + 1), one.out);
  EXPECT_EQ(again.out, two.out);

  const std::string hard = dir.write("hard.txt", randomInstanceText({150, 800, 3, 1, 100, 2}));
  // A limit of one microsecond ends the search almost at once. Running out of time is not a
  // failure: status 0 is still expected, with a value on standard output and the bound and gap
  // telling how far the proof came.
  const auto cut = runCommand(kTool + " " + hard + " --time-limit 0.000001");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_TRUE(std::regex_match(cut.out, std::regex("[0-9]+\n"))) << cut.out;
  EXPECT_TRUE(
      std::regex_match(cut.err, std::regex("solve-exact: time limit, value [0-9]+, bound [0-9]+, "
                                           "gap [0-9.]+%, [0-9]+ nodes, [0-9.]+ s\n")))
      << cut.err;
}

TEST(SolveExactTool, StopsCleanlyOnASignal) {
  const TempDir dir;
  // Its proof takes far longer than the half second before the signal.
  const std::string hard = dir.write("hard.txt", randomInstanceText({400, 4000, 5, 1, 100, 1}));
  for (const std::string signal : {"INT", "TERM"}) {
    for (const std::string threads : {"1", "2"}) {
      SCOPED_TRACE(signal + ", " + threads + " threads");
      // timeout sends the signal after 0.5 seconds. With --preserve-status it returns the solver's
      // own status instead of its usual 124, so the check for 0 below shows that the solver caught
      // the signal and ended normally.
      const auto run = runCommand("timeout --preserve-status -s " + signal + " 0.5 " + kTool + " " +
                                  hard + " --threads " + threads);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(std::regex_match(run.out, std::regex("[0-9]+\n"))) << run.out;
      // rfind with position 0 can match only at the start, so this is a test for a prefix. The
      // word "interrupted" also shows that the signal arrived before the proof was complete; a
      // finished solve would say "optimal".
      EXPECT_EQ(run.err.rfind("solve-exact: interrupted, value ", 0), 0u) << run.err;
    }
  }
}

// --exact-engine reaches the solver: each engine proves the same optimum, and
// on a graph too large for the bit matrix only the bit-set search gives up.
TEST(SolveExactTool, RunsTheEngineAsked) {
  const TempDir dir;
  const std::string medium =
      dir.write("medium.txt", randomInstanceText({100, 300, 3, -10, 100, 5}));
  // The run without --exact-engine sets the reference, so the engines are compared with the
  // default choice and, through it, with each other.
  const std::string optimum = runCommand(kTool + " " + medium).out;
  // No edges, every weight 1: the branch and reduce takes every vertex.
  const std::int32_t count = kMaxMatrixVertexCount + 1;
  std::string text = std::to_string(count) + " 0 1";
  for (std::int32_t v = 0; v < count; ++v) text += " 1";
  const std::string wide = dir.write("wide.txt", text);
  // What each engine prints for the wide graph (nothing: it fails).
  struct Case {
    std::string engine;
    std::string wideOut;
    std::string wideErr;
  };
  // The auto engine must solve the wide graph as well, so it may not insist on the bit-set search
  // there.
  const Case cases[] = {
      {"auto", std::to_string(count) + "\n", "solve-exact: optimal, value "},
      {"bitset", "", "the exact solver holds the graph as a bit matrix"},
      {"reduce", std::to_string(count) + "\n", "solve-exact: optimal, value "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    const auto onMedium = runCommand(kTool + " " + medium + " --exact-engine " + c.engine);
    ASSERT_EQ(onMedium.status, 0) << onMedium.err;
    EXPECT_EQ(onMedium.out, optimum);
    EXPECT_TRUE(std::regex_match(
        onMedium.err, std::regex("solve-exact: optimal, value [0-9]+, bound [0-9]+, gap 0\\.00%, "
                                 "[0-9]+ nodes, [0-9.]+ s\n")))
        << onMedium.err;
    const auto onWide = runCommand(kTool + " " + wide + " --exact-engine " + c.engine);
    // An empty expected output marks the engine that has to fail, so the status is derived from
    // it: 1 for bitset, 0 for the other two.
    EXPECT_EQ(onWide.status, c.wideOut.empty() ? 1 : 0) << onWide.err;
    EXPECT_EQ(onWide.out, c.wideOut);
    EXPECT_NE(onWide.err.find(c.wideErr), std::string::npos) << onWide.err;
  }
}

TEST(SolveExactTool, ExportsTheModel) {
  const TempDir dir;
  const std::string text = "3 1 1 e 0 2  4 5 6";
  const std::string instance = dir.write("tiny.txt", text);
  const auto run = runCommand(kTool + " " + instance + " --export-lp " + dir.path() + "/tiny.lp");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::ostringstream expected;
  // The expected model is written in this process by the library's own export, from the same text
  // and under the same name as the tool's input. The test thus shows that the tool passes the
  // graph on unchanged, not that the LP itself is right.
  writeRobustLp(testing::graphFromText(text, instance), expected);
  EXPECT_EQ(readTextFile(dir.path() + "/tiny.lp"), expected.str());
}

TEST(SolveExactTool, ReportsBadInputAndArguments) {
  const TempDir dir;
  // One vertex, no edges, one scenario, weight 5. The single scenario is number 0, so --scenario 3
  // is refused with the range 0..0. That needs the file to be read first and ends with 1, while
  // faults in the arguments themselves end with 2.
  const std::string instance = dir.write("ok.txt", "1 0 1 5");
  testing::expectCommandCases(
      kTool, {
                 {dir.path() + "/missing.txt", 1, "missing.txt: Ne mogu otvoriti datoteku"},
                 {instance + " --scenario 3", 1, "scenario 3 is outside 0..0"},
                 {instance + " --seed x", 2, "--seed: \"x\" is not a whole number"},
                 {instance + " --rounds -1", 2, "--rounds: \"-1\" is negative"},
                 {instance + " --threads 0", 2, "--threads: \"0\" is out of range"},
                 {instance + " --canonical --canonical", 2, "--canonical: At Most 1 required"},
                 {instance + " --exact-engine fast", 2,
                  "solve-exact: --exact-engine: \"fast\" is not an engine (auto, bitset, reduce)"},
                 {instance + " " + instance, 2, "not expected: " + instance},
                 {"--print-solution", 2, "solve-exact: INSTANCE is required"},
             });
}

// The model does not depend on the options of the solve: with --export-lp
// they are refused, not ignored.
TEST(SolveExactTool, ExportRefusesTheOptionsOfTheSolve) {
  const TempDir dir;
  const std::string instance = dir.write("ok.txt", "1 0 1 5");
  std::vector<testing::CommandCase> cases;
  for (const std::string option :
       {"--time-limit 1", "--scenario 0", "--seed 2", "--rounds 3", "--threads 2",
        "--exact-engine reduce", "--print-solution", "--canonical"}) {
    // The message names the option without its value, so the text is cut at the first space:
    // "--time-limit 1" becomes "--time-limit". For "--canonical" find returns npos and substr
    // keeps the whole word.
    cases.push_back(
        {instance + " --export-lp - " + option, 2,
         "solve-exact: " + option.substr(0, option.find(' ')) + ": not used with --export-lp\n"});
  }
  testing::expectCommandCases(kTool, cases);
}

}  // namespace
}  // namespace robust_mis
