// The real program over malformed inputs: whatever is wrong, it exits with
// status 1, says on standard error what is wrong and where (file, line, item),
// and writes nothing to standard output; a bad command line gives status 2.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

// The macro has to be a string literal set by the build. The path goes unquoted into the command
// lines below, so a blank in it would split it into two words.
const std::string kProgram = ROBUST_MIS_PROGRAM;

// The path 0-1-2-3 with two scenarios, and a valid companion for it.
const std::string kPath = "4 3 2\ne 0 1\ne 1 2\ne 2 3\n5 3 8 1\n2 7 4 6\n";
// Each line holds an index, a vertex list in which a blank follows each vertex, and a number. The
// sets {0, 2} and {1, 3} are independent in the path, and under the weights 5 3 8 1 of scenario 0
// they sum to 5 + 8 = 13 and 3 + 1 = 4.
const std::string kPathCompanion = "0,0 2 ,13\n1,1 3 ,4\n";

// The rows are filled by position, so the order of the fields matters. The message is looked for
// as a substring, which lets a row stop before the end of a long text.
struct MalformedCase {
  const char* name;
  std::string instance;   // the content of inst.txt
  std::string companion;  // the content of G_standard_solutions_inst.txt
  std::string message;    // a part of standard error; paths are relative to the directory
};

