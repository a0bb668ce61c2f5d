// The exact solver and the early stops through the real program: a time
// limit, SIGINT and SIGTERM each end a run cleanly with the best found printed.
#include <gtest/gtest.h>

#include <sstream>

#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

// The program path and the data directory are macros set by the build, so these tests start the
// built binary as a separate process.
const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kData = ROBUST_MIS_TEST_DATA;

// The value line and, when printed, the vertices of the second line.
std::pair<std::int64_t, VertexList> readOutput(const std::string& out) {
  // Extraction skips newlines, so both lines are read as one run of numbers; when no second line
  // was printed, the vertex list stays empty.
  std::istringstream lines(out);
  std::int64_t value = 0;
  lines >> value;
  VertexList vertices;
  for (std::int32_t v; lines >> v;) vertices.push_back(v);
  return {value, vertices};
}

// A graph sparse enough that proving its optimum takes the exact solver far
// longer than the tests wait.
std::string hardInstance(const testing::TempDir& dir) {
  // The file name is fixed, so a second call with the same directory writes to the same path.
  const std::string file = dir.path() + "/hard.txt";
  const auto made =
      runCommand(std::string(ROBUST_MIS_GENERATE_INSTANCE) +
                 " --vertices 400 --edges 4000 --scenarios 5 --seed 1 --output " + file);
  // An ASSERT would not compile here, because it returns without a value from a function that must
  // return a string.
  EXPECT_EQ(made.status, 0) << made.err;
  return file;
}

TEST(ExactCommand, ProvesTheOptimumOfTheSmallFixture) {
  const auto result =
      runCommand(kProgram + " --exact --print-solution --instance " + kData + "/small.txt");
  ASSERT_EQ(result.status, 0) << result.err;
  const Graph graph(kData + "/small.txt");
  const auto [value, vertices] = readOutput(result.out);
  EXPECT_EQ(value, 106);
  EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
  // The value is worked out again from the printed vertices, so a right number beside a wrong set
  // still fails.
  EXPECT_EQ(robustValue(graph, vertices), value);
  // A search with rfind from position 0 can match only at the start, so a result of 0 means that
  // the message begins with this text.
  EXPECT_EQ(result.err.rfind("robust-mis: optimal, value 106, bound 106, gap 0.00%", 0), 0u)
      << result.err;
}

// A limit further away than the clock can hold used to fire at once and report
// a non-optimal set as the outcome of a time limit.
TEST(ExactCommand, AFarTimeLimitIsNoLimit) {
  // The second limit is a 1 followed by 300 zeros: it still fits in a double but is far beyond any
  // 64-bit count of clock ticks.
  for (const std::string& limit : {std::string("1000000000000"), "1" + std::string(300, '0')}) {
    const auto result = runCommand(kProgram + " --exact --time-limit " + limit + " --instance " +
                                   kData + "/small.txt");
    ASSERT_EQ(result.status, 0) << limit << ": " << result.err;
    EXPECT_EQ(result.out, "106\n") << limit;
    EXPECT_EQ(result.err.rfind("robust-mis: optimal, value 106", 0), 0u)
        << limit << ": " << result.err;
  }
}

TEST(ExactCommand, TimeLimitReportsTheBestFoundAndABound) {
  testing::TempDir dir;
  const std::string instance = hardInstance(dir);
  const auto result =
      runCommand(kProgram + " --exact --time-limit 0.3 --print-solution --instance " + instance);
  ASSERT_EQ(result.status, 0) << result.err;
  const Graph graph(instance);
  const auto [value, vertices] = readOutput(result.out);
  EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
  EXPECT_EQ(robustValue(graph, vertices), value);
  std::int64_t bound = 0;
  // The expected text is built from the value read on standard output, so the two streams have to
  // agree. It is an ASSERT because the parsing below relies on the word bound being there.
  ASSERT_EQ(
      result.err.rfind("robust-mis: time limit, value " + std::to_string(value) + ", bound ", 0),
      0u)
      << result.err;
  // The 6 is the length of the searched text with its blank, so the substring starts at the first
  // digit of the bound.
  std::istringstream(result.err.substr(result.err.find("bound ") + 6)) >> bound;
  // An upper bound on a maximum cannot lie below a value that some set reaches; equality is
  // allowed.
  EXPECT_GE(bound, value);
}

