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
    std::vector<std::int64_t> row(k, 0);
    row[s] = 1;
    add(row);
  }
  if (k > 1) add(std::vector<std::int64_t>(k, 1));
  const auto count = static_cast<std::size_t>(weightings.count);
  weightings.vertexWeights.resize(static_cast<std::size_t>(problem.vertexCount) * count);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    weightings.weigh(problem.weightsOf(v),
                     weightings.vertexWeights.data() + static_cast<std::size_t>(v) * count);
  }
  return weightings;
}

}  // namespace robust_mis
