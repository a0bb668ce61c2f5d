#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace robust_mis {

// Reads white-space separated items from a text the way formatted stream
// extraction does (leading white space skipped; an integer is an optional sign
// and decimal digits, ending at the first other character; a character item
// is exactly one character), but keeps track of the line and never guesses:
// a missing or malformed item throws InputError naming the file, the line and
// what was expected.
class ItemScanner {
 public:
  ItemScanner(std::string_view text, std::string fileName)
      : text_(text), fileName_(std::move(fileName)) {}

  // The next integer. `describe()` names the item for an error message; it is
  // only called when there is an error.
  template <class Describe>
  std::int32_t readInt(Describe describe) {
    std::int32_t value = 0;
    const Status status = scanInt(value);
    if (status != Status::kOk) fail(status, describe());
    return value;
  }
  // The next non-white-space character.
  template <class Describe>
  char readChar(Describe describe) {
    skipWhiteSpace();
    if (pos_ >= text_.size()) fail(Status::kEnd, describe());
    return text_[pos_++];
  }

  // Bytes not yet consumed, and the line of the next item.
  std::size_t remaining() const { return text_.size() - pos_; }
  long line() const { return line_; }
  const std::string& fileName() const { return fileName_; }

 private:
  enum class Status { kOk, kEnd, kNotInteger, kOutOfRange };
  Status scanInt(std::int32_t& value);
  [[noreturn]] void fail(Status status, const std::string& what) const;
  void skipWhiteSpace();
  std::string tokenAt(std::size_t from) const;

  std::string_view text_;
  std::string fileName_;
  std::size_t pos_ = 0;
  long line_ = 1;
};

}  // namespace robust_mis
