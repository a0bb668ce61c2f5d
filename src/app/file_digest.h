#pragma once

#include <string>

namespace robust_mis {

// The SHA-256 digest of the named file's bytes as 64 lower-case hex digits,
// as `sha256sum` prints it. Reads the file in blocks, so its size does not
// matter. Throws InputError naming the file when it cannot be read.
std::string fileSha256(const std::string& fileName);

}  // namespace robust_mis
