#include "exact/conflict_absorber.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ConflictAbsorber, AbsorbsExactlyTheCandidatesItCanPayFor) {
  // Original vertex numbers left uncovered by the cover within the budget,
  // and after the absorption.
  const struct {
    const char* name;
    const char* text;
    std::size_t weighting;
    std::int64_t budget;
    std::vector<std::int32_t> uncovered;
    std::vector<std::int32_t> afterAbsorption;
  } cases[] = {
      // The cover within the budget leaves 0 and 4; taking 4 empties a clique
      // of the cover whose capacity is exactly 4's residual, which pays for it.
      {"a five-cycle, a capacity equal to the need",
       "5 5 1 e 0 1 e 0 4 e 1 2 e 2 3 e 3 4  4 3 6 4 3",
       0,
       9,
       {0, 4},
       {0}},
      // Taking 3 puts out a neighbour whose largest clique capacity is exactly
      // 3's residual: it still counts in the propagation.
      {"a neighbour whose largest clique capacity equals the need",
       "6 6 1 e 0 1 e 0 2 e 1 3 e 2 4 e 3 4 e 3 5  1 3 3 9 9 2",
       0,
       12,
       {1, 3},
       {1}},
      // 6's residual equals the largest capacity of the cover: it is tried.
      {"a residual equal to the largest capacity",
       "8 8 1 e 0 1 e 0 6 e 1 3 e 1 7 e 2 3 e 2 6 e 5 7 e 6 7  7 9 9 7 4 6 9 2",
       0,
       24,
       {6},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RankedInstance instance(c.text);
    const RankedProblem& ranked = instance.ranked;
    const auto originals = [&](const std::uint64_t* row) {
      std::vector<std::int32_t> list;
      bits::forEach(row, ranked.words, [&](std::int32_t r) {
        list.push_back(instance.problem.originalVertex[static_cast<std::size_t>(
            ranked.vertexAt[static_cast<std::size_t>(r)])]);
      });
      std::sort(list.begin(), list.end());
      return list;
    };
    CliqueCover cover(ranked, instance.weightings);
    ConflictAbsorber absorber(ranked);
    const auto row = instance.rows().front();
    const std::int64_t used = cover.cover(row.data(), c.weighting, c.budget, true);
    EXPECT_EQ(originals(cover.uncovered()), c.uncovered);
    absorber.absorbUncovered(row.data(), cover);
    EXPECT_EQ(originals(cover.uncovered()), c.afterAbsorption);
    expectEverySetPaidFor(ranked, cover, c.weighting, used, independentSubsets(ranked, row));
  }
}

}  // namespace
}  // namespace robust_mis
