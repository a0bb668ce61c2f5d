/*
 * Checks how makeRobustProblem reduces a graph: which vertices it drops, fixes or keeps, how it
 * renumbers the kept ones, and that edges, weights and fixed sums survive the change. Small graphs
 * have their results written out, and larger random ones are compared with a plain recomputation
 * from the graph. The last tests hold variants of the build, without bit rows or with a stop
 * callback, against the ordinary one. Kept vertices carry new numbers, and originalVertex leads
 * back to the graph's.
 */
#include "exact/robust_problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

// The text holds one row of weights per scenario: 3 -1 0 4 0 for scenario 0 and 2 5 -3 1 0 for
// scenario 1. An empty scenario list selects them all.
TEST(RobustProblem, DropsUselessVerticesFixesIsolatedHarmlessOnesAndSortsTheRest) {
  //  0 - 1 - 2    3 alone    4 alone
  const char* text = "5 2 2 e 0 1 e 1 2  3 -1 0 4 0  2 5 -3 1 0";
  struct Case {
    std::vector<std::int32_t> scenarios;
    std::vector<std::int32_t> kept;  // original numbers, in the problem's order
    VertexList fixed;
    // One sum for each selected scenario, not for each in the graph: vertex 3 gives {4, 1} under
    // both, {1} under scenario 1 alone, and scenario 0 alone gives 3 + 4 = 7 from vertices 0 and
    // 3.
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
      // Neighbour b is bit b % 64 of word b / 64 in the row of a, both in the new numbers.
      const bool adjacent = (problem.adjacencyRow(a)[b >> 6] >> (b & 63)) & 1u;
      EXPECT_EQ(adjacent, u != v && graph.adjacency.test(u, v)) << u << "-" << v;
    }
  }
  // The members are passed as 3, 0 and come back with vertex 0's original first, so the result
  // does not follow the order of the input.
  EXPECT_EQ(originalSet(problem, {3, 0}),
            (VertexList{problem.originalVertex[0], problem.originalVertex[3]}));
}

// If the loop at vertex 0 counted as a neighbour, the vertex would be kept instead of fixed. With
// both fixed, the sum is 4 + 5 = 9 and no vertex is left to search.
TEST(RobustProblem, ARecordJoiningAVertexToItselfBarsNothing) {
  const Graph graph = testing::graphFromText("2 1 1 e 0 0  4 5");
  const RobustProblem problem = makeRobustProblem(graph, {});
  EXPECT_EQ(problem.vertexCount, 0);
  EXPECT_EQ(problem.fixedVertices, (VertexList{0, 1}));
  EXPECT_EQ(problem.fixedSums, (std::vector<std::int64_t>{9}));
}

TEST(RobustProblem, MatchesItsDefinitionOnLargerRandomGraphs) {
  // Rows of several words, weights of both signs, isolated vertices, records
  // joining a vertex to itself.
  const InstanceShape shapes[] = {
      {150, 400, 3, -20, 60, 1},
      {130, 60, 2, -5, 30, 2},
      {200, 5000, 4, -50, 10, 3},
      {70, 0, 1, -3, 3, 4},
  };
  for (const InstanceShape& shape : shapes) {
    SCOPED_TRACE("seed " + std::to_string(shape.seed));
    std::string text = randomInstanceText(shape);
    const Graph graph = testing::graphFromText(text);
    const RobustProblem problem = makeRobustProblem(graph, {});
    const std::int32_t n = graph.vertexCount;
    // A vertex is worth considering if its weight is positive in at least one scenario; zero does
    // not count.
    const auto helps = [&](std::int32_t v) {
      for (const auto& weights : graph.scenarioWeights) {
        if (weights[v] > 0) return true;
      }
      return false;
    };
    // One negative weight is enough to keep a vertex from being fixed, since taking it could then
    // lower a scenario's sum.
    const auto hurts = [&](std::int32_t v) {
      for (const auto& weights : graph.scenarioWeights) {
        if (weights[v] < 0) return true;
      }
      return false;
    };
    VertexList fixed;
    std::vector<std::int32_t> kept;
    for (std::int32_t v = 0; v < n; ++v) {
      if (!helps(v)) continue;
      bool alone = !hurts(v);
      // The scan ends at the first neighbour that helps. Neighbours that never help are dropped
      // anyway, so they do not stand in the way of fixing v, and neither does an edge from v to
      // itself.
      for (std::int32_t u = 0; u < n && alone; ++u) {
        alone = u == v || !helps(u) || !graph.adjacency.test(v, u);
      }
      (alone ? fixed : kept).push_back(v);
    }
    // Compared as it stands, so the fixed vertices must be in ascending order; the kept ones are
    // ordered by weight and are sorted first. In the last shape, with one scenario and no edges, a
    // helpful vertex is always fixed, so nothing is kept and the loops below do not run.
    EXPECT_EQ(problem.fixedVertices, fixed);
    std::vector<std::int32_t> sortedKept = problem.originalVertex;
    std::sort(sortedKept.begin(), sortedKept.end());
    EXPECT_EQ(sortedKept, kept);
    for (std::int32_t a = 0; a < problem.vertexCount; ++a) {
      std::vector<std::int32_t> expected;
      for (std::int32_t b = 0; b < problem.vertexCount; ++b) {
        const bool joined =
            a != b && graph.adjacency.test(problem.originalVertex[a], problem.originalVertex[b]);
        EXPECT_EQ(((problem.adjacencyRow(a)[b >> 6] >> (b & 63)) & 1u) != 0, joined)
            << a << "-" << b;
        if (joined) expected.push_back(b);
      }
      const auto row = problem.neighboursOf(a);
      // Expected was filled with b rising, so this also requires each neighbour array to be
      // ascending and free of duplicates.
      EXPECT_EQ(std::vector<std::int32_t>(row.begin(), row.end()), expected) << a;
    }
    EXPECT_EQ(problem.adjacency.size(), problem.words * kept.size());
  }
}

