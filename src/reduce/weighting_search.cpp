#include "reduce/weighting_search.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

namespace robust_mis {

namespace {

// floor(a / d) for d > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  const std::int64_t q = a / d;
  return (a % d != 0 && a < 0) ? q - 1 : q;
}

// Approximately the point l of the simplex where max over the cuts of l . g
// is smallest: the row player's strategy of the
// matrix game by multiplicative weights against best responses (the average
// of its plays), within about the cuts' spread times sqrt(ln k / rounds).
std::vector<double> modelMinimum(const std::vector<std::vector<double>>& cuts, std::size_t k) {
  constexpr int kRounds = 20000;
  double low = cuts.front().front();
  double high = low;
  for (const auto& cut : cuts) {
    for (const double g : cut) {
      low = std::min(low, g);
      high = std::max(high, g);
    }
  }
  std::vector<double> point(k, 1.0 / static_cast<double>(k));
  if (high - low <= 0) return point;
  const double rate =
      std::sqrt(8 * std::log(static_cast<double>(std::max<std::size_t>(k, 2))) / kRounds) /
      (high - low);
  std::vector<double> loss(k, 0);
  std::vector<double> average(k, 0);
  std::vector<double> play(k);
  for (int round = 0; round < kRounds; ++round) {
    const double least = *std::min_element(loss.begin(), loss.end());
    double total = 0;
    for (std::size_t s = 0; s < k; ++s) {
      play[s] = std::exp(-rate * (loss[s] - least));
      total += play[s];
    }
    const std::vector<double>* answer = nullptr;
    double answerValue = -std::numeric_limits<double>::infinity();
    for (const auto& cut : cuts) {
      double value = 0;
      for (std::size_t s = 0; s < k; ++s) value += play[s] * cut[s];
      if (value > answerValue) {
        answerValue = value;
        answer = &cut;
      }
    }
    for (std::size_t s = 0; s < k; ++s) {
      loss[s] += (*answer)[s];
      average[s] += play[s] / total;
    }
  }
  for (double& a : average) a /= kRounds;
  return average;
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
  std::vector<double> point(scenarioCount, 1.0 / static_cast<double>(scenarioCount));
  const std::int64_t startSum = std::accumulate(start.begin(), start.end(), std::int64_t{0});
  if (start.size() == scenarioCount && startSum > 0) {
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      point[s] = static_cast<double>(start[s]) / static_cast<double>(startSum);
    }
  }
  constexpr double kLongestReach = 0.25;
  double reach = kLongestReach / 8;
  std::vector<std::vector<double>> cuts;
  std::vector<std::vector<std::int64_t>> probed;
  while (result.rounds < rounds) {
    const std::vector<std::int64_t> multipliers = toMultipliers(point);
    // The model's minimum is probed already: nothing new to learn there.
    if (std::find(probed.begin(), probed.end(), multipliers) != probed.end()) break;
    const std::optional<WeightingProbe> answer = probe(multipliers);
    if (!answer) break;
    ++result.rounds;
    probed.push_back(multipliers);
    const std::int64_t divisor =
        std::accumulate(multipliers.begin(), multipliers.end(), std::int64_t{0});
    const std::int64_t bound = floorDiv(answer->twiceBound, 2 * divisor);
    const bool improved = result.multipliers.empty() || bound < result.bound;
    if (improved) {
      result.multipliers = multipliers;
      result.bound = bound;
    }
    if (result.bound <= target) break;
    std::vector<double> cut(scenarioCount);
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      cut[s] = static_cast<double>(answer->twiceSums[s]) / 2;
    }
    cuts.push_back(std::move(cut));
    // From the best multipliers towards the model's minimum, half way at
    // most and by at most `reach` in any scenario: the model is poor far
    // from where it was probed, and Kelley's plain steps swing between the
    // simplex's corners. The reach grows while the bound improves.
    const std::vector<double> model = modelMinimum(cuts, scenarioCount);
    const auto bestSum = static_cast<double>(
        std::accumulate(result.multipliers.begin(), result.multipliers.end(), std::int64_t{0}));
    reach = improved ? std::min(reach * 2, kLongestReach) : reach / 2;
    double farthest = 0;
    for (std::size_t s = 0; s < scenarioCount; ++s) {
      point[s] = static_cast<double>(result.multipliers[s]) / bestSum;
      farthest = std::max(farthest, std::abs(model[s] - point[s]));
    }
    const double share = farthest > 0 ? std::min(0.5, reach / farthest) : 0;
    for (std::size_t s = 0; s < scenarioCount; ++s) point[s] += share * (model[s] - point[s]);
  }
  return result;
}

}  // namespace robust_mis
