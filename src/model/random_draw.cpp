#include "model/random_draw.h"

#include <cassert>

namespace robust_mis {

namespace {
std::uint32_t state = 1;
}  // namespace

void seedRandomDraw(std::uint32_t seed) { state = seed; }

std::uint32_t randomDrawState() { return state; }

std::int32_t randomDraw() {
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}

std::int32_t uniformPosition(std::int32_t bound) {
  assert(bound >= 1);
  const auto range = static_cast<std::uint32_t>(bound);
  if (range <= 32768u) {
    const std::uint32_t limit = 32768u - (32768u % range);
    for (;;) {
      const auto d = static_cast<std::uint32_t>(randomDraw());
      if (d < limit) return static_cast<std::int32_t>(d % range);
    }
  }
  constexpr std::uint32_t kSpan = 1u << 30;
  const std::uint32_t limit = kSpan - (kSpan % range);
  for (;;) {
    const auto first = static_cast<std::uint32_t>(randomDraw());
    const auto second = static_cast<std::uint32_t>(randomDraw());
    const std::uint32_t d = (first << 15) | second;
    if (d < limit) return static_cast<std::int32_t>(d % range);
  }
}

}  // namespace robust_mis
