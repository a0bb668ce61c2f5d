/*
 * Checks floorDiv against a table of quotients rounded toward minus infinity, where the built-in
 * division would round toward zero.
 */
#include "exact/floor_div.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace robust_mis {
namespace {

TEST(FloorDiv, RoundsDownForBothSigns) {
  // The least value tests the end of the range: (kLeast + 1) / 2 lies a half above kLeast / 2 and
  // must round down to it.
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::int64_t a;
    std::int64_t d;
    std::int64_t floor;
  } cases[] = {
      {7, 2, 3},   {-7, 2, -4},   {-8, 2, -4}, {0, 3, 0},           {-1, 5, -1},
      {5, 5, 1},   {-5, 5, -1},   {4, 5, 0},   {kLeast, 1, kLeast}, {kLeast + 1, 2, kLeast / 2},
      {-1, 1, -1}, {-11, 10, -2}, {11, 10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.d));
    EXPECT_EQ(floorDiv(c.a, c.d), c.floor);
  }
}

}  // namespace
}  // namespace robust_mis
