#include "exact/robust_problem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace robust_mis {
namespace {

TEST(RobustProblem, DropsUselessVerticesFixesIsolatedHarmlessOnesAndSortsTheRest) {
  //  0 - 1 - 2    3 alone    4 alone
  const char* text = "5 2 2 e 0 1 e 1 2  3 -1 0 4 0  2 5 -3 1 0";
  struct Case {
    std::vector<std::int32_t> scenarios;
    std::vector<std::int32_t> kept;  // original numbers, in the problem's order
    VertexList fixed;
    std::vector<std::int64_t> fixedSums;
  } cases[] = {
      // 2 and 4 never help; 3 has no neighbour and no negative weight; of 0
      // (total 5) and 1 (total 4) the heavier comes first.
      {{}, {0, 1}, {3}, {4, 1}},
      // Scenario 1 alone: 1 (weight 5) before 0 (weight 2).
      {{1}, {1, 0}, {3}, {1}},
      // Scenario 0 alone: 1 no longer helps, so 0 has no neighbour left that
      // helps and is fixed too.
      {{0}, {}, {0, 3}, {7}},
  };
  const Graph graph = testing::graphFromText(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scenarios));
    const RobustProblem problem = makeRobustProblem(graph, c.scenarios);
    EXPECT_EQ(problem.originalVertex, c.kept);
    EXPECT_EQ(problem.vertexCount, static_cast<std::int32_t>(c.kept.size()));
    EXPECT_EQ(problem.fixedVertices, c.fixed);
    EXPECT_EQ(problem.fixedSums, c.fixedSums);
  }
}

TEST(RobustProblem, KeepsEdgesAndWeightsUnderTheNewNumbers) {
  const Graph graph = testing::graphFromText("4 3 2 e 0 1 e 1 2 e 2 3  5 3 8 1  2 7 4 6");
  const RobustProblem problem = makeRobustProblem(graph, {});
  ASSERT_EQ(problem.vertexCount, 4);
  for (std::int32_t a = 0; a < 4; ++a) {
    const std::int32_t u = problem.originalVertex[a];
    EXPECT_EQ(problem.weightsOf(a)[0], graph.scenarioWeights[0][u]);
    EXPECT_EQ(problem.weightsOf(a)[1], graph.scenarioWeights[1][u]);
    for (std::int32_t b = 0; b < 4; ++b) {
      const std::int32_t v = problem.originalVertex[b];
      const bool adjacent = (problem.adjacencyRow(a)[b >> 6] >> (b & 63)) & 1u;
      EXPECT_EQ(adjacent, u != v && graph.adjacency.test(u, v)) << u << "-" << v;
    }
  }
  EXPECT_EQ(originalSet(problem, {3, 0}),
            (VertexList{problem.originalVertex[0], problem.originalVertex[3]}));
}

TEST(RobustProblem, ARecordJoiningAVertexToItselfBarsNothing) {
  const Graph graph = testing::graphFromText("2 1 1 e 0 0  4 5");
  const RobustProblem problem = makeRobustProblem(graph, {});
  EXPECT_EQ(problem.vertexCount, 0);
  EXPECT_EQ(problem.fixedVertices, (VertexList{0, 1}));
  EXPECT_EQ(problem.fixedSums, (std::vector<std::int64_t>{9}));
}

}  // namespace
}  // namespace robust_mis
