#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_cases.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;
using testing::TempDir;

const std::string kTool = ROBUST_MIS_CHECK_SOLUTION;

struct SolutionCase {
  std::string name;
  std::string content;
  int status;
  std::string out;
  std::string err = "";
};

TEST(CheckSolutionTool, GivesEachFileItsVerdict) {
  const TempDir dir;
  // The path 0 - 1 - 2 - 3, with a record joining 3 to itself, in two scenarios.
  const std::string instance =
      dir.write("path.txt", "4 4 2 e 0 1 e 1 2 e 2 3 e 3 3  5 3 8 1  2 7 4 6");
  const std::string header = "# robust-mis solution\n";
  const SolutionCase cases[] = {
      {"printed", "6\n0 2\n", 0,
       "vertices: 2\nindependent: yes\nweights: 13 6\nvalue: 6\nbinding scenarios: 1\nvalid\n"},
      {"self-joined vertex, in a solution file with comments and blank lines",
       header + "# value 6\n# weights 6 8\n# method ea\n\n3\n\n0\n", 0,
       "vertices: 2\nindependent: yes\nweights: 6 8\nvalue: 6\nbinding scenarios: 0\nvalid\n"},
      {"empty set, printed without a second line", "0\n", 0,
       "vertices: 0\nindependent: yes\nweights: 0 0\nvalue: 0\nbinding scenarios: 0 1\nvalid\n"},
      {"empty solution file", header + "# value 0\n", 0,
       "vertices: 0\nindependent: yes\nweights: 0 0\nvalue: 0\nbinding scenarios: 0 1\nvalid\n"},
      // 3 is the first vertex with a neighbour listed before it; 1 has two.
      {"adjacent pair", "4\n2 0 3 1\n", 1, "vertices: 4\ninvalid: vertices 2 and 3 are adjacent\n"},
      {"repeated vertex, CRLF lines", "# robust-mis solution\r\n# value 13\r\n0\r\n2\r\n0\r\n", 1,
       "vertices: 3\ninvalid: vertex 0 is listed twice\n"},
      {"out of range before repeated", "6\n0 0 4\n", 1,
       "vertices: 3\ninvalid: vertex 4 is outside 0..3\n"},
      {"negative vertex", header + "# value 6\n-1\n", 1,
       "vertices: 1\ninvalid: vertex -1 is outside 0..3\n"},
      {"wrong claimed value", header + "# value 13\n0\n2\n", 1,
       "vertices: 2\nindependent: yes\nweights: 13 6\nvalue: 6\nbinding scenarios: 1\n"
       "invalid: the file claims the value 13, the set's value is 6\n"},
      {"non-numeric line", header + "# value 6\n0\n2x\n", 1, "",
       "check-solution: " + dir.path() +
           "/solution.txt:4: expected a vertex (a whole number, "
           "decimal digits only), found \"2x\"\n"},
      {"two vertices on a line of a solution file", header + "# value 6\n0 2\n", 1, "",
       "solution.txt:3: expected one vertex on the line, found 2 items"},
      {"no claimed value", header + "0\n2\n", 1, "",
       "solution.txt: the file claims no value (no \"# value V\" line)"},
      {"a header with a typo read as printed output", "# robust-mis solutions\n0\n", 1, "",
       "solution.txt:1: expected the value alone on the line"},
      {"printed output with a line after the vertices", "6\n0 2\nrobust-mis: optimal\n", 1, "",
       "solution.txt:3: expected nothing after the line of vertices, found \"robust-mis:\""},
      {"empty file", "", 1, "", "solution.txt: the file is empty"},
  };
  for (const SolutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string solution = dir.write("solution.txt", c.content);
    const auto run = runCommand(kTool + " " + instance + " " + solution);
    EXPECT_EQ(run.status, c.status);
    // Every report on this instance notes its self-joining record.
    std::string expected = c.out;
    if (!expected.empty()) {
      expected.insert(expected.find('\n') + 1,
                      "note: the instance joins 1 vertex to itself (the first: 3); such a record "
                      "bars no vertex from a set\n");
    }
    EXPECT_EQ(run.out, expected);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
}

TEST(CheckSolutionTool, ReportsUnreadableInputAndBadArguments) {
  const TempDir dir;
  const std::string instance = dir.write("ok.txt", "2 1 1 e 0 1  4 5");
  const std::string solution = dir.write("solution.txt", "5\n1\n");
  testing::expectCommandCases(
      kTool,
      {
          {dir.path() + "/missing.txt " + solution, 1, "missing.txt: Ne mogu otvoriti datoteku"},
          {instance + " " + dir.path() + "/missing.txt", 1,
           "missing.txt: Ne mogu otvoriti datoteku"},
          {instance, 2, "check-solution: SOLUTION is required"},
          {instance + " " + solution + " " + solution, 2, "not expected: " + solution},
      });
}

// Both forms the program writes pass with the value the program printed.
TEST(CheckSolutionTool, AcceptsWhatTheProgramWrites) {
  const TempDir dir;
  const std::string instance = std::string(ROBUST_MIS_TEST_DATA) + "/small.txt";
  const std::string written = dir.path() + "/written.txt";
  const auto run = runCommand(std::string(ROBUST_MIS_PROGRAM) + " --seed 1 --budget 2000 " +
                              instance + " --print-solution --output " + written);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string printed = dir.write("printed.txt", run.out);
  const std::string value = run.out.substr(0, run.out.find('\n'));
  std::vector<std::string> reports;
  for (const std::string& solution : {printed, written}) {
    SCOPED_TRACE(solution);
    const auto check = runCommand(kTool + " " + instance + " " + solution);
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("\nvalue: " + value + "\n"), std::string::npos) << check.out;
    EXPECT_TRUE(check.out.ends_with("\nvalid\n")) << check.out;
    reports.push_back(check.out);
  }
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
}  // namespace robust_mis
