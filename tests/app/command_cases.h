#pragma once

// Tables of command lines run through the shell, with what each must give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace robust_mis::testing {

struct CommandCase {
  std::string arguments;
  int status;
  // A part of standard error ("" matches anything).
  std::string err;
  // Standard output, whole.
  std::string out = "";
};

// Runs `program` with each case's arguments and checks its status, its
// standard output and a part of its standard error.
inline void expectCommandCases(const std::string& program, const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(program + " " + c.arguments);
    const CommandResult result = runCommand(program + " " + c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

// A program of the system and the arguments it needs besides the ones a test
// varies, so that a table can run over several programs.
struct ProgramCall {
  std::string name;     // as it names itself in its messages
  std::string command;  // the path and the arguments every run takes
};

}  // namespace robust_mis::testing
