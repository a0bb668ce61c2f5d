// -h, --help and --version in the program and in every data tool.

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

// One run and what its help must contain. The command is what gets started, whereas the name is
// what the usage line has to show, so the two are kept apart: the help may not print the path it
// was started by.
struct HelpCase {
  std::string command;
  std::string name;
  std::string arguments;
  // An option the help must list.
  std::string option;
};

// The help wins wherever it stands, even beside a value that would be refused,
// an option the mode does not use or a missing instance: it goes to standard
// output with status 0.
TEST(EveryProgram, HelpAnywherePrintsTheHelpAndSucceeds) {
  const std::string program = ROBUST_MIS_PROGRAM;
  const std::string generate = ROBUST_MIS_GENERATE_INSTANCE;
  const std::string companion = ROBUST_MIS_BUILD_COMPANION;
  const std::string solve = ROBUST_MIS_SOLVE_EXACT;
  const std::string check = ROBUST_MIS_CHECK_SOLUTION;
  const std::string convert = ROBUST_MIS_CONVERT_INSTANCE;
  // Most rows put the help option beside something that would fail without it: a negative seed,
  // three positional arguments, a word where a number belongs, an unknown option or format. The
  // help stands before the fault in some rows and after it in others, so parsing may not stop at
  // the first error. A new program or mode needs a plain row and one with such a fault.
  const HelpCase cases[] = {
      {program, "robust-mis", "--help", "--export-lp FILE"},
      {program, "robust-mis", "-h", "--time-limit S"},
      {program, "robust-mis", "--seed -1 --help", "[INSTANCE]"},
      {program, "robust-mis", "--exact --budget 3 -h", "--print-solution"},
      {program, "robust-mis", "a b c --help", "--fill"},
      {generate, "generate-instance", "--help", "--vertices N"},
      {generate, "generate-instance", "-h", "--output FILE"},
      {generate, "generate-instance", "--vertices 4 --edges x --help", "--max-weight B"},
      {companion, "build-companion", "--help", "--time-limit S"},
      {companion, "build-companion", "-h", "INSTANCE"},
      {companion, "build-companion", "--time-limit soon --help", "INSTANCE"},
      {solve, "solve-exact", "--help", "--export-lp FILE"},
      {solve, "solve-exact", "-h", "--canonical"},
      {solve, "solve-exact", "--help --colour red", "--print-solution"},
      {solve, "solve-exact", "--export-lp - --seed 2 -h", "--rounds N"},
      {check, "check-solution", "--help", "SOLUTION"},
      {check, "check-solution", "just-one -h", "INSTANCE"},
      {check, "check-solution", "--format dot -h", "--weights FILE"},
      {convert, "convert-instance", "--help", "--weights-output FILE"},
      {convert, "convert-instance", "in --to dot -h", "--to NAME"},
      {program, "robust-mis", "--format dot --help", "--format NAME"},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.name + " " + c.arguments);
    const auto result = runCommand(c.command + " " + c.arguments);
    EXPECT_EQ(result.status, 0);
    // The four searches look for parts of the text, so the wording and layout of the help can
    // change freely as long as the usage line, the row's option and the two common options remain.
    EXPECT_NE(result.out.find("Usage: " + c.name + " [OPTIONS]"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.option), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("-h,--help"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--version"), std::string::npos) << result.out;
    // An empty standard error shows that the fault beside the help option is not reported either,
    // not even as a warning.
    EXPECT_EQ(result.err, "");
  }
}

TEST(EveryProgram, VersionNamesTheProgram) {
  const struct {
    std::string command;
    std::string name;
  } programs[] = {
      {ROBUST_MIS_PROGRAM, "robust-mis"},
      {ROBUST_MIS_GENERATE_INSTANCE, "generate-instance"},
      {ROBUST_MIS_BUILD_COMPANION, "build-companion"},
      {ROBUST_MIS_SOLVE_EXACT, "solve-exact"},
      {ROBUST_MIS_CHECK_SOLUTION, "check-solution"},
      {ROBUST_MIS_CONVERT_INSTANCE, "convert-instance"},
  };
  for (const auto& p : programs) {
    // --version is tried alone, before another argument and after one. The values x and -1 are no
    // valid seeds, so the version has to win over a refusal from either side.
    for (const std::string arguments : {"--version", "--version --seed x", "--seed -1 --version"}) {
      SCOPED_TRACE(p.name + " " + arguments);
      const auto result = runCommand(p.command + " " + arguments);
      EXPECT_EQ(result.status, 0);
      // The whole output is compared, unlike for the help: name, one space, version and newline,
      // with nothing before or after. Scripts can therefore read the version as the second word.
      EXPECT_EQ(result.out, p.name + " " + ROBUST_MIS_VERSION + "\n");
      EXPECT_EQ(result.err, "");
    }
  }
}

}  // namespace
}  // namespace robust_mis
