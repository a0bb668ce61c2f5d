/*
 * Writes known bytes to a scratch file and compares fileSha256 with their known digests, then
 * checks that a missing file raises InputError with its path in the text.
 */
#include "app/file_digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/input_error.h"
#include "test_support.h"

namespace robust_mis {
namespace {

TEST(FileSha256, MatchesTheKnownDigests) {
  // The FIPS 180-2 examples, and a file longer than one read block.
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const std::string path = dir.path() + "/bytes";
    // The stream is a temporary that is closed at the end of this statement, so the bytes are in
    // the file before the digest is taken. Opening it truncates, which lets the rows share one
    // path.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(fileSha256(path), c.digest);
  }
}

TEST(FileSha256, AMissingFileIsAnInputErrorNamingIt) {
  try {
    fileSha256("/nonexistent/inst.txt");
    ADD_FAILURE() << "no error";
  } catch (const InputError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/inst.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace robust_mis
