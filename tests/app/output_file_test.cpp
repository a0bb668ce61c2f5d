/*
 * Drives writeOutputFile to its two destinations, the stream passed in for "-" and a file for
 * other names, and through a failure of each. A string stream takes the place of standard output,
 * so the test sees both what reached it and what did not.
 */
#include "app/output_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "test_support.h"

namespace robust_mis {
namespace {

TEST(OutputFile, DashIsStandardOutputAndAnyOtherNameAFile) {
  const testing::TempDir dir;
  std::ostringstream standardOutput;
  writeOutputFile("-", standardOutput, "to the stream\n");
  EXPECT_EQ(standardOutput.str(), "to the stream\n");

  const std::string file = dir.path() + "/out.txt";
  // The file starts out longer than the new text, so leftovers would show if the old content were
  // not cut off.
  dir.write("out.txt", "an older and longer content\n");
  // Here the content comes from a callback instead of a string, and its \r\n must arrive
  // unchanged.
  writeOutputFile(file, standardOutput, [](std::ostream& stream) { stream << "new\r\n"; });
  EXPECT_EQ(testing::readFile(file), "new\r\n");
  EXPECT_EQ(standardOutput.str(), "to the stream\n");

  // Only "-" itself is standard output: a path ending in it is a file.
  const testing::TempDir other;
  writeOutputFile(other.path() + "/-", standardOutput, "dash file");
  EXPECT_EQ(testing::readFile(other.path() + "/-"), "dash file");
}

TEST(OutputFile, AnOutputThatCannotBeWrittenIsAnErrorNamingIt) {
  const testing::TempDir dir;
  std::ostringstream standardOutput;
  const std::string missing = dir.path() + "/no/such/dir.txt";
  try {
    writeOutputFile(missing, standardOutput, "x");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              missing + ": cannot write the file (No such file or directory)");
  }
  std::ostringstream broken;
  // With badbit set beforehand every insertion fails, like a standard output that takes nothing.
  broken.setstate(std::ios::badbit);
  try {
    writeOutputFile("-", broken, "x");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write to standard output");
  }
}

}  // namespace
}  // namespace robust_mis
