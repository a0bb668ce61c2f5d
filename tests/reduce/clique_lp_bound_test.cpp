/*
 * Checks the clique relaxation's upper bound on graphs small enough for brute force to give the
 * true optimum. Each test parses or generates a graph, wraps its scenario 0 in a ReducibleGraph
 * and passes the bound all vertices with their weights. The expectations run from validity on
 * random graphs, through exact values and closeness on graphs made of cliques, to the fallback
 * when a stop comes at once.
 */
#include "reduce/clique_lp_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "reduce/reducible_graph.h"
#include "reduce/split_clique_cover.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::bruteForce;
using testing::describe;
using testing::graphFromText;
using testing::RandomCase;

constexpr std::int32_t kRounds = 200;

// Takes ids without asking whether they are present, which fits here because no test in this file
// reduces its graph.
std::vector<std::int32_t> allOf(const ReducibleGraph& graph) {
  std::vector<std::int32_t> vertices;
  for (std::int32_t v = 0; v < graph.size(); ++v) vertices.push_back(v);
  return vertices;
}

// Scenario 0's weights, as the bound reads them.
std::vector<std::int64_t> weightsOf(const ReducibleGraph& graph) {
  std::vector<std::int64_t> y;
  for (std::int32_t v = 0; v < graph.size(); ++v) y.push_back(graph.weightsOf(v)[0]);
  return y;
}

// A grid with diagonals: every 2 x 2 block is a clique of four.
std::string kingGrid(std::int32_t rows, std::int32_t columns) {
  std::string edges;
  std::int32_t count = 0;
  // Vertices are numbered row by row, so with six columns row 1, column 2 is vertex 8.
  const auto at = [columns](std::int32_t r, std::int32_t c) { return r * columns + c; };
  const auto join = [&](std::int32_t a, std::int32_t b) {
    edges += "e " + std::to_string(a) + " " + std::to_string(b) + "\n";
    ++count;
  };
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < columns; ++c) {
      // Each cell joins only its right, lower, lower-right and lower-left neighbours, so every
      // edge is written once and count matches the lines.
      if (c + 1 < columns) join(at(r, c), at(r, c + 1));
      if (r + 1 < rows) join(at(r, c), at(r + 1, c));
      if (r + 1 < rows && c + 1 < columns) join(at(r, c), at(r + 1, c + 1));
      if (r + 1 < rows && c > 0) join(at(r, c), at(r + 1, c - 1));
    }
  }
  std::string weights;
  for (std::int32_t v = 0; v < rows * columns; ++v) {
    // Weights lie between 1 and 50: vertex 0 gets 12, vertex 1 gets 49, vertex 2 gets 36.
    weights += std::to_string(1 + (v * 37 + 11) % 50) + (v + 1 < rows * columns ? " " : "\n");
  }
  // The header needs the edge count, so it is put together after the loops.
  return std::to_string(rows * columns) + " " + std::to_string(count) + " 1\n" + edges + weights;
}

TEST(CliqueLpBound, NeverBelowTheBestSetOnRandomGraphs) {
  for (const RandomCase& c : testing::kSmallRandomCases) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(describe(c, seed));
      const Graph graph = testing::randomCaseGraph(c, seed);
      const ReducibleGraph reducible(graph, {0});
      CliqueLpBound lp;
      // The bound must hold after any number of rounds, not just near convergence; one object
      // serves all three calls.
      for (const std::int32_t rounds : {1, 10, kRounds}) {
        EXPECT_GE(lp.bound(reducible, allOf(reducible), weightsOf(reducible), rounds),
                  bruteForce(graph, {0}).optimum);
      }
      EXPECT_EQ(lp.primal().size(), static_cast<std::size_t>(graph.vertexCount));
    }
  }
}

TEST(CliqueLpBound, IsTightWhereTheCliquesAreAndRoundsAnOddCycleDown) {
  struct Case {
    const char* name;
    std::string text;
    std::int64_t optimum;
  };
  const Case cases[] = {
      // One clique pays its heaviest member.
      {"a clique of four", "4 6 1\ne 0 1\ne 0 2\ne 0 3\ne 1 2\ne 1 3\ne 2 3\n5 3 2 1\n", 5},
      // The relaxation is 2.5, the bound its floor.
      {"a five-cycle", "5 5 1\ne 0 1\ne 1 2\ne 2 3\ne 3 4\ne 4 0\n1 1 1 1 1\n", 2},
      // Edges only: no clique beyond them.
      {"a path", "4 3 1\ne 0 1\ne 1 2\ne 2 3\n4 1 1 4\n", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(c.text);
    const ReducibleGraph reducible(graph, {0});
    CliqueLpBound lp;
    EXPECT_EQ(lp.bound(reducible, allOf(reducible), weightsOf(reducible), kRounds), c.optimum);
  }
  // Far tighter than the greedy cover where the graph is made of cliques.
  const Graph grid = graphFromText(kingGrid(4, 6));
  const ReducibleGraph reducible(grid, {0});
  const std::int64_t optimum = bruteForce(grid, {0}).optimum;
  CliqueLpBound lp;
  SplitCliqueCover cover(reducible.size());
  const std::int64_t relaxed = lp.bound(reducible, allOf(reducible), weightsOf(reducible), kRounds);
  EXPECT_GE(relaxed, optimum);
  EXPECT_LE(relaxed, cover.bound(reducible, allOf(reducible), weightsOf(reducible)));
  // Integer division rounds the allowed gap down. Six 2 x 2 blocks cover the grid, so the optimum
  // is at most 6 * 50 = 300 and the gap at most 6.
  EXPECT_LE(relaxed - optimum, optimum / 50);
}

TEST(CliqueLpBound, StoppedBeforeARoundIsTheSumOfPositiveWeights) {
  const Graph graph = graphFromText("3 3 1\ne 0 1\ne 1 2\ne 0 2\n4 -2 5\n");
  const ReducibleGraph reducible(graph, {0});
  CliqueLpBound lp;
  lp.stopWhen([] { return true; });
  // 4 + 5 = 9, with -2 left out. The triangle's best set weighs only 5, so 9 shows that no clique
  // tightened the result.
  EXPECT_EQ(lp.bound(reducible, allOf(reducible), weightsOf(reducible), kRounds), 9);
  EXPECT_TRUE(lp.primal().empty());
}

}  // namespace
}  // namespace robust_mis