TEST(ExactCommand, ExportedLpNamesEveryScenarioAndEdge) {
  testing::TempDir dir;
  const auto result = runCommand(kProgram + " --instance " + kData + "/small.txt --export-lp " +
                                 dir.path() + "/small.lp");
  ASSERT_EQ(result.status, 0) << result.err;
  // An export run without a solver option prints no value line, so standard output has to stay
  // empty.
  EXPECT_EQ(result.out, "");
  const std::string lp = testing::readFile(dir.path() + "/small.lp");
  EXPECT_NE(lp.find("Maximize"), std::string::npos);
  // The blank before and the colon after make this match a row label and not a mere mention of s2
  // inside an expression.
  EXPECT_NE(lp.find(" s2: "), std::string::npos);
  EXPECT_NE(lp.find("Binaries"), std::string::npos);
  // The directories in this path do not exist, so opening the file fails. The error has to name
  // the path as it was given, with the system's reason, and the exit status has to be 1.
  const auto unwritable = runCommand(kProgram + " --instance " + kData + "/small.txt --export-lp " +
                                     dir.path() + "/no/such/dir.lp");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "robust-mis: " + dir.path() +
                "/no/such/dir.lp: cannot write the file (No such file or directory)\n");
}

TEST(StopSignals, EndTheRunWithTheBestFoundPrinted) {
  testing::TempDir dir;
  const std::string instance = hardInstance(dir);
  const struct {
    std::string options;
    const char* signal;
    // The exact solver reports a value after the word interrupted, the search says after what it
    // stopped, so each mode has its own expected start of the message.
    const char* note;
  } cases[] = {
      {"--exact", "INT", "robust-mis: interrupted, value "},
      {"--exact", "TERM", "robust-mis: interrupted, value "},
      {"--seed 3 --budget 2000000000 --solutions /dev/null", "INT",
       "robust-mis: interrupted after "},
      {"--seed 3 --budget 2000000000 --solutions /dev/null", "TERM",
       "robust-mis: interrupted after "},
  };
  const Graph graph(instance);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + " SIG" + c.signal);
    // The signal goes out after 0.5 seconds. With --preserve-status, timeout hands back the
    // program's own status instead of 124, so a 0 below shows that the program caught the signal
    // and ended normally.
    const auto result =
        runCommand("timeout --preserve-status -s " + std::string(c.signal) + " 0.5 " + kProgram +
                   " " + c.options + " --print-solution --instance " + instance);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto [value, vertices] = readOutput(result.out);
    EXPECT_TRUE(testing::isIndependentSet(graph, vertices));
    EXPECT_EQ(robustValue(graph, vertices), value);
    EXPECT_EQ(result.err.rfind(c.note, 0), 0u) << result.err;
  }
}

TEST(StopSignals, WhileLoadingEndTheRunWithStatusOneAndSaySo) {
  // The instance comes from a pipe that stalls after its header, so the
  // signal arrives while the file is being read.
  const struct {
    std::string command;
    std::string name;
  } cases[] = {
      {kProgram + " --solutions none --instance /dev/stdin", "robust-mis"},
      {kProgram + " --exact --solutions none --instance /dev/stdin", "robust-mis"},
      {std::string(ROBUST_MIS_SOLVE_EXACT) + " /dev/stdin", "solve-exact"},
      {std::string(ROBUST_MIS_BUILD_COMPANION) + " /dev/stdin", "build-companion"},
  };
  for (const auto& c : cases) {
    for (const char* signal : {"INT", "TERM"}) {
      SCOPED_TRACE(c.command + " SIG" + signal);
      // The header promises five vertices, four edges and one scenario, but no records follow. The
      // sleep keeps the write end of the pipe open for a second, so the reader blocks instead of
      // meeting the end of the file, and the signal at 0.3 seconds finds it waiting.
      const auto result =
          runCommand("(printf '5 4 1\\n'; sleep 1) | timeout --preserve-status -s " +
                     std::string(signal) + " 0.3 " + c.command);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      // The message is searched for anywhere in the error output, so other lines may stand before
      // or after it.
      EXPECT_NE(
          result.err.find(c.name + ": interrupted while reading /dev/stdin; no set was formed\n"),
          std::string::npos)
          << result.err;
    }
  }
}

TEST(StopSignals, SearchTimeLimitIsANormalEnd) {
  testing::TempDir dir;
  const std::string instance = hardInstance(dir);
  // The budget is far more than 0.2 seconds of search can use up, so it is the time limit that
  // ends the run.
  const auto result = runCommand(
      kProgram +
      " --seed 1 --budget 2000000000 --time-limit 0.2 --fill --solutions /dev/null --instance " +
      instance);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.rfind("robust-mis: time limit reached after ", 0), 0u) << result.err;
}

}  // namespace
}  // namespace robust_mis
