#include "reduce/weighting_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace robust_mis {
namespace {

using Point = std::vector<std::int64_t>;

// A relaxation whose polytope is the hull of `points` (scenario sums): under
// multipliers m its optimum is the point of largest m . x.
ProbeWeighting probeOver(const std::vector<Point>& points, std::int32_t* calls = nullptr) {
  return [points, calls](const Point& m) -> std::optional<WeightingProbe> {
    if (calls != nullptr) ++*calls;
    const Point* best = nullptr;
    std::int64_t bestValue = std::numeric_limits<std::int64_t>::min();
    for (const Point& x : points) {
      const std::int64_t value = std::inner_product(m.begin(), m.end(), x.begin(), std::int64_t{0});
      if (value > bestValue) {
        bestValue = value;
        best = &x;
      }
    }
    Point twice = *best;
    for (std::int64_t& t : twice) t *= 2;
    return WeightingProbe{2 * bestValue, twice};
  };
}

// min over a fine grid of the simplex of max over the points of l . x.
double gridMinimum(const std::vector<Point>& points) {
  constexpr int kSteps = 400;
  const std::size_t k = points.front().size();
  double best = std::numeric_limits<double>::max();
  for (int a = 0; a <= kSteps; ++a) {
    for (int b = 0; a + b <= kSteps; ++b) {
      std::vector<double> l{static_cast<double>(a) / kSteps, static_cast<double>(b) / kSteps,
                            static_cast<double>(kSteps - a - b) / kSteps};
      if (k == 2) {
        if (a + b != kSteps) continue;
        l.pop_back();
      }
      double worst = std::numeric_limits<double>::lowest();
      for (const Point& x : points) {
        double value = 0;
        for (std::size_t s = 0; s < k; ++s) value += l[s] * static_cast<double>(x[s]);
        worst = std::max(worst, value);
      }
      best = std::min(best, worst);
    }
  }
  return best;
}

TEST(WeightingSearch, ComesCloseToTheSmallestBoundOverTheSimplex) {
  std::vector<std::vector<Point>> polytopes = {
      {{10, 0}, {0, 10}, {6, 6}},       // a balanced point: min 6, the sum's bound
      {{100, 20}, {30, 90}, {70, 60}},  // the sum's optimum is the third
      {{900, 100, 400}, {200, 800, 300}, {100, 200, 900}, {500, 500, 500}},
  };
  // Random hulls of 3 scenarios.
  std::mt19937_64 draw(7);
  const auto weight = [&draw] { return static_cast<std::int64_t>(1000 + draw() % 9000); };
  for (int p = 0; p < 6; ++p) {
    std::vector<Point> points;
    for (int i = 0; i < 8; ++i) {
      points.push_back({weight(), weight(), weight()});
    }
    polytopes.push_back(points);
  }
  for (std::size_t p = 0; p < polytopes.size(); ++p) {
    SCOPED_TRACE("polytope " + std::to_string(p));
    const std::vector<Point>& points = polytopes[p];
    const double smallest = gridMinimum(points);
    const WeightingSearchResult found =
        searchWeighting(points.front().size(), 0, 40, probeOver(points));
    ASSERT_FALSE(found.multipliers.empty());
    // Exact for its multipliers, never below the true smallest, and close to it.
    const std::int64_t sum =
        std::accumulate(found.multipliers.begin(), found.multipliers.end(), std::int64_t{0});
    std::int64_t top = std::numeric_limits<std::int64_t>::min();
    for (const Point& x : points) {
      top = std::max(top, std::inner_product(found.multipliers.begin(), found.multipliers.end(),
                                             x.begin(), std::int64_t{0}));
    }
    EXPECT_EQ(found.bound, top / sum);
    EXPECT_GE(static_cast<double>(found.bound), smallest - 1.0);
    EXPECT_LE(static_cast<double>(found.bound), smallest * 1.01 + 1.0);
    EXPECT_TRUE(std::all_of(found.multipliers.begin(), found.multipliers.end(),
                            [](std::int64_t m) { return m >= 0; }));
  }
}

TEST(WeightingSearch, StopsAtTheTargetAndWhenTheProbeStops) {
  const std::vector<Point> points = {{100, 20}, {30, 90}, {70, 60}};
  std::int32_t calls = 0;
  // The plain sum's bound (65) already reaches the target: one probe.
  WeightingSearchResult found = searchWeighting(2, 70, 40, probeOver(points, &calls));
  EXPECT_EQ(found.rounds, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(found.bound, 65);
  // A probe stopped at once: nothing found.
  found = searchWeighting(2, 0, 40, [](const Point&) { return std::optional<WeightingProbe>{}; });
  EXPECT_TRUE(found.multipliers.empty());
  EXPECT_EQ(found.rounds, 0);
  // One scenario: its own bound.
  found = searchWeighting(1, 0, 40, probeOver({{42}, {17}}));
  EXPECT_EQ(found.bound, 42);
}

}  // namespace
}  // namespace robust_mis
