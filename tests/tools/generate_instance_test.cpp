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

const std::string kTool = ROBUST_MIS_GENERATE_INSTANCE;

TEST(GenerateInstanceTool, WritesTheGeneratorsTextToOutputOrFile) {
  const std::string arguments =
      " --vertices 40 --edges 300 --scenarios 3 --seed 12 --min-weight -5 --max-weight 20";
  const auto first = runCommand(kTool + arguments);
  const auto second = runCommand(kTool + arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out, randomInstanceText({40, 300, 3, -5, 20, 12}));
  const TempDir dir;
  const std::string file = dir.path() + "/instance.txt";
  const auto written = runCommand(kTool + arguments + " --output " + file);
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readTextFile(file), first.out);
  // Defaults: one scenario, weights 1..100, seed 1.
  EXPECT_EQ(runCommand(kTool + " --vertices 9 --edges 5").out,
            randomInstanceText({9, 5, 1, 1, 100, 1}));
  // Numbers are decimal, leading zeros included; a negative weight is one.
  EXPECT_EQ(runCommand(kTool + " --vertices 9 --edges 5 --seed 010 --min-weight -010").out,
            randomInstanceText({9, 5, 1, -10, 100, 10}));
}

TEST(GenerateInstanceTool, RejectsBadArgumentsWithAMessage) {
  testing::expectCommandCases(
      kTool, {
                 {"--vertices 4", 2,
                  "generate-instance: one of --edges, --density, --average-degree, --radius or "
                  "--graph is required"},
                 {"--vertices 4 --edges 7", 2,
                  "generate-instance: the edge count 7 is outside 0..6 for 4 vertices\n"
                  "Run with --help for more information.\n"},
                 {"--vertices 4 --edges x", 2,
                  "--edges: \"x\" is not a whole number (decimal digits only)"},
                 {"--vertices 65537 --edges 0", 2, "65537"},
                 {"--vertices 4 --edges 2 --min-weight -2147483649", 2,
                  "--min-weight: \"-2147483649\" is out of range -2147483648..2147483647"},
                 {"--vertices 4 --edges 2 --colour red", 2, "not expected: red --colour"},
                 {"stray --vertices 4 --edges 2", 2, "not expected: stray"},
                 {"--vertices 4 --edges 2 --edges 3", 2, "--edges: At Most 1 required"},
                 {"--vertices 4 --edges 2 --output /nonexistent/dir/x.txt", 1,
                  "generate-instance: /nonexistent/dir/x.txt: cannot write the file\n"},
             });
}

}  // namespace
}  // namespace robust_mis
