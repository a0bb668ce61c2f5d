#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "model/graph.h"
#include "model/robust_value.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

const std::string kProgram = ROBUST_MIS_PROGRAM;
const std::string kData = ROBUST_MIS_TEST_DATA;

std::string onSmall(const std::string& options) {
  return kProgram + " --instance " + kData + "/small.txt " + options;
}

// Golden outputs: any change in the order of draws changes them.
TEST(CommandLine, GoldenRunsOnTheSmallFixture) {
  const struct {
    const char* options;
    const char* out;
  } cases[] = {
      {"--seed 1 --budget 500 --print-solution", "95\n9 10 11 4 2 5 22 13\n"},
      {"--seed 2 --budget 500 --print-solution", "105\n11 23 21 7 1 5 0 3\n"},
      {"--seed 3 --budget 500 --print-solution", "103\n9 10 11 5 0 7 16\n"},
      {"--seed 7 --print-solution", "104\n8 9 23 12 19 5 22\n"},
      {"--seed 1 --budget 500", "95\n"},
      {"--seed 5 --budget 3000 --fill --print-solution", "104\n8 9 23 5 12 22 19\n"},
  };
  for (const auto& c : cases) {
    const auto result = runCommand(onSmall(c.options));
    EXPECT_EQ(result.status, 0) << c.options << result.err;
    EXPECT_EQ(result.out, c.out) << c.options;
    EXPECT_EQ(result.err, "") << c.options;
  }
}

TEST(CommandLine, PrintedSolutionIsAnIndependentSetOfThePrintedValue) {
  const Graph graph(kData + "/small.txt");
  for (int seed = 10; seed < 14; ++seed) {
    const auto result = runCommand(onSmall("--budget 3000 --print-solution --seed " + std::to_string(seed)));
    ASSERT_EQ(result.status, 0) << result.err;
    const Solution printed = testing::readPrintedSolution(result.out);
    EXPECT_TRUE(testing::isMaximalIndependentSet(graph, printed.vertices)) << result.out;
    EXPECT_EQ(robustValue(graph, printed.vertices), printed.value) << result.out;
    EXPECT_EQ(runCommand(onSmall("--budget 3000 --print-solution --seed " + std::to_string(seed))).out,
              result.out);
  }
}

TEST(CommandLine, FillLetsASingleScenarioInstanceBeSearched) {
  testing::TempDir dir;
  const std::string instance = dir.write("one.txt", "5 4 1 e 0 1 e 1 2 e 2 3 e 3 4 4 5 6 2 8\n");
  dir.write("G_standard_solutions_one.txt", "0,0 2 4 ,18\n");
  const auto refused = runCommand(kProgram + " --seed 3 --budget 100 --instance " + instance);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("run with --fill"), std::string::npos) << refused.err;

  const auto filled =
      runCommand(kProgram + " --seed 3 --budget 100 --fill --print-solution --instance " + instance);
  EXPECT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(filled.out, "18\n4 2 0\n");
}

TEST(CommandLine, WithoutArgumentsReadsTheDefaultFilesOfTheWorkingDirectory) {
  testing::TempDir dir;
  std::filesystem::copy_file(kData + "/small.txt", dir.path() + "/v300e30000s10_1.txt");
  std::filesystem::copy_file(kData + "/G_standard_solutions_small.txt",
                             dir.path() + "/G_standard_solutions_v300e30000s10_1.txt");
  const auto result = runCommand("cd " + dir.path() + " && " + kProgram);
  EXPECT_EQ(result.status, 0) << result.err;
  std::int32_t value = -1;
  std::string rest;
  std::istringstream out(result.out);
  EXPECT_TRUE(out >> value);
  EXPECT_GT(value, 0);
  EXPECT_EQ(result.out, std::to_string(value) + "\n");
}

TEST(CommandLine, CompanionIsFoundBesideTheInstanceOrNamedExplicitly) {
  testing::TempDir dir;
  std::filesystem::copy_file(kData + "/small.txt", dir.path() + "/inst.txt");
  const std::string companion = dir.write("elsewhere.txt", "0,,\n1,,\n2,,\n");
  const auto missing = runCommand(kProgram + " --seed 1 --budget 10 --instance " + dir.path() + "/inst.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(dir.path() + "/G_standard_solutions_inst.txt: Ne mogu otvoriti datoteku"),
            std::string::npos)
      << missing.err;
  const auto named = runCommand(kProgram + " --seed 1 --budget 10 --instance " + dir.path() +
                                "/inst.txt --solutions " + companion);
  EXPECT_EQ(named.status, 0) << named.err;
}

TEST(CommandLine, ExitStatuses) {
  const struct {
    std::string command;
    int status;
    const char* err;  // a part of standard error
  } cases[] = {
      {kProgram + " --bogus", 2, "--bogus"},
      {kProgram + " --seed -1", 2, "--seed"},
      {kProgram + " --seed 4294967296", 2, "--seed"},
      {kProgram + " --budget 0", 2, "--budget"},
      {kProgram + " --time-limit -3", 2, "--time-limit"},
      {kProgram + " --time-limit inf", 2, "--time-limit: needs a positive number of seconds"},
      {kProgram + " --time-limit nan", 2, "--time-limit: needs a positive number of seconds"},
      {kProgram + " --instance " + kData + "/no-such-file.txt", 1, "no-such-file.txt: Ne mogu otvoriti datoteku"},
      {kProgram + " --instance " + kData, 1, "Ne mogu otvoriti datoteku (it is a directory)"},
  };
  for (const auto& c : cases) {
    const auto result = runCommand(c.command);
    EXPECT_EQ(result.status, c.status) << c.command;
    EXPECT_EQ(result.out, "") << c.command;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.command << ": " << result.err;
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  const auto help = runCommand(kProgram + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--print-solution"), std::string::npos);
  const auto version = runCommand(kProgram + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("robust-mis ", 0), 0u);
}

}  // namespace
}  // namespace robust_mis
