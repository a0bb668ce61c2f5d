#pragma once

// Small instances in the branch and bound's ranked numbering, with their
// independent sets by brute force, for the tests of the cover and the
// absorption step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exact/clique_cover.h"
#include "exact/ranked_problem.h"
#include "model/bit_row.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis::testing {

struct RankedInstance {
  explicit RankedInstance(const InstanceShape& shape) : RankedInstance(randomInstanceText(shape)) {}
  // An instance from its text.
  explicit RankedInstance(std::string_view text)
      : graph(graphFromText(text)),
        problem(makeRobustProblem(graph, {})),
        weightings(makeWeightings(problem)),
        ranked(rankProblem(problem, weightings)) {}

  // Candidate rows: every rank, and every rank but each third.
  std::vector<std::vector<std::uint64_t>> rows() const {
    std::vector<std::uint64_t> all(ranked.words, 0);
    std::vector<std::uint64_t> some(ranked.words, 0);
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(ranked.size()); ++r) {
      bits::set(all.data(), r);
      if (r % 3 != 2) bits::set(some.data(), r);
    }
    return {all, some};
  }

  Graph graph;
  RobustProblem problem;
  Weightings weightings;
  RankedProblem ranked;
};

// Every independent subset of the ranks in `row`, as ascending rank lists.
inline std::vector<std::vector<std::int32_t>> independentSubsets(
    const RankedProblem& ranked, const std::vector<std::uint64_t>& row) {
  std::vector<std::int32_t> candidates;
  bits::forEach(row.data(), ranked.words, [&](std::int32_t r) { candidates.push_back(r); });
  std::vector<std::vector<std::int32_t>> sets{{}};
  for (const std::int32_t r : candidates) {
    const std::size_t before = sets.size();
    for (std::size_t i = 0; i < before; ++i) {
      const auto& set = sets[i];
      if (std::none_of(set.begin(), set.end(),
                       [&](std::int32_t u) { return bits::test(ranked.row(r), u); })) {
        auto grown = set;
        grown.push_back(r);
        sets.push_back(std::move(grown));
      }
    }
  }
  return sets;
}

// What the branch and bound relies on after a cover that used `used` under
// weighting j: every independent set's positive weight is at most `used`
// plus the residuals of its members still uncovered.
inline void expectEverySetPaidFor(const RankedProblem& ranked, CliqueCover& cover, std::size_t j,
                                  std::int64_t used,
                                  const std::vector<std::vector<std::int32_t>>& sets) {
  const std::int64_t* column = ranked.column(j);
  for (const auto& set : sets) {
    std::int64_t weight = 0;
    std::int64_t unpaid = 0;
    for (const std::int32_t r : set) {
      weight += std::max<std::int64_t>(column[r], 0);
      if (bits::test(cover.uncovered(), r)) unpaid += cover.residual(r);
    }
    if (weight > used + unpaid) {
      ADD_FAILURE() << "an independent set of " << set.size() << " ranks weighs " << weight
                    << ", more than " << used << " + " << unpaid;
      return;
    }
  }
}

}  // namespace robust_mis::testing
