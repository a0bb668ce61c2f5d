#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace robust_mis {

// The one source of chance of a run. Every random decision of a run takes its
// draws from here, in an order each operation documents, so that a run is
// fully determined by the seed and the input files. Each thread has a source
// of its own, so that runs on several threads of one process (the Python
// module's) neither share nor disturb one another's draws; a run draws only
// on the thread that started it.
//
// The generator is fixed so that a seed gives the same run on every machine and
// compiler: a 32-bit state, state = state * 214013 + 2531011 (mod 2^32) per
// draw, and the draw is bits 16..30 of the new state, a value from 0 to 32767.

inline constexpr std::int32_t kRandomDrawMax = 32767;

namespace detail {
inline constexpr std::uint32_t kDrawMultiplier = 214013u;
inline constexpr std::uint32_t kDrawIncrement = 2531011u;
inline thread_local std::uint32_t randomDrawStateWord = 1;
}  // namespace detail

// Sets the calling thread's state to `seed`. The program seeds once, at start.
inline void seedRandomDraw(std::uint32_t seed) { detail::randomDrawStateWord = seed; }

// The current state, for tests and for saving and restoring a stream.
inline std::uint32_t randomDrawState() { return detail::randomDrawStateWord; }

// One draw, from 0 to 32767 inclusive.
inline std::int32_t randomDraw() {
  detail::randomDrawStateWord =
      detail::randomDrawStateWord * detail::kDrawMultiplier + detail::kDrawIncrement;
  return static_cast<std::int32_t>((detail::randomDrawStateWord >> 16) & 0x7FFFu);
}

// Advances the source as `count` draws would, without forming them: the state
// after j steps is A_j * state + C_j, composed from the powers of two of j.
void skipRandomDraws(std::uint32_t count);

// A uniform position from 0 to bound - 1 (bound >= 1), by rejection so that
// every position is equally likely:
//   - bound <= 32768: limit = 32768 - (32768 mod bound); draw d until d < limit;
//     the position is d mod bound.
//   - bound > 32768: each try takes two draws, d = (first << 15) | second, with
//     limit = 2^30 - (2^30 mod bound) and the same rejection.
// A bound of 1 still takes (and never rejects) one draw.
std::int32_t uniformPosition(std::int32_t bound);

// Draws read ahead in batches, for loops that take many draws in a row: the
// states are formed several at a time, off the loop's critical path. The draws
// are those randomDraw() would give; commit() leaves the thread's source
// exactly where the draws taken so far leave it, and must be called before
// anything else draws.
class BufferedDraws {
 public:
  BufferedDraws() { refill(detail::randomDrawStateWord); }

  std::int32_t operator()() {
    if (next_ == kBatch) refill(states_[kBatch - 1]);
    return static_cast<std::int32_t>((states_[next_++] >> 16) & 0x7FFFu);
  }

  void commit() const {
    if (next_ > 0) detail::randomDrawStateWord = states_[next_ - 1];
  }

 private:
  static constexpr std::size_t kBatch = 64;
  void refill(std::uint32_t from);

  std::uint32_t states_[kBatch];
  std::size_t next_ = 0;
};

// uniformPosition for bounds up to 32768 without a division: the limits and
// reciprocals of the bounds are computed once. Same draws, same positions.
class UniformPositionTable {
 public:
  // Makes the table cover bounds 1..maxBound (at most 32768).
  void reserve(std::int32_t maxBound);

  // uniformPosition(bound) for a bound the table covers, taking its draws
  // from `draw` (randomDraw, or a BufferedDraws).
  template <class DrawSource>
  std::int32_t operator()(std::int32_t bound, DrawSource&& draw) const {
    const auto range = static_cast<std::uint32_t>(bound);
    const Entry& entry = entries_[range];
    for (;;) {
      const auto d = static_cast<std::uint32_t>(draw());
      if (d < entry.limit) {
        // floor(d / bound) by a multiply and shift, exact for d, bound < 2^16.
        const auto quotient = static_cast<std::uint32_t>((d * entry.reciprocal) >> 32);
        return static_cast<std::int32_t>(d - quotient * range);
      }
    }
  }

 private:
  struct Entry {
    std::uint32_t limit;
    std::uint64_t reciprocal;  // floor(2^32 / bound) + 1
  };
  std::vector<Entry> entries_;
};

}  // namespace robust_mis
