#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace robust_mis {

// An input file that cannot be opened or does not hold what it must. The
// message names the file and, where there is one, the line, then says what is
// wrong: "data.txt:3: edge record 2: vertex 9 is outside 0..4".
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& fileName, const std::string& what)
      : std::runtime_error(fileName + ": " + what) {}
  InputError(const std::string& fileName, long line, const std::string& what)
      : std::runtime_error(fileName + ":" + std::to_string(line) + ": " + what) {}
};

// An offending item as a message shows it: its first 24 bytes, unprintable
// ones as \xhh, and "..." when there is more, so that a huge or binary item
// gives a short message of plain text.
std::string shownToken(std::string_view token);

// The message for a file that cannot be opened, kept as the system has always
// worded it.
inline constexpr const char* kCannotOpenFile = "Ne mogu otvoriti datoteku";

// An input file that cannot be opened or read: "x.txt: Ne mogu otvoriti
// datoteku (No such file or directory)", the system's reason for the errno
// of the failed call in parentheses. Callers that add help for a missing
// file tell it by this type and fileName().
class FileOpenError : public InputError {
 public:
  FileOpenError(const std::string& fileName, int errorNumber);
  const std::string& fileName() const { return fileName_; }
  int errorNumber() const { return errorNumber_; }

 private:
  std::string fileName_;
  int errorNumber_;
};

}  // namespace robust_mis
