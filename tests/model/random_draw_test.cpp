/*
 * Checks the seeded generator of 15-bit draws and the uniform positions made from them. All draws
 * share one state, so each test seeds it before the calls it checks. A test replays the raw draws,
 * seeds again, asks for a position and then compares the next draw, which shows exactly how many
 * draws were used.
 */
#include "model/random_draw.h"

#include <gtest/gtest.h>

#include <vector>

namespace robust_mis {
namespace {

TEST(RandomDraw, FollowsTheFixedGenerator) {
  seedRandomDraw(1);
  // From seed 1 the state becomes 214013 + 2531011 = 2745024, and its bits from 16 up give 41.
  const std::vector<std::int32_t> expected{41, 18467, 6334, 26500, 19169};
  for (const std::int32_t value : expected) EXPECT_EQ(randomDraw(), value);
  seedRandomDraw(0xFFFFFFFFu);
  std::uint32_t state = 0xFFFFFFFFu;
  // Unsigned arithmetic wraps here, giving the state 2316998 and the draw 35.
  state = state * 214013u + 2531011u;
  EXPECT_EQ(randomDraw(), static_cast<std::int32_t>((state >> 16) & 0x7FFF));
  EXPECT_EQ(randomDrawState(), state);
}

// Replays the raw draws of a seed to check what uniformPosition made of them.
std::vector<std::int32_t> rawDraws(std::uint32_t seed, int count) {
  seedRandomDraw(seed);
  std::vector<std::int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(randomDraw());
  return draws;
}

TEST(RandomDraw, UniformPositionRejectsTheUnevenTail) {
  // For bound 16385 the limit is 32768 - 16383 = 16385: about half the draws
  // are rejected, so a few seeds are enough to meet a rejection.
  int rejections = 0;
  for (std::uint32_t i = 1; i <= 20; ++i) {
    const std::uint32_t seed = i * 0x9E3779B9u;
    const auto draws = rawDraws(seed, 64);
    std::size_t used = 0;
    while (draws[used] >= 16385) ++used;
    rejections += static_cast<int>(used);
    seedRandomDraw(seed);
    // A plain remainder of all 32768 draws would give 0 to 16382 twice as often as 16383 and
    // 16384.
    EXPECT_EQ(uniformPosition(16385), draws[used] % 16385);
    EXPECT_EQ(randomDraw(), draws[used + 1]) << "consumed a draw too many or too few";
  }
  EXPECT_GT(rejections, 0);
}

TEST(RandomDraw, UniformPositionOverLargeBoundsTakesTwoDrawsATry) {
  constexpr std::int32_t bound = 40000;
  // The limit is the largest multiple of 40000 within 30 bits, 1073720000.
  constexpr std::uint32_t limit = (1u << 30) - ((1u << 30) % bound);
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const auto draws = rawDraws(seed, 64);
    std::size_t used = 0;
    std::uint32_t d = 0;
    for (;;) {
      // The first draw supplies the upper 15 bits; a rejected try still uses up both.
      d = (static_cast<std::uint32_t>(draws[used]) << 15) |
          static_cast<std::uint32_t>(draws[used + 1]);
      used += 2;
      if (d < limit) break;
    }
    seedRandomDraw(seed);
    EXPECT_EQ(uniformPosition(bound), static_cast<std::int32_t>(d % bound));
    EXPECT_EQ(randomDraw(), draws[used]);
  }
}

TEST(RandomDraw, UniformPositionOfOneStillTakesADraw) {
  const auto draws = rawDraws(7, 2);
  seedRandomDraw(7);
  EXPECT_EQ(uniformPosition(1), 0);
  // The answer can only be 0, but the draw is spent, so the second raw draw comes next.
  EXPECT_EQ(randomDraw(), draws[1]);
}

}  // namespace
}  // namespace robust_mis
