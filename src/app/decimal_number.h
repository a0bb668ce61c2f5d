#pragma once

// The one grammar of the numbers on every command line of the program and
// the tools: plain decimal, nothing else. A whole number is an optional '-'
// and one or more digits ("010" is ten); seconds are digits with at most one
// decimal point ("2", "0.5", ".5", "5."). No '+', no blanks, no hexadecimal,
// no exponent, no "inf" or "nan": a value is read in one way only, the same in
// every program, whatever the C library would also accept.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace robust_mis {

// Why a command-line number was refused.
enum class NumberFault {
  kNone,
  kMalformed,   // not in the grammar above
  kNegative,    // a '-' where no negative value is allowed
  kOutOfRange,  // well formed, but outside the allowed range
};

template <class Number>
struct NumberReading {
  Number value{};
  NumberFault fault = NumberFault::kNone;
};

// `text` as a whole number in min..max (min <= max). A '-' before a non-zero
// number gives kNegative when min is 0 or more, and kOutOfRange otherwise when
// the number is below min; "-0" is zero.
template <class Integer>
NumberReading<Integer> readWholeNumber(std::string_view text, Integer min, Integer max) {
  static_assert(std::is_integral_v<Integer> && sizeof(Integer) <= sizeof(std::uint64_t));
  const bool minus = !text.empty() && text.front() == '-';
  const std::string_view digits = minus ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return {{}, NumberFault::kMalformed};
  }
  std::uint64_t magnitude = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const bool huge = parsed.ec == std::errc::result_out_of_range;
  if (minus && (huge || magnitude != 0)) {
    if constexpr (std::is_signed_v<Integer>) {
      if (min < 0) {
        // The magnitude of min, computed without overflowing -min.
        const std::uint64_t lowest = static_cast<std::uint64_t>(-(min + 1)) + 1;
        if (huge || magnitude > lowest) return {{}, NumberFault::kOutOfRange};
        const Integer value = static_cast<Integer>(-static_cast<Integer>(magnitude - 1) - 1);
        if (value > max) return {{}, NumberFault::kOutOfRange};
        return {value, NumberFault::kNone};
      }
    }
    return {{}, NumberFault::kNegative};
  }
  if (huge) return {{}, NumberFault::kOutOfRange};
  if constexpr (std::is_signed_v<Integer>) {
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        static_cast<std::int64_t>(magnitude) < min || static_cast<std::int64_t>(magnitude) > max) {
      return {{}, NumberFault::kOutOfRange};
    }
  } else if (magnitude < min || magnitude > max) {
    return {{}, NumberFault::kOutOfRange};
  }
  return {static_cast<Integer>(magnitude), NumberFault::kNone};
}

// `text` as a number of seconds, 0 or more. A number too large for a double
// reads as the largest double and one too small as the smallest positive one,
// so that no written limit turns into "none" or into a negative time.
inline NumberReading<double> readSeconds(std::string_view text) {
  const bool minus = !text.empty() && text.front() == '-';
  const std::string_view number = minus ? text.substr(1) : text;
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  constexpr std::string_view kDigits = "0123456789";
  if (whole.size() + fraction.size() == 0 ||
      whole.find_first_not_of(kDigits) != std::string_view::npos ||
      fraction.find_first_not_of(kDigits) != std::string_view::npos) {
    return {0, NumberFault::kMalformed};
  }
  double value = 0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::fixed);
  if (parsed.ec == std::errc::result_out_of_range) {
    const bool large = whole.find_first_not_of('0') != std::string_view::npos;
    value = large ? std::numeric_limits<double>::max() : std::numeric_limits<double>::denorm_min();
  }
  if (minus && value != 0) return {0, NumberFault::kNegative};
  return {value, NumberFault::kNone};
}

}  // namespace robust_mis
