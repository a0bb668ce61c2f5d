// The trace file keeps every row it was given while the run still goes, so
// that a run killed midway leaves them.

#include "app/trace_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"

namespace robust_mis {
namespace {

TEST(TraceFile, EachRowIsInTheFileAsSoonAsItIsWritten) {
  const testing::TempDir dir;
  const std::string name = dir.path() + "/trace.csv";
  std::ostringstream standardOutput;
  TraceFile trace(name, "seconds,nodes,best,bound", standardOutput);
  EXPECT_EQ(testing::readFile(name), "seconds,nodes,best,bound\n");
  trace.row(0.25, 1, 2, 3);
  EXPECT_EQ(testing::readFile(name), "seconds,nodes,best,bound\n0.250000,1,2,3\n");
  trace.row(1.5, 4096, 7, -8);
  EXPECT_EQ(testing::readFile(name),
            "seconds,nodes,best,bound\n0.250000,1,2,3\n1.500000,4096,7,-8\n");
  EXPECT_EQ(standardOutput.str(), "");
}

}  // namespace
}  // namespace robust_mis
