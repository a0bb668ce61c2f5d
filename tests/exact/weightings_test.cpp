/*
 * Checks the table of weightings built from a problem: its rows of scenario multipliers, their
 * divisors, and the weight it stores for a vertex under each row. The stored weights must agree
 * with weighing the vertex directly, and a build that is asked to stop must give no table.
 */
#include "exact/weightings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

TEST(Weightings, AreTheScenariosAndTheirSumAndWeighEveryVertexAsWeighDoes) {
  const struct {
    InstanceShape shape;
    // One row per scenario plus one for their sum, so 2 scenarios give 3 rows. A single scenario
    // gives just 1, as the sum would repeat it.
    std::int32_t rows;
  } cases[] = {
      {{40, 100, 1, -5, 20, 1}, 1},
      {{60, 200, 2, -20, 50, 2}, 3},
      {{80, 300, 5, -50, 50, 3}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape.scenarioCount) + " scenarios");
    const Graph graph = testing::graphFromText(randomInstanceText(c.shape));
    const RobustProblem problem = makeRobustProblem(graph, {});
    const auto built = makeWeightings(problem, [] { return false; });
    ASSERT_TRUE(built.has_value());
    const Weightings& weightings = *built;
    ASSERT_EQ(weightings.count, c.rows);
    for (std::int32_t j = 0; j < weightings.count; ++j) {
      std::int64_t sum = 0;
      for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
        const std::int64_t multiplier = weightings.multiplier(j, s);
        // Row j picks out scenario j, and the row after the last scenario counts them all. For two
        // scenarios the rows are (1, 0), (0, 1) and (1, 1), with divisors 1, 1 and 2.
        const bool counted = j == s || j == problem.scenarioCount;
        EXPECT_EQ(multiplier, counted ? 1 : 0);
        sum += multiplier;
      }
      EXPECT_EQ(weightings.divisor[j], sum);
    }
    std::vector<std::int64_t> weighed(static_cast<std::size_t>(weightings.count));
    for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
      weightings.weigh(problem.weightsOf(v), weighed.data());
      const std::int64_t* of = weightings.of(v);
      EXPECT_EQ(std::vector<std::int64_t>(of, of + weightings.count), weighed) << v;
    }
    EXPECT_EQ(makeWeightings(problem).vertexWeights, weightings.vertexWeights);
  }
}

TEST(Weightings, StopWhenAsked) {
  const Graph graph = testing::graphFromText(randomInstanceText({300, 600, 3, 1, 9, 4}));
  const RobustProblem problem = makeRobustProblem(graph, {});
  // The graph must be large enough for the build to ask at least four times, or the last case
  // would finish and return a table.
  for (const std::int32_t at : {1, 2, 4}) {
    SCOPED_TRACE("stop at question " + std::to_string(at));
    std::int32_t asked = 0;
    EXPECT_FALSE(makeWeightings(problem, [&] { return ++asked == at; }).has_value());
    EXPECT_EQ(asked, at);
  }
}

}  // namespace
}  // namespace robust_mis
