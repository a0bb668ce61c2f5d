#include <gtest/gtest.h>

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

const std::string kTool = ROBUST_MIS_BUILD_COMPANION;

TEST(BuildCompanionTool, WritesEachScenariosCanonicalOptimum) {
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
    const std::string companion = standardSolutionsFileName(instance);
    const auto run = runCommand(kTool + " " + instance + " --output " + companion);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Graph graph = graphFromText(text, instance);
    const Population lists = loadStandardSolutions(graph);
    ASSERT_EQ(lists.size(), static_cast<std::size_t>(shape.scenarioCount));
    std::string expected;
    for (std::int32_t s = 0; s < shape.scenarioCount; ++s) {
      const auto brute = testing::bruteForce(graph, {s});
      EXPECT_EQ(lists[s], brute.canonical) << "scenario " << s;
      std::ostringstream line;
      line << s << ',';
      for (const std::int32_t v : brute.canonical) line << v << ' ';
      line << ',' << brute.optimum << '\n';
      expected += line.str();
    }
    EXPECT_EQ(readTextFile(companion), expected);
    EXPECT_EQ(runCommand(kTool + " " + instance).out, expected);
  }
}

TEST(BuildCompanionTool, AtTheTimeLimitWritesTheBestFoundAndSaysSo) {
  const TempDir dir;
  const std::string text = randomInstanceText({150, 800, 2, 1, 100, 5});
  const std::string instance = dir.write("hard.txt", text);
  const auto run = runCommand(kTool + " " + instance + " --time-limit 0.000001");
  ASSERT_EQ(run.status, 0) << run.err;
  // One status line per scenario cut short, as the exact solvers write it.
  EXPECT_TRUE(std::regex_match(
      run.err, std::regex("(build-companion: scenario [01]: time limit, value [0-9]+, bound "
                          "[0-9]+, gap [0-9.]+%, [0-9]+ nodes, [0-9.]+ s\n){2}")))
      << run.err;
  // The lines still hold independent sets: the reader checks them.
  const Graph graph = graphFromText(text, instance);
  const Population lists = parseStandardSolutions(run.out, 2, "out");
  EXPECT_NO_THROW(checkStandardSolutions(graph, lists, "out"));
  EXPECT_FALSE(lists[0].empty());
}

TEST(BuildCompanionTool, ReportsUnreadableInputAndBadArguments) {
  const TempDir dir;
  const std::string broken = dir.write("broken.txt", "3 1 1 e 0 7 1 1 1");
  const std::string good = dir.write("good.txt", "3 1 1 e 0 2 1 1 1");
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
      });
}

}  // namespace
}  // namespace robust_mis
