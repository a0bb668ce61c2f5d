#pragma once

#include <cstdint>

namespace robust_mis {

// The one process-wide source of chance. Every random decision of a run takes
// its draws from here, in an order each operation documents, so that a run is
// fully determined by the seed and the input files.
//
// The generator is fixed so that a seed gives the same run on every machine and
// compiler: a 32-bit state, state = state * 214013 + 2531011 (mod 2^32) per
// draw, and the draw is bits 16..30 of the new state, a value from 0 to 32767.

inline constexpr std::int32_t kRandomDrawMax = 32767;

// Sets the state to `seed`. The program seeds once, at start.
void seedRandomDraw(std::uint32_t seed);

// The current state, for tests and for saving and restoring a stream.
std::uint32_t randomDrawState();

// One draw, from 0 to 32767 inclusive.
std::int32_t randomDraw();

// A uniform position from 0 to bound - 1 (bound >= 1), by rejection so that
// every position is equally likely:
//   - bound <= 32768: limit = 32768 - (32768 mod bound); draw d until d < limit;
//     the position is d mod bound.
//   - bound > 32768: each try takes two draws, d = (first << 15) | second, with
//     limit = 2^30 - (2^30 mod bound) and the same rejection.
// A bound of 1 still takes (and never rejects) one draw.
std::int32_t uniformPosition(std::int32_t bound);

}  // namespace robust_mis
