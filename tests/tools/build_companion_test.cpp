/*
 * Runs the companion-building tool as a separate process and checks the files and messages it
 * produces. Random instances are written to a temporary directory, the tool is run on them, and
 * its lines are compared with brute-force optima or, where the search is cut short, checked for
 * independence and for the weight they state. Further tests cover the optional line of proven
 * scenarios, interruption by a signal, progress output and the exit statuses for bad input.
 * Several expectations depend on an instance being easy or hard enough for the time given, so
 * sizes and limits belong together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "app/command_cases.h"
#include "exact/brute_force.h"
#include "model/random_instance.h"
#include "model/text_file.h"
#include "population/standard_solutions.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::graphFromText;
using testing::runCommand;
using testing::TempDir;

// Joined into shell commands without quotes, so the path must hold no blanks.
const std::string kTool = ROBUST_MIS_BUILD_COMPANION;

TEST(BuildCompanionTool, WritesEachScenariosCanonicalOptimum) {
  // Sizes stay at 22 vertices or fewer because every scenario is also solved by brute force. The
  // last shape has no edges and weights on both sides of zero.
  const InstanceShape shapes[] = {
      {16, 20, 3, -10, 40, 1},
      {20, 80, 4, 1, 30, 2},
      {22, 150, 2, -5, 5, 3},
      {12, 0, 2, -3, 3, 4},
  };
  const TempDir dir;
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, seed " +
                 std::to_string(shape.seed));
    const std::string text = randomInstanceText(shape);
    const std::string instance = dir.write("instance.txt", text);
    // The companion has to carry this derived name: loadStandardSolutions below is given only the
    // graph, which was named after the instance path.
    const std::string companion = standardSolutionsFileName(instance);
    const auto run = runCommand(kTool + " " + instance + " --output " + companion);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Graph graph = graphFromText(text, instance);
    const Population lists = loadStandardSolutions(graph);
    // Fatal on a mismatch, since the loop below indexes `lists` by scenario.
    ASSERT_EQ(lists.size(), static_cast<std::size_t>(shape.scenarioCount));
    std::string expected;
    for (std::int32_t s = 0; s < shape.scenarioCount; ++s) {
      const auto brute = testing::bruteForce(graph, {s});
      EXPECT_EQ(lists[s], brute.canonical) << "scenario " << s;
      std::ostringstream line;
      // Each vertex is followed by a blank, the last one too. The set {0, 2} of weight 13 in
      // scenario 1 gives "1,0 2 ,13", and an empty set gives "1,,0".
      line << s << ',';
      for (const std::int32_t v : brute.canonical) line << v << ' ';
      line << ',' << brute.optimum << '\n';
      expected += line.str();
    }
    EXPECT_EQ(readTextFile(companion), expected);
    // Without --output the same text goes to standard output.
    EXPECT_EQ(runCommand(kTool + " " + instance).out, expected);
    // The canonical sets do not depend on how many threads found them.
    EXPECT_EQ(runCommand(kTool + " " + instance + " --threads 2").out, expected);
  }
}

// Checks that the first `scenarios` lines of a companion text are independent
// sets of the graph whose weight field is their weight in the line's
// scenario.
void expectValidLines(const Graph& graph, const std::string& text, std::int32_t scenarios) {
  // Parsing and checking cover the vertex lists; the loop then checks the scenario number and the
  // weight, the first and last fields of the raw line.
  const Population lists = parseStandardSolutions(text, scenarios, "out");
  EXPECT_NO_THROW(checkStandardSolutions(graph, lists, "out"));
  std::istringstream lines(text);
  std::string line;
  for (std::int32_t s = 0; s < scenarios && std::getline(lines, line); ++s) {
    SCOPED_TRACE(line);
    std::int64_t weight = 0;
    for (const std::int32_t v : lists[s]) weight += graph.scenarioWeights[s][v];
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind(std::to_string(s) + ",", 0), 0u);
    EXPECT_EQ(line.substr(line.rfind(',') + 1), std::to_string(weight));
  }
}

TEST(BuildCompanionTool, AtTheTimeLimitWritesTheBestFoundAndSaysSo) {
  const TempDir dir;
  const std::string text = randomInstanceText({150, 800, 2, 1, 100, 5});
  const std::string instance = dir.write("hard.txt", text);
  // A microsecond is far too short for a proof on 150 vertices. Running out of time is not a
  // failure: the exit status stays 0 and the shortfall is told on standard error.
  const auto run = runCommand(kTool + " " + instance + " --time-limit 0.000001");
  ASSERT_EQ(run.status, 0) << run.err;
  // One status line per scenario cut short, as the exact solvers write it.
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("(build-companion: scenario [01]: time limit, value [0-9]+, bound "
                          "[0-9]+, gap [0-9.]+%, [0-9]+ nodes, [0-9.]+ s\n){2}")))
      << run.err;
  // The lines still hold independent sets of the weight they state (the empty
  // set when the limit struck in the set-up), and nothing follows them.
  const Graph graph = graphFromText(text, instance);
  expectValidLines(graph, run.out, 2);
  // Two line ends for two scenarios: no line of proven scenarios is added when only the time limit
  // struck and --mark-proven was not given.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
}

TEST(BuildCompanionTool, MarksTheProvenListsOnRequest) {
  const TempDir dir;
  const std::string easy = dir.write("easy.txt", randomInstanceText({16, 20, 3, -10, 40, 1}));
  const std::string hard = dir.write("hard.txt", randomInstanceText({150, 800, 2, 1, 100, 5}));
  const struct {
    std::string arguments;
    std::string marks;
  } cases[] = {
      {easy + " --mark-proven", "# proven optimal: 0 1 2; not proven: none\n"},
      {hard + " --mark-proven --time-limit 0.000001", "# proven optimal: none; not proven: 0 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto marked = runCommand(kTool + " " + c.arguments);
    ASSERT_EQ(marked.status, 0) << marked.err;
    // Keeps the subtraction in the next line from wrapping around when the output is shorter than
    // the marks.
    ASSERT_GE(marked.out.size(), c.marks.size());
    EXPECT_EQ(marked.out.substr(marked.out.size() - c.marks.size()), c.marks);
  }
  // Without the option the file is the lists alone, byte for byte the same.
  const auto plain = runCommand(kTool + " " + easy);
  const auto marked = runCommand(kTool + " " + easy + " --mark-proven");
  EXPECT_EQ(marked.out, plain.out + "# proven optimal: 0 1 2; not proven: none\n");
}

TEST(BuildCompanionTool, TheProgramReadsAMarkedFileAsTheLinesAlone) {
  const TempDir dir;
  const std::string text = randomInstanceText({40, 120, 3, 1, 50, 2});
  const std::string instance = dir.write("inst.txt", text);
  const auto marked = runCommand(kTool + " " + instance + " --mark-proven");
  ASSERT_EQ(marked.status, 0) << marked.err;
  // Cuts the text at the marking line, leaving the scenario lines that a run without the option
  // would write.
  const std::string lines = marked.out.substr(0, marked.out.rfind("# proven"));
  EXPECT_EQ(parseStandardSolutions(marked.out, 3, "marked"),
            parseStandardSolutions(lines, 3, "plain"));
  const std::string program = ROBUST_MIS_PROGRAM;
  // One mode searches with a fixed seed and budget, the other solves exactly. With everything else
  // equal, a difference in output could come only from how the companion file was read.
  for (const std::string& mode :
       {std::string("--seed 4 --budget 3000 --print-solution"), std::string("--exact")}) {
    SCOPED_TRACE(mode);
    // The program is not told of this file on the command line; it lies beside inst.txt under the
    // companion name. Each write replaces the one before, so both runs see the same path with
    // different content.
    dir.write("G_standard_solutions_inst.txt", lines);
    const auto fromPlain = runCommand(program + " " + mode + " " + instance);
    dir.write("G_standard_solutions_inst.txt", marked.out);
    const auto fromMarked = runCommand(program + " " + mode + " " + instance);
    ASSERT_EQ(fromMarked.status, 0) << fromMarked.err;
    EXPECT_EQ(fromMarked.out, fromPlain.out);
  }
}

TEST(BuildCompanionTool, StopsCleanlyOnASignal) {
  const TempDir dir;
  // Each scenario's proof takes far longer than the half second before the
  // signal, so the first is interrupted and the others are not begun.
  const std::string text = randomInstanceText({400, 4000, 5, 1, 100, 1});
  const std::string instance = dir.write("hard.txt", text);
  const Graph graph = graphFromText(text, instance);
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    // With --preserve-status, timeout passes on the tool's own exit status instead of 124. A
    // status of 0 therefore shows that the tool handled the signal and ended by itself.
    const auto run = runCommand("timeout --preserve-status -s " + std::string(signal) + " 0.5 " +
                                kTool + " " + instance);
    ASSERT_EQ(run.status, 0) << run.err;
    expectValidLines(graph, run.out, 5);
    // Scenario 0's set depends on how far the search got, so the fixed text starts at the line
    // break after it. The marking line is expected here although --mark-proven was not given.
    EXPECT_NE(run.out.find("\n1,,0\n2,,0\n3,,0\n4,,0\n"
                           "# proven optimal: none; not proven: 0 1 2 3 4\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err.rfind("build-companion: scenario 0: interrupted, value ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nbuild-companion: interrupted; scenarios 1 to 4 not solved, "
                           "written as empty lists\n"),
              std::string::npos)
        << run.err;
  }
}

TEST(BuildCompanionTool, WritesProgressLinesWhenAskedFor) {
  // Standard error is a pipe here: progress lines only with --log, one a
  // second at most, named after the scenario. 2500 vertices leave the search
  // running until the limit.
  const TempDir dir;
  const std::string instance =
      dir.write("big.txt", randomInstanceText({2500, 10000, 1, 1, 100, 4}));
  // With at most one progress line a second, 1.6 seconds leaves room for one before the limit.
  const std::string run = kTool + " " + instance + " --time-limit 1.6";
  const auto quiet = runCommand(run);
  EXPECT_EQ(quiet.err.rfind("build-companion: scenario 0: time limit, ", 0), 0u) << quiet.err;
  // The only line is the closing status, so progress stays off without --log.
  EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;
  const auto logged = runCommand(run + " --log");
  EXPECT_TRUE(std::regex_search(
      logged.err, std::regex("build-companion: scenario 0: [0-9]+ nodes, best [0-9]+, bound "
                             "[0-9]+, gap [0-9.]+%, [0-9.]+ s\n")))
      << logged.err;
}

TEST(BuildCompanionTool, ReportsUnreadableInputAndBadArguments) {
  const TempDir dir;
  // The edge names vertex 7 while the header allows only 0..2. Cases that pair this file with a
  // bad argument expect status 2, not 1, which shows that arguments are judged before the instance
  // is read.
  const std::string broken = dir.write("broken.txt", "3 1 1 e 0 7 1 1 1");
  const std::string good = dir.write("good.txt", "3 1 1 e 0 2 1 1 1");
  // Each case gives the arguments, the exit status and the message text. Status 1 stands for files
  // that cannot be read or written, 2 for a faulty command line.
  testing::expectCommandCases(
      kTool,
      {
          {dir.path() + "/missing.txt", 1, "missing.txt: Ne mogu otvoriti datoteku"},
          {broken, 1, "broken.txt:1: vertex v of edge record 1 (of 1) is 7, outside 0..2"},
          {"", 2, "build-companion: INSTANCE is required"},
          {broken + " --time-limit soon", 2, "--time-limit: \"soon\" is not a number of seconds"},
          {broken + " " + broken, 2, "not expected: " + broken},
          {good + " --output " + dir.path() + "/no/such.txt", 1,
           "no/such.txt: cannot write the file"},
          {broken + " --output a --output b", 2, "--output: At Most 1 required"},
          {good + " --threads 0", 2, "--threads: \"0\" is out of range"},
      });
}

}  // namespace
}  // namespace robust_mis
