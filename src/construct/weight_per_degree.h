#pragma once

#include <cstdint>

namespace robust_mis {

// A weight divided by a degree, rounded as (int)(double(weight) /
// double(degree) + 0.5); the plain weight for degree 0. The key of the
// per-degree seeds (a vertex's weight in a scenario over its degree) and the
// score of the mutation (a total weight over a free degree). The rounding is
// part of both rankings, ties and negative quotients included (-3.5 gives -3),
// so it is kept as written rather than std::lround.
inline std::int32_t weightPerDegreeKey(std::int32_t weight, std::int32_t degree) {
  if (degree == 0) return weight;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return static_cast<std::int32_t>(static_cast<double>(weight) / static_cast<double>(degree) + 0.5);
}

}  // namespace robust_mis
