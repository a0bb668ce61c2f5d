/*
 * Reads white-space separated integers from a text and turns a failed read into an InputError with
 * file name and line. scanInt moves the position past an item only on success, so fail, called
 * before any further scan, can still quote the item.
 */
#include "model/item_scanner.h"

#include <limits>

#include "model/input_error.h"

namespace robust_mis {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ItemScanner::skipWhiteSpace() {
  while (pos_ < text_.size() && isWhiteSpace(text_[pos_])) {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
}

// The offending item as the user would see it: up to the next white space,
// shortened, with unprintable bytes shown in hex.
std::string ItemScanner::tokenAt(std::size_t from) const {
  std::size_t end = from;
  while (end < text_.size() && !isWhiteSpace(text_[end])) ++end;
  return shownToken(text_.substr(from, end - from));
}

// On failure `value` is untouched. Reading stops at the first non-digit without requiring white
// space: "12abc" yields 12, and the next call reports "abc" as not an integer.
ItemScanner::Status ItemScanner::scanInt(std::int32_t& value) {
  skipWhiteSpace();
  if (pos_ >= text_.size()) return Status::kEnd;
  std::size_t i = pos_;
  bool negative = false;
  if (text_[i] == '+' || text_[i] == '-') {
    negative = text_[i] == '-';
    ++i;
  }
  if (i >= text_.size() || !isDigit(text_[i])) return Status::kNotInteger;
  // Accumulate the magnitude in 64 bits; anything past 2^31 is out of range.
  std::int64_t magnitude = 0;
  for (; i < text_.size() && isDigit(text_[i]); ++i) {
    magnitude = magnitude * 10 + (text_[i] - '0');
    // Testing after each digit keeps the 64-bit value from overflowing on long digit runs. 2^31
    // itself must pass here, since -2147483648 is valid; the signed check below refuses
    // +2147483648.
    if (magnitude > (std::int64_t{1} << 31)) return Status::kOutOfRange;
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<std::int32_t>::max() ||
      signedValue < std::numeric_limits<std::int32_t>::min()) {
    return Status::kOutOfRange;
  }
  pos_ = i;
  value = static_cast<std::int32_t>(signedValue);
  return Status::kOk;
}

void ItemScanner::fail(Status status, const std::string& what) const {
  switch (status) {
    case Status::kEnd:
      throw InputError(fileName_, line_, "expected " + what + ", found the end of the file");
    case Status::kNotInteger:
      throw InputError(fileName_, line_,
                       "expected " + what + " (an integer), found \"" + tokenAt(pos_) + "\"");
    case Status::kOutOfRange:
    case Status::kOk:
      break;
  }
  throw InputError(fileName_, line_,
                   what + " \"" + tokenAt(pos_) + "\" is outside the 32-bit integer range");
}

}  // namespace robust_mis
