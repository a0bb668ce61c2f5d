#pragma once

#include <cstddef>
#include <string>

namespace robust_mis {

// Largest input file read: far beyond any instance the search can work on
// (65536 vertices, a hundred scenarios and ten million edge records take some
// 170 MB), yet a bound on what an endless source such as /dev/zero or a
// runaway generator's pipe can make the program hold.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

// The whole content of a file, read in one pass. Throws InputError with
// "Ne mogu otvoriti datoteku" when the file cannot be opened or read (a
// directory, for instance), and when it holds more than `maxBytes` bytes.
std::string readTextFile(const std::string& fileName, std::size_t maxBytes = kMaxFileBytes);

}  // namespace robust_mis
