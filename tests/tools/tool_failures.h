#pragma once

// Runs a tool with arguments that must fail, and checks how.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace robust_mis::testing {

struct ToolFailure {
  std::string arguments;
  int status;
  // A part of the message on standard error.
  std::string message;
};

// Each run exits with its status, says its message and writes nothing to
// standard output.
inline void expectFailures(const std::string& tool, const std::vector<ToolFailure>& cases) {
  for (const ToolFailure& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = runCommand(tool + " " + c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace robust_mis::testing
