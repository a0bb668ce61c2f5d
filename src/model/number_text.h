#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace robust_mis {

// Appends the decimal digits of `value` (a minus sign first when negative), as
// every writer of instance and graph files prints numbers.
void appendNumber(std::string& text, std::int64_t value);

// Text handed on to a stream a megabyte at a time: the writers of graph files
// build their text here, so that a large file is never held whole. What is
// left goes out when the object ends.
class ChunkedText {
 public:
  explicit ChunkedText(std::ostream& out) : out_(out) {}
  ChunkedText(const ChunkedText&) = delete;
  ChunkedText& operator=(const ChunkedText&) = delete;
  ~ChunkedText() { flush(); }

  std::string& text() { return text_; }
  // Hands the text on once it holds a megabyte; called between items.
  void mayFlush() {
    if (text_.size() >= kChunkBytes) flush();
  }
  void flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  std::ostream& out_;
  std::string text_;
};

// Appends weight rows in the instance format's layout: one row a line, the
// weights separated by single blanks (an empty row is an empty line).
void appendWeightRows(std::string& text, const std::vector<std::vector<std::int32_t>>& rows);
void appendWeightRows(ChunkedText& text, const std::vector<std::vector<std::int32_t>>& rows);

}  // namespace robust_mis
