/*
 * Formats integers as decimal text and lays weight rows out line by line, either into a plain
 * string or through a ChunkedText that empties itself as it goes.
 */
#include "model/number_text.h"

#include <charconv>
#include <cstddef>

namespace robust_mis {

void appendNumber(std::string& text, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, result.ptr);
}

void appendWeightRows(ChunkedText& chunks, const std::vector<std::vector<std::int32_t>>& rows) {
  std::string& text = chunks.text();
  for (const auto& row : rows) {
    for (std::size_t v = 0; v < row.size(); ++v) {
      if (v > 0) text += ' ';
      appendNumber(text, row[v]);
      chunks.mayFlush();
    }
    text += '\n';
  }
}

void appendWeightRows(std::string& text, const std::vector<std::vector<std::int32_t>>& rows) {
  for (const auto& row : rows) {
    for (std::size_t v = 0; v < row.size(); ++v) {
      if (v > 0) text += ' ';
      appendNumber(text, row[v]);
    }
    text += '\n';
  }
}

}  // namespace robust_mis
