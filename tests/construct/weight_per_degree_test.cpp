/*
 * Checks weightPerDegreeKey on a table of weights and degrees: -2/3 + 1/2 is about -0.17 and must
 * give 0, where flooring would give -1, and a degree of 0 must return the weight unchanged.
 */
#include "construct/weight_per_degree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace robust_mis {
namespace {

TEST(WeightPerDegreeKey, AddsOneHalfAndTruncatesTowardZero) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    std::int32_t weight, degree, key;
  } cases[] = {
      {7, 2, 4}, {5, 3, 2}, {5, 2, 3},  {9, 0, 9},   {-7, 2, -3},
      {0, 5, 0}, {1, 3, 0}, {-2, 3, 0}, {-5, 0, -5}, {kMax, 1, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weightPerDegreeKey(c.weight, c.degree), c.key) << c.weight << "/" << c.degree;
  }
}

}  // namespace
}  // namespace robust_mis
