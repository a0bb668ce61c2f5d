#pragma once

#include <cstdint>

namespace robust_mis {

// floor(a / d) for d > 0, where C++ division rounds towards zero: an upper
// bound on an integer value from a bound on d times it stays valid for
// negative sums too.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  std::int64_t q = a / d;
  if (a % d != 0 && a < 0) --q;
  return q;
}

}  // namespace robust_mis
