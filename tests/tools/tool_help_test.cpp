#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace robust_mis {
namespace {

using testing::runCommand;

struct HelpCase {
  std::string tool;
  std::string name;
  std::string arguments;
  // An option the help must list.
  std::string option;
};

// "--help" wins wherever it stands, even beside a value that would be refused
// or before a missing instance: the help goes to standard output with status 0.
TEST(DataTools, HelpAnywherePrintsTheHelpAndSucceeds) {
  const HelpCase cases[] = {
      {ROBUST_MIS_GENERATE_INSTANCE, "generate-instance", "--help", "--vertices N"},
      {ROBUST_MIS_GENERATE_INSTANCE, "generate-instance", "--vertices 4 --edges x --help",
       "--max-weight B"},
      {ROBUST_MIS_BUILD_COMPANION, "build-companion", "--help", "--time-limit S"},
      {ROBUST_MIS_BUILD_COMPANION, "build-companion", "--time-limit soon --help", "INSTANCE"},
      {ROBUST_MIS_SOLVE_EXACT, "solve-exact", "--help", "--export-lp FILE"},
      {ROBUST_MIS_SOLVE_EXACT, "solve-exact", "--help --colour red", "--print-solution"},
  };
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.name + " " + c.arguments);
    const auto result = runCommand(c.tool + " " + c.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: " + c.name + " [OPTIONS]"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(c.option), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace robust_mis
