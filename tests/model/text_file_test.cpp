#include "model/text_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "model/input_error.h"
#include "test_support.h"

namespace robust_mis {
namespace {

std::string messageOf(const std::string& fileName, std::size_t maxBytes,
                      std::size_t maxStreamBytes = kMaxStreamBytes) {
  try {
    readTextFile(fileName, maxBytes, maxStreamBytes);
  } catch (const InputError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ReadTextFile, ReadsEveryByteUpToTheLimitAndNoMore) {
  testing::TempDir dir;
  // Several read blocks long, with a NUL byte and a line end of each kind.
  const std::string content = std::string(200000, 'x') + std::string("\0\r\n\n", 4) + "tail";
  const std::string file = dir.write("f.txt", content);
  EXPECT_EQ(readTextFile(file), content);
  EXPECT_EQ(readTextFile(file, content.size()), content);
  EXPECT_EQ(messageOf(file, content.size() - 1),
            file + ": the file holds more than 200007 bytes, the largest input supported");
  EXPECT_EQ(readTextFile(dir.write("empty.txt", "")), "");
}

TEST(ReadTextFile, AnEndlessSourceStopsAtTheLimit) {
  // The stream limit applies, whatever the limit of regular files.
  EXPECT_EQ(messageOf("/dev/zero", 1, 100000),
            "/dev/zero: the file holds more than 100000 bytes, the largest input supported");
  // Past a block and then some, through a pipe whose size nobody knows.
  EXPECT_EQ(messageOf("/dev/zero", 1, 3000000),
            "/dev/zero: the file holds more than 3000000 bytes, the largest input supported");
}

TEST(ReadTextFile, ARegularFileTooLargeIsRefusedBeforeItIsRead) {
  // A sparse file of 32 GiB: reading it up to the default limit would take
  // 16 GiB of memory; its size alone refuses it.
  testing::TempDir dir;
  const std::string file = dir.path() + "/huge.txt";
  std::filesystem::resize_file(dir.write("huge.txt", ""), std::uintmax_t{1} << 35);
  EXPECT_EQ(messageOf(file, kMaxFileBytes),
            file + ": the file holds more than 17179869184 bytes, the largest input supported");
}

}  // namespace
}  // namespace robust_mis
