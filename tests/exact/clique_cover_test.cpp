#include "exact/clique_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "exact/floor_div.h"
#include "exact/ranked_instance.h"
#include "model/bit_row.h"

namespace robust_mis {
namespace {

using testing::expectEverySetPaidFor;
using testing::independentSubsets;
using testing::RankedInstance;

constexpr std::int64_t kNoBudget = std::numeric_limits<std::int64_t>::max();

const InstanceShape kShapes[] = {
    {18, 40, 3, -10, 40, 1}, {20, 90, 2, 1, 30, 2}, {16, 100, 4, -5, 20, 3}, {22, 30, 1, 1, 9, 4}};

std::string describe(const InstanceShape& shape, std::size_t row, std::size_t j,
                     std::int64_t budget) {
  return std::to_string(shape.vertexCount) + " vertices, " + std::to_string(shape.edgeCount) +
         " edges, row " + std::to_string(row) + ", weighting " + std::to_string(j) + ", budget " +
         std::to_string(budget);
}

TEST(CliqueCover, PaysEachCandidateWithCliquesWithinTheBudget) {
  for (const InstanceShape& shape : kShapes) {
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    CliqueCover cover(ranked, instance.weightings);
    const auto rows = instance.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const std::vector<std::uint64_t>& row = rows[index];
      const auto sets = independentSubsets(ranked, row);
      for (std::size_t j = 0; j < ranked.weightingCount; ++j) {
        const std::int64_t full = cover.cover(row.data(), j, kNoBudget, false);
        for (const std::int64_t budget : {kNoBudget, full / 3, 2 * full / 3, std::int64_t{-1}}) {
          SCOPED_TRACE(describe(shape, index, j, budget));
          const std::int64_t used = cover.cover(row.data(), j, budget, true);
          if (budget >= 0) {
            EXPECT_LE(used, budget);
          }
          if (budget == kNoBudget) {
            EXPECT_EQ(used, full);
          }

          // The kept cliques are cliques of candidates, with positive
          // capacities that add up to what was used.
          std::vector<std::int64_t> paid(ranked.size(), 0);
          std::int64_t total = 0;
          for (std::size_t c = 0; c < cover.cliqueCount(); ++c) {
            const std::int32_t* begin = cover.memberList() + cover.memberStart()[c];
            const std::int32_t* end = cover.memberList() + cover.memberStart()[c + 1];
            EXPECT_GT(cover.capacity()[c], 0);
            total += cover.capacity()[c];
            for (const std::int32_t* a = begin; a != end; ++a) {
              EXPECT_TRUE(bits::test(row.data(), *a));
              paid[static_cast<std::size_t>(*a)] += cover.capacity()[c];
              for (const std::int32_t* b = begin; b != a; ++b) {
                EXPECT_TRUE(bits::test(ranked.row(*a), *b)) << *a << " and " << *b;
              }
            }
          }
          EXPECT_EQ(total, used);

          // Each candidate's positive weight is its cliques' capacities plus
          // its residual; the uncovered ones are those with a residual (all
          // candidates under a negative budget).
          const std::int64_t* column = ranked.column(j);
          for (std::int32_t r = 0; r < static_cast<std::int32_t>(ranked.size()); ++r) {
            if (!bits::test(row.data(), r)) {
              EXPECT_FALSE(bits::test(cover.uncovered(), r)) << r;
              continue;
            }
            EXPECT_EQ(std::max<std::int64_t>(column[r], 0),
                      paid[static_cast<std::size_t>(r)] + cover.residual(r))
                << r;
            EXPECT_EQ(bits::test(cover.uncovered(), r), budget < 0 || cover.residual(r) > 0) << r;
          }
          if (budget == kNoBudget) {
            EXPECT_EQ(bits::count(cover.uncovered(), ranked.words), 0u);
          }
          if (budget >= 0) expectEverySetPaidFor(ranked, cover, j, used, sets);
        }
      }
    }
  }
}

TEST(CliqueCover, FullBoundIsAtLeastTheValueOfEveryIndependentSet) {
  for (const InstanceShape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    const RobustProblem& problem = instance.problem;
    CliqueCover cover(ranked, instance.weightings);
    std::vector<std::int64_t> baseSums(ranked.weightingCount);
    instance.weightings.weigh(problem.fixedSums.data(), baseSums.data());
    for (const auto& row : instance.rows()) {
      std::int64_t best = std::numeric_limits<std::int64_t>::min();
      for (const auto& set : independentSubsets(ranked, row)) {
        std::int64_t value = std::numeric_limits<std::int64_t>::max();
        for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
          std::int64_t sum = problem.fixedSums[static_cast<std::size_t>(s)];
          for (const std::int32_t r : set) sum += problem.weightsOf(ranked.vertexAt[r])[s];
          value = std::min(value, sum);
        }
        best = std::max(best, value);
      }
      const std::int64_t bound = cover.fullBound(row.data(), baseSums.data());
      EXPECT_GE(bound, best);
      // No looser than the plain sum of the positive weights.
      std::int64_t positive = 0;
      bits::forEach(row.data(), ranked.words, [&](std::int32_t r) {
        positive += std::max<std::int64_t>(ranked.column(0)[r], 0);
      });
      EXPECT_LE(bound, floorDiv(baseSums[0] + positive, instance.weightings.divisor[0]));
    }
  }
}

}  // namespace
}  // namespace robust_mis
