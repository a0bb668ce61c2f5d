#pragma once

#include <cstdint>

namespace robust_mis {

// A small pseudo-random generator written out here so that a seed gives the
// same numbers on every machine and with every standard library (the
// distributions of <random> differ between libraries). It is a separate stream
// from randomDraw: tools and the exact solver's local search use it without
// disturbing the draws of the evolutionary search.
//
// splitmix64 (Steele, Lea and Flood): per call the state grows by
// 0x9E3779B97F4A7C15 and the result is the state mixed by
//   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//   z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//   z =  z ^ (z >> 31)
// all modulo 2^64.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15u;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A uniform integer from 0 to bound - 1 (bound >= 1), by rejection: with
  // limit = 2^64 - (2^64 mod bound), draw x = next() until x < limit; the
  // result is x mod bound. A bound of 1 takes one call and gives 0.
  std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t tail = (0 - bound) % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t x = next();
      // With tail > 0, 0 - tail is the limit 2^64 - tail; with tail 0 every x is kept.
      if (tail == 0 || x < 0 - tail) return x % bound;
    }
  }

 private:
  std::uint64_t state_;
};

}  // namespace robust_mis
