/*
 * Checks that reduceProblem shrinks a RobustProblem without losing its optimum. Graph text becomes
 * a Graph, then a RobustProblem, then a reduction; leftOf picks the problem to look at, and an
 * exhaustive search over it is compared with brute force on the graph. Further tests pin down
 * which vertices the rules fix or remove, that bit rows and neighbour arrays lead to the same
 * outcome, and that a reduction stopped early still holds. Three vertex numberings meet here, the
 * graph's, the problem's and the reduced problem's, so sets are mapped before they are compared.
 */
#include "exact/problem_reductions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "exact/brute_force.h"
#include "model/bit_row.h"
#include "model/random_instance.h"
#include "test_support.h"

namespace robust_mis {
namespace {

using testing::allScenarios;
using testing::bruteForce;
using testing::graphFromText;
using testing::isIndependentSet;
using testing::robustValueOf;

// The best robust value over the independent sets of a problem, its fixed
// vertices included, and one set reaching it (kept numbering).
struct ProblemOptimum {
  // Starts so low that the first complete set, the empty one, is taken even when fixed vertices
  // make its value negative.
  std::int64_t value = std::numeric_limits<std::int64_t>::min();
  std::vector<std::int32_t> set;
};

// Decides vertex next both ways, left out first, and weighs the set once all are decided. Up to
// 2^n sets are tried, so it suits only small problems, and it needs bit rows for the adjacency
// test. On return, set and sums are as the caller passed them.
void searchAll(const RobustProblem& problem, std::int32_t next, std::vector<std::int32_t>& set,
               std::vector<std::int64_t>& sums, ProblemOptimum& best) {
  if (next == problem.vertexCount) {
    const bool empty = set.empty() && problem.fixedVertices.empty();
    const std::int64_t value = empty ? 0 : *std::min_element(sums.begin(), sums.end());
    // Ties keep the set found first, so the empty set wins over others of equal value.
    if (value > best.value) best = {value, set};
    return;
  }
  searchAll(problem, next + 1, set, sums, best);
  for (const std::int32_t u : set) {
    // Returning here leaves nothing to undo, as this call changes set and sums only further down.
    if (bits::test(problem.adjacencyRow(next), u)) return;
  }
  const std::int64_t* weights = problem.weightsOf(next);
  for (std::size_t s = 0; s < sums.size(); ++s) sums[s] += weights[s];
  set.push_back(next);
  searchAll(problem, next + 1, set, sums, best);
  set.pop_back();
  for (std::size_t s = 0; s < sums.size(); ++s) sums[s] -= weights[s];
}

ProblemOptimum problemOptimum(const RobustProblem& problem) {
  ProblemOptimum best;
  std::vector<std::int32_t> set;
  // Starting from the fixed vertices' sums makes the values comparable with those of the whole
  // graph, though the fixed vertices are never in the set.
  std::vector<std::int64_t> sums = problem.fixedSums;
  searchAll(problem, 0, set, sums, best);
  return best;
}

// The problem a reduction leaves: its own, or the one reduced when no rule
// applied.
const RobustProblem& leftOf(const ProblemReduction& reduction, const RobustProblem& problem) {
  // When no rule applied, the reduction's own problem is not used. The result refers into one of
  // the arguments, so both must outlive it.
  return reduction.changed() ? reduction.problem : problem;
}

std::vector<std::int32_t> sorted(std::vector<std::int32_t> list) {
  std::sort(list.begin(), list.end());
  return list;
}

// In the cycle with a chord, 0 and 2 are adjacent and both touch 1 and 3; 2 weighs 9 against 1, so
// it can replace 0 in any set and 0 goes. In the path left, 1 and 3 have one neighbour each but
// weigh less than 2, so no further rule applies.
TEST(ProblemReductions, EachRuleFiresWhereItHoldsInEveryScenarioAndNowhereElse) {
  // Original vertex numbers: fixed in the set, removed, and kept.
  const struct {
    const char* name;
    const char* text;
    std::vector<std::int32_t> fixed;
    std::vector<std::int32_t> removed;
    std::vector<std::int32_t> kept;
  } cases[] = {
      {"degree one, then an isolated vertex", "3 2 1 e 0 1 e 1 2  5 3 4", {0, 2}, {1}, {}},
      {"degree one, heavier only in one scenario", "2 1 2 e 0 1  5 3  1 2", {}, {}, {0, 1}},
      {"domination where a negative weight bars fixing", "2 1 2 e 0 1  5 3  -1 -2", {}, {1}, {0}},
      {"a triangle's heaviest vertex",
       "4 3 2 e 0 1 e 1 2 e 0 2  4 9 2 7  3 8 3 1",
       {1, 3},
       {0, 2},
       {}},
      {"a triangle whose heaviest vertex differs by scenario",
       "3 3 2 e 0 1 e 1 2 e 0 2  4 9 2  9 4 2",
       {},
       {2},
       {0, 1}},
      {"domination in a cycle with a chord",
       "4 5 1 e 0 1 e 1 2 e 2 3 e 3 0 e 0 2  1 5 9 2",
       {},
       {0},
       {1, 2, 3}},
      {"a four-cycle: no rule", "4 4 1 e 0 1 e 1 2 e 2 3 e 3 0  5 6 7 8", {}, {}, {0, 1, 2, 3}},
      {"degree one, equal weights", "2 1 1 e 0 1  5 5", {0}, {1}, {}},
      {"degree one, equal in one scenario and heavier in the other",
       "2 1 2 e 0 1  5 5  6 3",
       {0},
       {1},
       {}},
      // 0 is visited first and meets no rule; fixing 3 removes 1, after which
      // 0 has the one neighbour 2 and must be visited again.
      {"a removal makes a vertex visited before simplicial",
       "4 3 1 e 0 1 e 0 2 e 1 3  10 5 3 8",
       {0, 3},
       {1, 2},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Graph graph = graphFromText(c.text);
    const RobustProblem problem = makeRobustProblem(graph, {});
    const ProblemReduction reduction = reduceProblem(problem);
    std::vector<std::int32_t> removed;
    // These are numbers of the problem before reduction, so its map is the one to read, not the
    // reduced problem's.
    for (const std::int32_t v : reduction.removed) {
      removed.push_back(problem.originalVertex[static_cast<std::size_t>(v)]);
    }
    const RobustProblem& left = leftOf(reduction, problem);
    // Compared unsorted: the fixed vertices come in increasing order even where they were fixed in
    // another, as 3 before 0 in the last case.
    EXPECT_EQ(left.fixedVertices, c.fixed);
    EXPECT_EQ(sorted(removed), c.removed);
    EXPECT_EQ(sorted(left.originalVertex), c.kept);
  }
}

TEST(ProblemReductions, KeepTheOptimumOnRandomSmallGraphs) {
  // Brute force over the graph against brute force over the reduced problem,
  // from empty to dense graphs, one to five scenarios, weights of both signs
  // and zeros; an optimal set of the reduced problem, mapped back, is one of
  // the graph.
  const InstanceShape shapes[] = {
      {12, 0, 2, -5, 20, 0},   {14, 8, 1, 1, 9, 0},      {10, 45, 3, -10, 30, 0},
      {18, 20, 1, -3, 20, 0},  {18, 30, 2, 0, 3, 0},     {20, 25, 3, 1, 100, 0},
      {20, 60, 5, -20, 50, 0}, {22, 30, 4, -5, 15, 0},   {24, 40, 3, 0, 3, 0},
      {24, 90, 1, 1, 100, 0},  {24, 150, 5, -50, 60, 0}, {16, 110, 2, -30, 30, 0},
      {21, 20, 4, -2, 10, 0},  {24, 24, 1, 0, 1, 0},
  };
  std::size_t fixed = 0;
  std::size_t removed = 0;
  for (InstanceShape shape : shapes) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      shape.seed = seed;
      SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                   std::to_string(shape.edgeCount) + " edges, " +
                   std::to_string(shape.scenarioCount) + " scenarios, seed " +
                   std::to_string(seed));
      const Graph graph = graphFromText(randomInstanceText(shape));
      const std::int64_t optimum = bruteForce(graph, allScenarios(graph)).optimum;
      const RobustProblem problem = makeRobustProblem(graph, {});
      const ProblemReduction reduction = reduceProblem(problem);
      fixed += reduction.fixed.size();
      removed += reduction.removed.size();
      const RobustProblem& left = leftOf(reduction, problem);
      // The three counts must add up, so that no vertex is lost or counted twice.
      EXPECT_EQ(static_cast<std::size_t>(left.vertexCount) + reduction.fixed.size() +
                    reduction.removed.size(),
                static_cast<std::size_t>(problem.vertexCount));
      const ProblemOptimum best = problemOptimum(left);
      EXPECT_EQ(best.value, optimum);
      const VertexList mapped = originalSet(left, best.set);
      // Two routes lead back to the graph: straight from the reduced problem, or first to the
      // numbers of the problem it came from. Both must bring in the fixed vertices and agree.
      EXPECT_EQ(originalSet(problem, expandedSet(reduction, best.set)), mapped);
      EXPECT_TRUE(isIndependentSet(graph, mapped));
      EXPECT_EQ(robustValueOf(graph, mapped, allScenarios(graph)), optimum);
    }
  }
  // Without these totals the test could pass with a reduction that never does anything.
  EXPECT_GT(fixed, 0u);
  EXPECT_GT(removed, 0u);
}

