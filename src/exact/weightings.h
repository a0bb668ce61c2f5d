#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "exact/robust_problem.h"

namespace robust_mis {

// The weightings an upper bound is taken over. Row j is a vector of
// non-negative integer multipliers of the scenarios, not all 0; a set's weight
// under row j, divided by the row's sum, is a convex combination of its
// scenario sums and so at least its robust value. Integer rows keep every
// bound exact.
//
// Rows are held sparse, by their non-zero multipliers only: with k scenarios
// the unit rows and the plain sum take 2k terms rather than (k + 1) k, so a
// solve with tens of thousands of scenarios stays in proportion to its
// weights.
struct Weightings {
  // A non-zero multiplier of a row.
  struct Term {
    std::int32_t scenario = 0;
    std::int64_t multiplier = 0;
  };

  std::int32_t count = 0;
  std::int32_t scenarioCount = 0;
  // The terms of row j are terms[rowStart[j] .. rowStart[j + 1]), by scenario.
  std::vector<Term> terms;
  std::vector<std::size_t> rowStart{0};
  std::vector<std::int64_t> divisor;  // the sum of row j
  // vertexWeights[v * count + j]: the weight of kept vertex v under row j.
  std::vector<std::int64_t> vertexWeights;

  const std::int64_t* of(std::int32_t v) const {
    return vertexWeights.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(count);
  }
  // The multiplier of scenario s in row j (0 when the row does not hold it);
  // costs the row's length.
  std::int64_t multiplier(std::int32_t j, std::int32_t s) const;
  // Scenario sums to the sums under every row; costs the number of terms.
  void weigh(const std::int64_t* scenarioSums, std::int64_t* out) const;
};

// Rows 0..k-1 are the scenarios themselves; with two or more scenarios, row k
// is their plain sum. Costs 2k terms for the rows and one pass over the
// problem's weights.
Weightings makeWeightings(const RobustProblem& problem);

// The same, built while `shouldStop` says no: it is asked every 64 rows and
// every 64 vertices, and once it says yes the result is empty.
std::optional<Weightings> makeWeightings(const RobustProblem& problem,
                                         const std::function<bool()>& shouldStop);

}  // namespace robust_mis