// Rows with a bad instance come with kPathCompanion and rows with a bad companion come with kPath,
// so the fault lies in the file under test. The instance has to be judged first: the row with only
// two vertices expects a complaint about inst.txt, although its companion lists vertices 2 and 3.
TEST(Program, MalformedInputsEndWithStatusOneAndTheirPlaceNamed) {
  // The length is given because the bytes include zeros, at which a string built from the bare
  // literal would end. The literal is split after \x7f because the E that follows is a hex digit
  // and would be read as part of the escape.
  const std::string garbage(
      "\x7f"
      "ELF\x02\x01\x00\x00\xff",
      9);
  // The least sizes in the messages count 4 bytes for an edge record and 2 for a weight, less 1
  // for the last separator: 3 * 4 + 8 * 2 - 1 = 27, and 2147483647 * 2 - 1 = 4294967293. The bytes
  // that follow the header include its own line end, so "\n1\n" makes 3.
  const MalformedCase cases[] = {
      {"empty file", "", kPathCompanion,
       "inst.txt:1: expected the vertex count, found the end of the file"},
      {"truncated in the weights", "4 3 2\ne 0 1\ne 1 2\ne 2 3\n5 3 8 1\n2 7", kPathCompanion,
       "inst.txt:6: expected the weight of vertex 2 in scenario 1, found the end of the file"},
      {"truncated in the records", "4 3 2\ne 0 1\ne 1", kPathCompanion,
       "inst.txt:1: the header announces 3 edge records and 4 x 2 weights, which need at least "
       "27 bytes, but only 10 bytes follow the header"},
      {"non-numeric weight", "4 3 2\ne 0 1\ne 1 2\ne 2 3\n5 3 eight 1\n2 7 4 6\n", kPathCompanion,
       "inst.txt:5: expected the weight of vertex 2 in scenario 0 (an integer), found \"eight\""},
      {"vertex out of range", "4 3 2\ne 0 1\ne 1 2\ne 2 4\n5 3 8 1\n2 7 4 6\n", kPathCompanion,
       "inst.txt:4: vertex v of edge record 3 (of 3) is 4, outside 0..3"},
      {"negative vertex", "4 3 2\ne 0 1\ne -1 2\ne 2 3\n5 3 8 1\n2 7 4 6\n", kPathCompanion,
       "inst.txt:3: vertex u of edge record 2 (of 3) is -1, outside 0..3"},
      {"2^31-1 vertices", "2147483647 0 1\n1\n", kPathCompanion,
       "inst.txt:1: the header announces 0 edge records and 2147483647 x 1 weights, which need at "
       "least 4294967293 bytes, but only 3 bytes follow the header"},
      {"10^9 scenarios", "4 0 1000000000\n1 2 3 4\n", kPathCompanion,
       "inst.txt:1: the scenario count 1000000000 exceeds the largest supported, 65536"},
      {"10^9 scenarios of no vertex", "0 0 1000000000\n", kPathCompanion,
       "inst.txt:1: the scenario count 1000000000 exceeds the largest supported, 65536"},
      {"absurd edge count", "4 2000000000 1\ne 0 1\n1 2 3 4\n", kPathCompanion,
       "inst.txt:1: the header announces 2000000000 edge records, more than the largest"},
      {"count beyond 32 bits", "4 3 99999999999\n", kPathCompanion,
       "inst.txt:1: the scenario count \"99999999999\" is outside the 32-bit integer range"},
      {"weights beyond 32-bit sums", "2 0 2\n2000000000 0\n0 -200000000\n", kPathCompanion,
       "inst.txt: the weights are too large: their absolute values sum to 2200000000"},
      {"binary garbage", garbage, kPathCompanion,
       "inst.txt:1: expected the vertex count (an integer), found \"\\x7fELF\\x02\\x01\\x00\\x00"
       "\\xff\""},
      {"companion token without a number", kPath, "0,0 2 ,13\n1,x ,4\n",
       "G_standard_solutions_inst.txt:2: the token \"x\" holds no number"},
      {"companion with two blanks in a row", kPath, "0,0  2 ,13\n1,1 3 ,4\n",
       "G_standard_solutions_inst.txt:1: the token \"\" holds no number (two blanks in a row"},
      {"companion token beyond 32 bits", kPath, "0,99999999999 ,0\n1,,0\n",
       "G_standard_solutions_inst.txt:1: the token \"99999999999\" is outside the 32-bit"},
      {"companion vertex out of range", kPath, "0,0 9 ,0\n1,1 3 ,4\n",
       "G_standard_solutions_inst.txt:1: vertex 9 is outside 0..3 of the instance"},
      {"companion negative vertex", kPath, "0,0 2 ,13\n1,-1 ,4\n",
       "G_standard_solutions_inst.txt:2: vertex -1 is outside 0..3 of the instance"},
      {"companion duplicate vertex", kPath, "0,0 2 ,13\n1,3 0 3 ,4\n",
       "G_standard_solutions_inst.txt:2: vertex 3 is listed twice"},
      {"companion adjacent pair", kPath, "0,3 0 1 ,13\n1,1 3 ,4\n",
       "G_standard_solutions_inst.txt:1: vertices 0 and 1 are adjacent, so the list is no "
       "independent set"},
      {"one scenario: three members", "2 1 1\ne 0 1\n4 5\n", "0,1 ,5\n",
       "inst.txt: the population has 3 members, but the search needs at least 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string instance = dir.write("inst.txt", c.instance);
    // Only the instance is named on the command line. The program finds the companion by its name,
    // G_standard_solutions_ plus the instance's file name, in the same directory, so the two names
    // must stay in step.
    dir.write("G_standard_solutions_inst.txt", c.companion);
    const auto result = runCommand(kProgram + " --seed 1 --budget 50 --instance " + instance);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind("robust-mis: ", 0), 0u) << result.err;
    // The program prints the full path while the table holds bare file names, so the directory of
    // this row is put in front of them.
    const std::string expected =
        c.message.rfind("inst.txt", 0) == 0 || c.message.rfind("G_standard", 0) == 0
            ? dir.path() + "/" + c.message
            : c.message;
    EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
    // The first line end must also be the last character, so a second line of output fails here.
    // Empty output would pass this comparison, as npos equals size() - 1 wrapped round, but the
    // search above fails on it.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  }
}

TEST(Program, FilesThatCannotBeOpenedEndWithStatusOne) {
  testing::TempDir dir;
  const std::string instance = dir.write("inst.txt", kPath);
  std::filesystem::create_directory(dir.path() + "/folder");
  // This directory bears the name of the companion of folder.txt, so that instance opens normally
  // and the failure comes from its companion.
  std::filesystem::create_directory(dir.path() + "/G_standard_solutions_folder.txt");
  const std::string folderInstance = dir.write("folder.txt", kPath);
  // These messages are compared from the start of standard error, unlike those of the malformed
  // inputs. The row for the missing companion runs into a second line and stops where the
  // explanation goes on.
  const struct {
    const char* name;
    std::string options;
    std::string message;
  } cases[] = {
      {"missing instance", "--instance " + dir.path() + "/missing.txt",
       dir.path() + "/missing.txt: Ne mogu otvoriti datoteku (No such file or directory)\n"},
      {"instance is a directory", "--instance " + dir.path() + "/folder",
       dir.path() + "/folder: Ne mogu otvoriti datoteku (Is a directory)\n"},
      {"missing companion", "--instance " + instance,
       dir.path() + "/G_standard_solutions_inst.txt: Ne mogu otvoriti datoteku (No such file or "
                    "directory)\nrobust-mis: this is the companion file of "},
      {"companion is a directory", "--instance " + folderInstance,
       dir.path() + "/G_standard_solutions_folder.txt: Ne mogu otvoriti datoteku (Is a "
                    "directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = runCommand(kProgram + " --seed 1 --budget 50 " + c.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("robust-mis: " + c.message, 0), 0u) << result.err;
  }
  // A missing companion file is no dead end: the message says what it is and
  // how to go on, and --solutions none goes on without it.
  const auto missing = runCommand(kProgram + " --seed 1 --budget 50 --instance " + instance);
  // The suggested command must name this very instance and, as its output, the path where the
  // program looked for the companion, so that it can be run as printed.
  EXPECT_NE(missing.err.find("build-companion " + instance + " --output " + dir.path() +
                             "/G_standard_solutions_inst.txt"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("--solutions none"), std::string::npos);
  // The instance is the same as in the failing run, so success here shows that the companion was
  // all that was lacking.
  const auto without =
      runCommand(kProgram + " --seed 1 --budget 50 --solutions none --instance " + instance);
  EXPECT_EQ(without.status, 0) << without.err;
}

TEST(Program, BadCommandLinesEndWithStatusTwoAndNothingOnStandardOutput) {
  // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. The other rows cover a
  // word that is no number, a fraction, a surplus argument, an option without its value, an
  // unknown option and two options that exclude each other.
  const char* const cases[] = {"--budget abc",  "--budget 2147483648", "--seed 1.5",
                               "stray extra",   "--instance",          "-x",
                               "--exact --fill"};
  for (const char* options : cases) {
    SCOPED_TRACE(options);
    const auto result = runCommand(kProgram + " " + options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("robust-mis: ", 0), 0u) << result.err;
  }
}

// Inputs at the edge of what is allowed run to the end: weights whose absolute
// values sum to exactly 2^31 - 1, all of them negative, all zero, a single
// vertex, the largest seed.
TEST(Program, ExtremeButLegalInputsRunToAnIndependentSetOfThePrintedValue) {
  // In the first two rows the absolute weights sum to 1073741823 + 1073741824 = 2147483647, the
  // last sum that fits in 32 bits. The instances are written on one line, since blanks separate
  // the numbers as well as line ends do. An empty list, as in "1,,0", stands for the empty set.
  const struct {
    const char* name;
    std::string instance;
    std::string companion;
    std::string options;
  } cases[] = {
      {"absolute weights summing to 2^31-1",
       "4 3 2 e 0 1 e 1 2 e 2 3 1073741823 0 0 0 "
       "1073741824 0 0 0",
       "0,0 2 ,0\n1,,0\n", "--seed 4294967295"},
      {"negative weights at the limit", "3 0 2 -1073741823 0 0 0 0 -1073741824", "0,,0\n1,1 ,0\n",
       "--seed 0"},
      {"zero weights, complete graph", "3 3 2 e 0 1 e 0 2 e 1 2 0 0 0 0 0 0", "0,2 ,0\n", "--fill"},
      {"one vertex joined to itself", "1 1 2 e 0 0 7 -7", "0,0 ,7\n1,,0\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::string instance = dir.write("inst.txt", c.instance);
    dir.write("G_standard_solutions_inst.txt", c.companion);
    const auto result = runCommand(kProgram + " --budget 300 --print-solution --instance " +
                                   instance + " " + c.options);
    // This check is fatal because the steps below parse the printed solution, which a failed run
    // does not deliver.
    ASSERT_EQ(result.status, 0) << result.err;
    const Solution printed = testing::readPrintedSolution(result.out);
    // The test loads the instance itself and computes the value again from the printed vertices,
    // so a printed value that does not belong to the printed set is caught. Whether the set is the
    // best one is not checked.
    const Graph graph(instance);
    EXPECT_TRUE(testing::isIndependentSet(graph, printed.vertices)) << result.out;
    EXPECT_EQ(robustValue(graph, printed.vertices), printed.value) << result.out;
  }
}

}  // namespace
}  // namespace robust_mis
