/*
 * Advances a 32-bit affine generator singly, in batches or by long jumps, and turns its 15-bit
 * draws into unbiased positions. The jumps and the batches share one compile-time table of
 * composed steps, so both land on the states that single draws would reach.
 */
#include "model/random_draw.h"

#include <array>
#include <cassert>

namespace robust_mis {

namespace {

struct AffineStep {
  std::uint32_t multiplier;
  std::uint32_t increment;
};

// Step i advances the state by 2^i draws.
constexpr std::array<AffineStep, 32> makePowerSteps() {
  std::array<AffineStep, 32> steps{};
  AffineStep step{detail::kDrawMultiplier, detail::kDrawIncrement};
  for (auto& entry : steps) {
    entry = step;
    // Applying the step twice: a(a x + c) + c.
    step = AffineStep{step.multiplier * step.multiplier,
                      step.multiplier * step.increment + step.increment};
  }
  return steps;
}

constexpr std::array<AffineStep, 32> kPowerSteps = makePowerSteps();

}  // namespace

void skipRandomDraws(std::uint32_t count) {
  std::uint32_t state = detail::randomDrawStateWord;
  // A count of 5 (binary 101) applies the 1-draw and 4-draw steps; as powers of one map they
  // commute, so the order does not matter.
  for (std::size_t bit = 0; count != 0; ++bit, count >>= 1) {
    if (count & 1u) state = state * kPowerSteps[bit].multiplier + kPowerSteps[bit].increment;
  }
  detail::randomDrawStateWord = state;
}

std::int32_t uniformPosition(std::int32_t bound) {
  assert(bound >= 1);
  const auto range = static_cast<std::uint32_t>(bound);
  if (range <= 32768u) {
    // For bound 10 the limit is 32760: draws 32760..32767 are retried, as they would favour
    // positions 0..7.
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

void BufferedDraws::refill(std::uint32_t from) {
  // Eight interleaved chains, each stepping eight draws at a time, so the
  // multiplications do not wait on one another.
  constexpr std::size_t kLanes = 8;
  std::uint32_t state = from;
  for (std::size_t i = 0; i < kLanes; ++i) {
    state = state * detail::kDrawMultiplier + detail::kDrawIncrement;
    states_[i] = state;
  }
  // Each lane holds every eighth state, so its successor lies 2^3 draws on.
  const AffineStep jump = kPowerSteps[3];  // 8 draws
  for (std::size_t i = kLanes; i < kBatch; ++i) {
    states_[i] = states_[i - kLanes] * jump.multiplier + jump.increment;
  }
  next_ = 0;
}

void UniformPositionTable::reserve(std::int32_t maxBound) {
  assert(maxBound <= 32768);
  const auto wanted = static_cast<std::size_t>(maxBound) + 1;
  if (entries_.size() >= wanted) return;
  std::size_t bound = entries_.empty() ? 1 : entries_.size();
  // Bound 0 gets a filler entry so that the index equals the bound.
  if (entries_.empty()) entries_.push_back(Entry{0, 0});
  for (; bound < wanted; ++bound) {
    const auto range = static_cast<std::uint32_t>(bound);
    // Bound 10 stores 429496730; a draw of 57 then gives quotient 5 and position 7.
    entries_.push_back(Entry{32768u - (32768u % range), (std::uint64_t{1} << 32) / range + 1});
  }
}

}  // namespace robust_mis
