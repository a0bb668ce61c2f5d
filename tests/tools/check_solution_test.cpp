/*
 * Runs the solution checker as a separate process and compares its report, messages and exit
 * status with expected text. One table feeds it solutions in the forms it accepts, namely printed
 * output, solution files with a header and bare lists, together with broken variants of each. The
 * verdict goes to standard output, while input that cannot be judged is reported on standard error
 * alone. A last test feeds the checker what the main program really writes, tying the two formats
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_cases.h"
#include "app/file_digest.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;
using testing::TempDir;

// Joined into shell commands without quotes, so the path must hold no blanks.
const std::string kTool = ROBUST_MIS_CHECK_SOLUTION;

// One run of the tool on the shared instance. An invalid set and an unreadable file both give
// status 1; they differ in whether `out` or `err` is filled.
struct SolutionCase {
  std::string name;
  std::string content;
  int status;
  // The full report without the note on self-joined vertices, which the loop inserts. Empty when
  // the tool gives no verdict.
  std::string out;
  // A part of standard error that must appear. Left empty, it demands that nothing is written
  // there.
  std::string err = "";
  std::string options = "";
  bool standardInput = false;  // SOLUTION "-", the content on standard input
};

TEST(CheckSolutionTool, GivesEachFileItsVerdict) {
  const TempDir dir;
  // The path 0 - 1 - 2 - 3, with a record joining 3 to itself, in two scenarios.
  const std::string instance =
      dir.write("path.txt", "4 4 2 e 0 1 e 1 2 e 2 3 e 3 3  5 3 8 1  2 7 4 6");
  const std::string header = "# robust-mis solution\n";
  // Computed from the file just written, so the matching and the mismatching header cases follow
  // any change to the instance text.
  const std::string sha256 = fileSha256(instance);
  // The report for {0, 2}, shared by the cases that give this set in another form or order.
  const std::string valid06 =
      "vertices: 2\nindependent: yes\nweights: 13 6\nvalue: 6\nbinding scenarios: 1\nvalid\n";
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
      {"adjacent pair", "4\n2 0 3 1\n", 1,
       "vertices: 4\ninvalid: vertices 2 and 3 are adjacent (line 2, items 1 and 3)\n"},
      {"repeated vertex, CRLF lines", "# robust-mis solution\r\n# value 13\r\n0\r\n2\r\n0\r\n", 1,
       "vertices: 3\ninvalid: vertex 0 is listed twice (lines 3 and 5)\n"},
      {"out of range before repeated", "6\n0 0 4\n", 1,
       "vertices: 3\ninvalid: vertex 4 is outside 0..3 (line 2, item 3)\n"},
      {"negative vertex", header + "# value 6\n-1\n", 1,
       "vertices: 1\ninvalid: vertex -1 is outside 0..3 (line 3)\n"},
      {"header naming this instance",
       header + "# value 6\n# instance_sha256 " + sha256 + "\n# vertex_base 0\n0\n2\n", 0, valid06},
      {"printed output on standard input", "6\n2 0\n", 0, valid06, "", "", true},
      // A bare list: one a line, blank-separated or both; blank lines skipped.
      {"bare list, one a line", "2\n\n0\n", 0, valid06, "", "--list"},
      {"bare list, blank-separated on standard input", " 0   2 \n", 0, valid06, "", "--list", true},
      {"bare list, empty", "\n", 0,
       "vertices: 0\nindependent: yes\nweights: 0 0\nvalue: 0\nbinding scenarios: 0 1\nvalid\n", "",
       "--list"},
      {"bare list, repeated vertex", "0\n2 0\n", 1,
       "vertices: 3\ninvalid: vertex 0 is listed twice (line 1; line 2, item 2)\n", "", "--list"},
      {"bare list, adjacent pair", "1\n\n0\n", 1,
       "vertices: 2\ninvalid: vertices 1 and 0 are adjacent (lines 1 and 3)\n", "", "--list"},
      {"bare list, out of range", "0 2\n4\n", 1,
       "vertices: 3\ninvalid: vertex 4 is outside 0..3 (line 2)\n", "", "--list"},
      {"bare list, an item not a number", "0\n2 x3\n", 1, "",
       "check-solution: " + dir.path() +
           "/solution.txt:2: expected a vertex as item 2 (a whole number, decimal digits only), "
           "found \"x3\"\n",
       "--list"},
      {"bare list on standard input, a value beyond 64 bits", "99999999999999999999\n", 1, "",
       "check-solution: standard input:1: expected a vertex, found \"99999999999999999999\", "
       "beyond the 64-bit range\n",
       "--list", true},
      {"bare list without --list", "0 2\n", 1, "",
       "solution.txt:1: expected the value alone on the line (a solution file starts with \"# "
       "robust-mis solution\"; a bare list of vertices needs --list)"},
      {"header naming another instance",
       // A path of the header may hold blanks.
       header + "# value 6\n# instance my other.txt \n# instance_sha256 0123abcd\n0\n2\n", 1, "",
       "check-solution: " + dir.path() +
           "/solution.txt:4: the solution is for the instance with SHA-256 0123abcd "
           "(my other.txt), but " +
           instance + " has SHA-256 " + sha256 + "\n"},
      {"header numbering from 1", header + "# value 6\n# vertex_base 1\n1\n3\n", 1, "",
       "solution.txt:3: the file numbers the vertices from 1, but " + instance +
           " numbers them from 0\n"},
      {"header line without its item", header + "# value 6\n# instance_sha256\n0\n", 1, "",
       "solution.txt:3: expected \"# instance_sha256 H\", one item after the key\n"},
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
    // Every case overwrites the same file, which is why the expected messages can all name
    // solution.txt.
    const std::string solution = dir.write("solution.txt", c.content);
    // For standard input the shell redirects the file and the tool sees only "-", so messages then
    // say "standard input" in place of a path.
    const auto run = runCommand(kTool + " " + c.options + " " + instance + " " +
                                (c.standardInput ? "- < " : "") + solution);
    EXPECT_EQ(run.status, c.status);
    // Every report on this instance notes its self-joining record.
    std::string expected = c.out;
    // Without a verdict there is no report to carry the note, so an empty expectation stays empty.
    if (!expected.empty()) {
      // The note belongs right after the first line, "vertices: N", in valid and invalid reports
      // alike.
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
  // Both files are sound: vertex 1 weighs 5 in the single scenario, matching the claimed value.
  // Each expected failure therefore comes from a missing path or a wrong number of arguments.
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
  // A single run yields both forms, printed and written to a file, so they describe the same
  // solution.
  const auto run = runCommand(std::string(ROBUST_MIS_PROGRAM) + " --seed 1 --budget 2000 " +
                              instance + " --print-solution --output " + written);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string printed = dir.write("printed.txt", run.out);
  // The first printed line is the value alone.
  const std::string value = run.out.substr(0, run.out.find('\n'));
  std::vector<std::string> reports;
  for (const std::string& solution : {printed, written}) {
    SCOPED_TRACE(solution);
    const auto check = runCommand(kTool + " " + instance + " " + solution);
    EXPECT_EQ(check.status, 0) << check.err;
    // The line breaks on both sides make the whole line match; without the closing one, a value of
    // 6 would also be found in 60.
    EXPECT_NE(check.out.find("\nvalue: " + value + "\n"), std::string::npos) << check.out;
    EXPECT_TRUE(check.out.ends_with("\nvalid\n")) << check.out;
    reports.push_back(check.out);
  }
  // The report depends on the set and not on the form it was read from, so the two must agree in
  // full, weights and binding scenarios included.
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
}  // namespace robust_mis