TEST(RobustProblem, WithoutBitRowsTheSameNeighbourArraysAndNoMatrix) {
  for (const InstanceShape shape :
       {InstanceShape{300, 900, 3, -10, 40, 5}, InstanceShape{120, 5000, 1, 1, 9, 2}}) {
    const Graph graph = testing::graphFromText(randomInstanceText(shape));
    const RobustProblem withRows = makeRobustProblem(graph, {});
    const RobustProblem arraysOnly = makeRobustProblem(graph, {}, BitRows::kNone);
    EXPECT_TRUE(withRows.hasBitRows());
    EXPECT_FALSE(arraysOnly.hasBitRows());
    EXPECT_TRUE(arraysOnly.adjacency.empty());
    // The neighbour arrays hold new numbers, so they can only be compared if both builds order the
    // vertices alike.
    EXPECT_EQ(arraysOnly.originalVertex, withRows.originalVertex);
    EXPECT_EQ(arraysOnly.neighbourOffsets, withRows.neighbourOffsets);
    EXPECT_EQ(arraysOnly.neighbourTargets, withRows.neighbourTargets);
    EXPECT_EQ(arraysOnly.weights, withRows.weights);
    EXPECT_EQ(arraysOnly.fixedVertices, withRows.fixedVertices);
  }
}

TEST(RobustProblem, TheStoppableBuildGivesTheSameProblemOrNone) {
  const Graph graph = testing::graphFromText(randomInstanceText({300, 900, 3, -10, 40, 5}));
  const RobustProblem plain = makeRobustProblem(graph, {2, 0});
  // With a callback the build returns an optional, which is empty only when the callback has asked
  // for a stop. The scenarios are listed as 2, 0 in both builds, so the weights and fixed sums can
  // be compared directly.
  const auto never = makeRobustProblem(graph, {2, 0}, [] { return false; });
  ASSERT_TRUE(never.has_value());
  EXPECT_EQ(never->originalVertex, plain.originalVertex);
  EXPECT_EQ(never->adjacency, plain.adjacency);
  EXPECT_EQ(never->neighbourOffsets, plain.neighbourOffsets);
  EXPECT_EQ(never->neighbourTargets, plain.neighbourTargets);
  EXPECT_EQ(never->weights, plain.weights);
  EXPECT_EQ(never->fixedVertices, plain.fixedVertices);
  EXPECT_EQ(never->fixedSums, plain.fixedSums);
  // Asked every 64 vertices of each pass: a stop at any question ends it.
  for (const std::int32_t at : {1, 3, 6, 9}) {
    SCOPED_TRACE("stop at question " + std::to_string(at));
    std::int32_t asked = 0;
    // The callback answers true only once, at question number at. A build that ignored it would go
    // on asking and push the count past at. With 300 vertices a pass asks at most five times, so 6
    // and 9 fall after the first pass.
    EXPECT_FALSE(makeRobustProblem(graph, {}, [&] { return ++asked == at; }).has_value());
    EXPECT_EQ(asked, at);
  }
  // The scenarios are checked before anything is asked.
  EXPECT_THROW(makeRobustProblem(graph, {3}, [] { return true; }), std::invalid_argument);
}

}  // namespace
}  // namespace robust_mis
