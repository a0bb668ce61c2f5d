#include "exact/conflict_absorber.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "exact/ranked_instance.h"
#include "model/bit_row.h"

namespace robust_mis {
namespace {

using testing::expectEverySetPaidFor;
using testing::independentSubsets;
using testing::RankedInstance;

TEST(ConflictAbsorber, LeavesEveryIndependentSetPaidForAndAbsorbsSome) {
  // Sparse graphs, where the branch and bound absorbs, with and without
  // negative weights.
  const InstanceShape kinds[] = {{18, 30, 3, -10, 40, 0},
                                 {22, 45, 2, 1, 30, 0},
                                 {20, 60, 4, -5, 20, 0},
                                 {24, 40, 1, 1, 50, 0}};
  std::vector<InstanceShape> shapes;
  for (const InstanceShape& kind : kinds) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
      shapes.push_back(kind);
      shapes.back().seed = seed;
    }
  }
  std::size_t absorbed = 0;
  for (const InstanceShape& shape : shapes) {
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    CliqueCover cover(ranked, instance.weightings);
    ConflictAbsorber absorber(ranked);
    const auto rows = instance.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const auto& row = rows[index];
      const auto sets = independentSubsets(ranked, row);
      for (std::size_t j = 0; j < ranked.weightingCount; ++j) {
        const std::int64_t full =
            cover.cover(row.data(), j, std::numeric_limits<std::int64_t>::max(), false);
        for (const std::int64_t budget : {full / 4, full / 2, 3 * full / 4}) {
          SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, seed " +
                       std::to_string(shape.seed) + ", row " + std::to_string(index) +
                       ", weighting " + std::to_string(j) + ", budget " + std::to_string(budget));
          const std::int64_t used = cover.cover(row.data(), j, budget, true);
          const std::size_t before = bits::count(cover.uncovered(), ranked.words);
          absorber.absorbUncovered(row.data(), cover);
          absorbed += before - bits::count(cover.uncovered(), ranked.words);
          for (std::size_t c = 0; c < cover.cliqueCount(); ++c) {
            EXPECT_GE(cover.capacity()[c], 0) << c;
          }
          expectEverySetPaidFor(ranked, cover, j, used, sets);
        }
      }
    }
  }
  EXPECT_GT(absorbed, 0u);
}

}  // namespace
}  // namespace robust_mis
