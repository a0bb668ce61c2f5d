#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace robust_mis {

// `text` as a finite decimal number in the notation of std::from_chars (no
// sign "+", no hexadecimal, the whole text); empty when it is not one, "inf"
// and "nan" included. Command-line seconds are read with it.
inline std::optional<double> finiteDecimal(std::string_view text) {
  double result = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, result);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(result)) {
    return std::nullopt;
  }
  return result;
}

}  // namespace robust_mis