TEST(ProblemReductions, TheNeighbourArraysGiveWhatTheBitRowsGive) {
  // The rules read the bit rows when the problem has them, the arrays
  // otherwise: the same vertices fixed and removed, the same problem left.
  const InstanceShape shapes[] = {
      {60, 40, 1, 1, 9, 0},   {80, 120, 1, 1, 3, 0},    {70, 300, 3, -5, 30, 0},
      {50, 900, 2, 1, 20, 0}, {200, 400, 3, 0, 5, 0},   {120, 3000, 1, 1, 100, 0},
      {300, 450, 2, 1, 1, 0}, {40, 700, 5, -20, 50, 0},
  };
  for (InstanceShape shape : shapes) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      shape.seed = seed;
      SCOPED_TRACE(std::to_string(shape.vertexCount) + " vertices, " +
                   std::to_string(shape.edgeCount) + " edges, seed " + std::to_string(seed));
      const Graph graph = graphFromText(randomInstanceText(shape));
      const RobustProblem withRows = makeRobustProblem(graph, {}, BitRows::kBuild);
      const RobustProblem arraysOnly = makeRobustProblem(graph, {}, BitRows::kNone);
      ASSERT_FALSE(arraysOnly.hasBitRows() && arraysOnly.vertexCount > 0);
      const ProblemReduction byRows = reduceProblem(withRows);
      const ProblemReduction byArrays = reduceProblem(arraysOnly);
      EXPECT_EQ(byArrays.fixed, byRows.fixed);
      EXPECT_EQ(byArrays.removed, byRows.removed);
      EXPECT_EQ(byArrays.fromVertex, byRows.fromVertex);
      const RobustProblem& left = leftOf(byArrays, arraysOnly);
      const RobustProblem& leftByRows = leftOf(byRows, withRows);
      EXPECT_EQ(left.neighbourOffsets, leftByRows.neighbourOffsets);
      EXPECT_EQ(left.neighbourTargets, leftByRows.neighbourTargets);
      EXPECT_EQ(left.originalVertex, leftByRows.originalVertex);
      EXPECT_EQ(left.fixedVertices, leftByRows.fixedVertices);
      EXPECT_EQ(left.fixedSums, leftByRows.fixedSums);
      // The reduction must not build rows for a problem that came without them.
      EXPECT_TRUE(left.adjacency.empty());
    }
  }
}

