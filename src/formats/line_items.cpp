/*
 * Cuts text into lines and items and turns items into range-checked integers for the line-based
 * readers. LineCursor and splitItems hand out views into the caller's text, which must therefore
 * outlive them. parseWholeItem returns a fault as a value and throwItemFault turns it into an
 * InputError, so readWholeItem builds a message only on failure.
 */
#include "formats/line_items.h"

#include <charconv>

#include "model/input_error.h"

namespace robust_mis {

namespace {

bool isWhiteSpace(char c) {
  // A fixed list, unlike std::isspace, does not depend on the locale and takes negative char
  // values.
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

}  // namespace

bool LineCursor::next() {
  if (pos_ >= text_.size()) return false;
  const std::size_t end = text_.find('\n', pos_);
  const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
  content_ = text_.substr(pos_, stop - pos_);
  if (!content_.empty() && content_.back() == '\r') content_.remove_suffix(1);
  // After "a\n" the position equals the size, so no empty line follows; "a\n\nb" gives three
  // lines, the second empty.
  pos_ = end == std::string_view::npos ? text_.size() : end + 1;
  ++number_;
  return true;
}

std::vector<std::string_view> splitItems(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isWhiteSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isWhiteSpace(line[i])) ++i;
    // Trailing white space leaves start at the end of the line, where there is no item to add.
    if (i > start) items.push_back(line.substr(start, i - start));
  }
  return items;
}

bool isBlank(std::string_view line) {
  for (const char c : line) {
    if (!isWhiteSpace(c)) return false;
  }
  return true;
}

ItemFault parseWholeItem(std::string_view item, std::int64_t min, std::int64_t max,
                         std::int64_t& value) {
  // from_chars takes a minus sign but no plus sign; a plus is allowed here
  // as the instance reader allows it.
  std::string_view digits = item;
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  // from_chars would accept the "-5" left of "+-5", so a minus after a plus is refused here, as is
  // a lone "+".
  if (digits.empty() || digits.front() == '+' || (plus && digits.front() == '-')) {
    return ItemFault::kNotInteger;
  }
  const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end is tested before the range. Twenty nines overflow 64 bits, but from_chars still passes
  // over all of them, so they count as out of range; with an x after them they are not an integer.
  if (end != digits.data() + digits.size() || fault == std::errc::invalid_argument) {
    return ItemFault::kNotInteger;
  }
  if (fault == std::errc::result_out_of_range || value < min || value > max) {
    return ItemFault::kOutOfRange;
  }
  return ItemFault::kNone;
}

void throwItemFault(ItemFault fault, std::string_view item, std::int64_t min, std::int64_t max,
                    const std::string& what, const std::string& fileName, long line) {
  if (fault == ItemFault::kNotInteger) {
    throw InputError(fileName, line,
                     "expected " + what + " (an integer), found \"" + shownToken(item) + "\"");
  }
  throw InputError(fileName, line,
                   what + " is " + shownToken(item) + ", outside " + std::to_string(min) + ".." +
                       std::to_string(max));
}

}  // namespace robust_mis
