#pragma once

#include <cstddef>
#include <string>

namespace robust_mis {

// Largest regular file read, checked against its size before a byte is read:
// room for graphs of 10^8 vertices and edges in the text formats (a 10^7
// vertex geometric graph with three scenarios takes some 600 MB).
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 34;

// Largest input read from a source that does not tell its size (a pipe, a
// device, standard input): a bound on what an endless source such as
// /dev/zero or a runaway generator's pipe can make the program hold.
inline constexpr std::size_t kMaxStreamBytes = std::size_t{1} << 30;

// The whole content of a file, read in one pass. Throws InputError with
// "Ne mogu otvoriti datoteku" when the file cannot be opened or read (a
// directory, for instance), and when it holds more than `maxBytes` bytes (a
// regular file) or `maxStreamBytes` (any other source).
std::string readTextFile(const std::string& fileName, std::size_t maxBytes = kMaxFileBytes,
                         std::size_t maxStreamBytes = kMaxStreamBytes);

}  // namespace robust_mis
