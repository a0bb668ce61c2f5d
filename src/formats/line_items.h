#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace robust_mis {

// The lines of a text, one at a time, for the line-structured graph formats:
// a line ends at LF, a CR before it is dropped, and the text after the last
// LF is one more line when it is not empty.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // Moves to the next line; false at the end of the text.
  bool next();
  // The current line without its end, and its number (from 1).
  std::string_view content() const { return content_; }
  long number() const { return number_; }
  // Bytes after the current line.
  std::size_t remaining() const { return text_.size() - pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view content_;
  long number_ = 0;
};

// The white-space separated items of one line.
std::vector<std::string_view> splitItems(std::string_view line);

// True for a line of white space alone.
bool isBlank(std::string_view line);

enum class ItemFault { kNone, kNotInteger, kOutOfRange };

// Reads the whole item as a decimal integer (an optional sign, then digits
// and nothing else) in min..max into `value`.
ItemFault parseWholeItem(std::string_view item, std::int64_t min, std::int64_t max,
                         std::int64_t& value);

// Throws InputError naming the file and line:
//   expected <what> (an integer), found "x"
//   <what> is 70000, outside 1..65536
[[noreturn]] void throwItemFault(ItemFault fault, std::string_view item, std::int64_t min,
                                 std::int64_t max, const std::string& what,
                                 const std::string& fileName, long line);

// The whole item as an integer in min..max, or the error of throwItemFault.
// `what` names the item: a string, or a function giving one, called only on
// an error.
template <class What>
std::int64_t readWholeItem(std::string_view item, std::int64_t min, std::int64_t max,
                           const What& what, const std::string& fileName, long line) {
  std::int64_t value = 0;
  const ItemFault fault = parseWholeItem(item, min, max, value);
  if (fault != ItemFault::kNone) {
    if constexpr (std::is_invocable_v<What>) {
      throwItemFault(fault, item, min, max, what(), fileName, line);
    } else {
      throwItemFault(fault, item, min, max, std::string(what), fileName, line);
    }
  }
  return value;
}

}  // namespace robust_mis
