#include "reduce/weighting_search.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace robust_mis {

namespace {

// floor(a / d) for d > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  const std::int64_t q = a / d;
  return (a % d != 0 && a < 0) ? q - 1 : q;
}

// The point of the simplex {x >= 0, sum x = 1} nearest to `point`.
std::vector<double> projectOnSimplex(const std::vector<double>& point) {
  std::vector<double> sorted = point;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  double sum = 0;
  double shift = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    sum += sorted[i];
    const double candidate = (sum - 1) / static_cast<double>(i + 1);
    if (sorted[i] - candidate > 0) shift = candidate;
  }
  std::vector<double> projected(point.size());
  for (std::size_t s = 0; s < point.size(); ++s) projected[s] = std::max(point[s] - shift, 0.0);
  return projected;
}

// Integer multipliers of sum about kWeightingScale for a point of the
// simplex; never all 0.
std::vector<std::int64_t> toMultipliers(const std::vector<double>& point) {
  std::vector<std::int64_t> multipliers(point.size());
  for (std::size_t s = 0; s < point.size(); ++s) {
    multipliers[s] = std::llround(point[s] * static_cast<double>(kWeightingScale));
  }
  if (std::all_of(multipliers.begin(), multipliers.end(), [](std::int64_t m) { return m == 0; })) {
    const auto top = std::max_element(point.begin(), point.end()) - point.begin();
    multipliers[static_cast<std::size_t>(top)] = 1;
  }
  return multipliers;
}

}  // namespace

WeightingSearchResult searchWeighting(std::size_t scenarioCount, std::int64_t target,
                                      std::int32_t rounds, const ProbeWeighting& probe,
                                      const std::vector<std::int64_t>& start) {
  WeightingSearchResult result;
  if (scenarioCount == 0) return result;
  const auto k = static_cast<double>(scenarioCount);
  std::vector<double> point(scenarioCount, 1.0 / k);
  const std::int64_t startSum = std::accumulate(start.begin(), start.end(), std::int64_t{0});
  if (start.size() == scenarioCount && startSum > 0) {
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      point[s] = static_cast<double>(start[s]) / static_cast<double>(startSum);
    }
  }
  // The step's factor: the target lies below the smallest bound, so a full
  // Polyak step overshoots; it is halved whenever a few rounds bring nothing.
  double factor = 1.0;
  std::int32_t idle = 0;
  constexpr std::int32_t kIdleRounds = 3;
  constexpr double kSmallestFactor = 1.0 / 64;
  while (result.rounds < rounds) {
    const std::vector<std::int64_t> multipliers = toMultipliers(point);
    const std::optional<WeightingProbe> probed = probe(multipliers);
    if (!probed) break;
    ++result.rounds;
    const std::int64_t divisor =
        std::accumulate(multipliers.begin(), multipliers.end(), std::int64_t{0});
    const std::int64_t bound = floorDiv(probed->twiceBound, 2 * divisor);
    if (result.multipliers.empty() || bound < result.bound) {
      result.multipliers = multipliers;
      result.bound = bound;
      idle = 0;
    } else if (++idle >= kIdleRounds) {
      factor /= 2;
      idle = 0;
      if (factor < kSmallestFactor) break;
    }
    if (result.bound <= target) break;
    // The subgradient at the point, less its mean (the simplex's directions).
    std::vector<double> gradient(scenarioCount);
    double mean = 0;
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      gradient[s] = static_cast<double>(probed->twiceSums[s]) / 2;
      mean += gradient[s] / k;
    }
    double norm = 0;
    for (double& g : gradient) {
      g -= mean;
      norm += g * g;
    }
    // Every scenario sums alike at the point found: no weighting does better.
    if (norm == 0) break;
    const double value = static_cast<double>(probed->twiceBound) / static_cast<double>(2 * divisor);
    const double step = factor * std::max(value - static_cast<double>(target), 1.0) / norm;
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      point[s] =
          static_cast<double>(multipliers[s]) / static_cast<double>(divisor) - step * gradient[s];
    }
    point = projectOnSimplex(point);
  }
  return result;
}

}  // namespace robust_mis
