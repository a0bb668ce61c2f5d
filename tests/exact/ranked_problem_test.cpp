#include "exact/ranked_problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "exact/ranked_instance.h"
#include "model/bit_row.h"

namespace robust_mis {
namespace {

using testing::RankedInstance;

TEST(RankedProblem, PositiveTablesAreTheWeightsWithNegativesAsZero) {
  // Negative, zero and positive weights; one scenario (no plain-sum row)
  // and several; sizes that end inside a word and on a word's end.
  const InstanceShape kShapes[] = {
      {70, 300, 3, -20, 20, 1}, {128, 500, 1, -5, 5, 2}, {150, 900, 4, 0, 3, 3}};
  for (const InstanceShape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices");
    const RankedInstance instance(shape);
    const RankedProblem& ranked = instance.ranked;
    const auto size = static_cast<std::int32_t>(ranked.size());
    for (std::size_t j = 0; j < ranked.weightingCount; ++j) {
      const std::uint64_t* positiveRow = ranked.positiveRow(j);
      for (std::int32_t r = 0; r < size; ++r) {
        const std::int64_t weight =
            instance.weightings.of(ranked.vertexAt[static_cast<std::size_t>(r)])[j];
        const std::int64_t positive = std::max<std::int64_t>(weight, 0);
        EXPECT_EQ(ranked.positiveWeightsOf(r)[j], positive) << r << " under " << j;
        EXPECT_EQ(ranked.positiveColumn(j)[r], positive) << r << " under " << j;
        EXPECT_EQ(bits::test(positiveRow, r), positive > 0) << r << " under " << j;
      }
      // No bit past the last rank.
      EXPECT_EQ(positiveRow[ranked.words - 1] & ~bits::lastWordMask(size), 0u) << j;
    }
  }
}

}  // namespace
}  // namespace robust_mis
