#include "exact/weightings.h"

namespace robust_mis {

void Weightings::weigh(const std::int64_t* scenarioSums, std::int64_t* out) const {
  const auto k = static_cast<std::size_t>(scenarioCount);
  for (std::int32_t j = 0; j < count; ++j) {
    const std::int64_t* row = multipliers.data() + static_cast<std::size_t>(j) * k;
    std::int64_t sum = 0;
    for (std::size_t s = 0; s < k; ++s) sum += row[s] * scenarioSums[s];
    out[j] = sum;
  }
}

Weightings makeWeightings(const RobustProblem& problem) {
  return *makeWeightings(problem, [] { return false; });
}

std::optional<Weightings> makeWeightings(const RobustProblem& problem,
                                         const std::function<bool()>& shouldStop) {
  Weightings weightings;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  weightings.scenarioCount = problem.scenarioCount;
  auto add = [&](const std::vector<std::int64_t>& row) {
    weightings.multipliers.insert(weightings.multipliers.end(), row.begin(), row.end());
    std::int64_t sum = 0;
    for (const std::int64_t x : row) sum += x;
    weightings.divisor.push_back(sum);
    ++weightings.count;
  };
  for (std::size_t s = 0; s < k; ++s) {
    if ((s & 63) == 0 && shouldStop()) return std::nullopt;
    std::vector<std::int64_t> row(k, 0);
    row[s] = 1;
    add(row);
  }
  const bool withSum = k > 1;
  if (withSum) add(std::vector<std::int64_t>(k, 1));
  // The rows are the scenarios and their sum, so a vertex's weights under them
  // are what weigh() gives, at a cost of k rather than k^2 per vertex.
  const auto count = static_cast<std::size_t>(weightings.count);
  weightings.vertexWeights.resize(static_cast<std::size_t>(problem.vertexCount) * count);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    if ((v & 63) == 0 && shouldStop()) return std::nullopt;
    const std::int64_t* weights = problem.weightsOf(v);
    std::int64_t* out = weightings.vertexWeights.data() + static_cast<std::size_t>(v) * count;
    std::int64_t sum = 0;
    for (std::size_t s = 0; s < k; ++s) {
      out[s] = weights[s];
      sum += weights[s];
    }
    if (withSum) out[k] = sum;
  }
  return weightings;
}

}  // namespace robust_mis