TEST(ProblemReductions, StoppedPartWayKeepWhatTheyDidAndTheOptimum) {
  const Graph graph = graphFromText(randomInstanceText({24, 20, 2, 1, 20, 5}));
  const std::int64_t optimum = bruteForce(graph, allScenarios(graph)).optimum;
  const RobustProblem problem = makeRobustProblem(graph, {});
  const auto all = static_cast<std::size_t>(problem.vertexCount);
  // Each stop comes later than the one before, so the count left may only fall or stay; the values
  // of at must therefore rise.
  std::size_t before = all + 1;
  for (const std::int32_t at : {1, 2, 5, 12}) {
    SCOPED_TRACE("stop at question " + std::to_string(at));
    std::int32_t asked = 0;
    // Answers yes at question number at and no at all others, so asked ends equal to at only if
    // the reduction stops asking after that yes.
    const ProblemReduction reduction = reduceProblem(problem, [&] { return ++asked == at; });
    EXPECT_EQ(asked, at);
    const RobustProblem& reduced = leftOf(reduction, problem);
    const auto left = static_cast<std::size_t>(reduced.vertexCount);
    EXPECT_LE(left, before);
    before = left;
    EXPECT_EQ(problemOptimum(reduced).value, optimum);
  }
  // The last stop comes late enough for at least one rule to have applied.
  EXPECT_LT(before, all);
}

}  // namespace
}  // namespace robust_mis
