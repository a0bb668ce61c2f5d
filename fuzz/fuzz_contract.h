#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace robust_mis::fuzz {

// A broken contract ends the run with a message; libFuzzer reports the abort
// as a crash and saves the input that caused it.
[[noreturn]] inline void contractBroken(const std::string& what) {
  std::fprintf(stderr, "contract broken: %s\n", what.c_str());
  std::abort();
}

inline void require(bool holds, const std::string& what) {
  if (!holds) contractBroken(what);
}

// An error message must name the file it is about, first thing, and be one
// short line of plain text whatever the file held.
inline void requireNamesFile(const std::string& message, const std::string& fileName) {
  require(message.rfind(fileName + ":", 0) == 0 && message.size() > fileName.size() + 2,
          "the message \"" + message + "\" does not start with the file name " + fileName);
  require(message.size() <= 400, "the message is longer than 400 bytes: " + message);
  for (const char c : message) {
    require(c >= 0x20 && c < 0x7F, "the message holds a byte that is not printable: " + message);
  }
}

}  // namespace robust_mis::fuzz
