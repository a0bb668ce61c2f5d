/*
 * Builds the texts of input errors: the system's reason for a failed open, and a bounded printable
 * form of an offending item.
 */
#include "model/input_error.h"

#include <cstring>

namespace robust_mis {

FileOpenError::FileOpenError(const std::string& fileName, int errorNumber)
    : InputError(fileName, std::string(kCannotOpenFile) + " (" + std::strerror(errorNumber) + ")"),
      fileName_(fileName),
      errorNumber_(errorNumber) {}

std::string shownToken(std::string_view token) {
  constexpr std::size_t kShown = 24;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
    // Unsigned, because a negative char would index kHex out of range. A newline byte becomes
    // \x0a.
    const auto c = static_cast<unsigned char>(token[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (token.size() > kShown) shown += "...";
  return shown;
}

}  // namespace robust_mis
