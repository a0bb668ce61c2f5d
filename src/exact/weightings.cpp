/*
 * Builds the rows of multipliers and evaluates weights under them. makeWeightings appends terms
 * row by row, closing each row in rowStart and divisor, then fills the table of vertex weights
 * with one stretch of count entries per vertex. weigh and multiplier find a row's terms between
 * two neighbouring entries of rowStart, so it must hold count + 1 of them.
 */
#include "exact/weightings.h"

namespace robust_mis {

std::int64_t Weightings::multiplier(std::int32_t j, std::int32_t s) const {
  const auto row = static_cast<std::size_t>(j);
  for (std::size_t t = rowStart[row]; t < rowStart[row + 1]; ++t) {
    if (terms[t].scenario == s) return terms[t].multiplier;
  }
  return 0;
}

void Weightings::weigh(const std::int64_t* scenarioSums, std::int64_t* out) const {
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j) {
    std::int64_t sum = 0;
    for (std::size_t t = rowStart[j]; t < rowStart[j + 1]; ++t) {
      sum += terms[t].multiplier * scenarioSums[static_cast<std::size_t>(terms[t].scenario)];
    }
    out[j] = sum;
  }
}

Weightings makeWeightings(const RobustProblem& problem) {
  // This callback never says stop, so the optional holds a value and can be dereferenced.
  return *makeWeightings(problem, [] { return false; });
}

std::optional<Weightings> makeWeightings(const RobustProblem& problem,
                                         const std::function<bool()>& shouldStop) {
  Weightings weightings;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  weightings.scenarioCount = problem.scenarioCount;
  const bool withSum = k > 1;
  // For k = 3 the unit rows and the sum take 3 + 3 = 6 terms; for k = 1 the sum would only repeat
  // row 0.
  weightings.terms.reserve(withSum ? 2 * k : k);
  auto closeRow = [&](std::int64_t sum) {
    // The end of this row is also the start of the next, so a row's terms must be appended before
    // it is closed.
    weightings.rowStart.push_back(weightings.terms.size());
    weightings.divisor.push_back(sum);
    ++weightings.count;
  };
  for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
    if ((s & 63) == 0 && shouldStop()) return std::nullopt;
    weightings.terms.push_back({s, 1});
    closeRow(1);
  }
  if (withSum) {
    for (std::int32_t s = 0; s < problem.scenarioCount; ++s) weightings.terms.push_back({s, 1});
    closeRow(problem.scenarioCount);
  }
  // The rows are the scenarios and their sum, so a vertex's weights under them
  // are what weigh() gives, at a cost of k per vertex.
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
    // Without the sum row a stretch has only k entries, and out[k] would lie outside it.
    if (withSum) out[k] = sum;
  }
  return weightings;
}

}  // namespace robust_mis
