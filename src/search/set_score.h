#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace robust_mis {

// How the local searches compare sets: by robust value (the smallest scenario
// sum), ties by the total of all scenario sums, which rewards progress in the
// scenarios that do not bind yet.
struct SetScore {
  std::int64_t value = 0;
  std::int64_t total = 0;
  friend bool operator<(const SetScore& a, const SetScore& b) {
    return a.value != b.value ? a.value < b.value : a.total < b.total;
  }
  friend bool operator==(const SetScore& a, const SetScore& b) = default;
};

// The score of a set with scenario sums sums[0 .. k); with no scenario, 0.
inline SetScore scoreOfSums(const std::int64_t* sums, std::size_t k) {
  SetScore score{k == 0 ? 0 : std::numeric_limits<std::int64_t>::max(), 0};
  for (std::size_t s = 0; s < k; ++s) {
    score.value = std::min(score.value, sums[s]);
    score.total += sums[s];
  }
  return score;
}

}  // namespace robust_mis
