/*
 * Solves the independent set problem of one component by restating it as a RobustProblem with a
 * single scenario and running RobustBranchAndBound on that. componentProblem leaves out, fixes or
 * renumbers the vertices; solveComponentByBitSet searches the kept ones on top of the fixed weight
 * and turns the result back into the component's own numbers. bitSetComponentSolver pairs the size
 * test with the solver for the caller.
 */
#include "exact/bit_set_components.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "exact/robust_branch_and_bound.h"
#include "exact/robust_problem.h"
#include "exact/weightings.h"
#include "model/bit_row.h"

namespace robust_mis {

namespace {

// As the whole-graph search: conflict absorption pays below this density.
constexpr double kSparseDensity = 0.3;

// The component as a problem of one scenario: the vertices of positive
// weight kept, heaviest first (ties: lower number), those without a kept
// neighbour fixed.
RobustProblem componentProblem(const ComponentGraph& component) {
  const auto n = static_cast<std::int32_t>(component.weights.size());
  const auto weightOf = [&](std::int32_t v) {
    return component.weights[static_cast<std::size_t>(v)];
  };
  std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(n));
  for (const auto& [u, v] : component.edges) {
    // An edge to a vertex of no positive weight is dropped, so with weights 5 and -2 joined by an
    // edge, the first vertex counts as isolated and is fixed.
    if (weightOf(u) <= 0 || weightOf(v) <= 0) continue;
    lists[static_cast<std::size_t>(u)].push_back(v);
    lists[static_cast<std::size_t>(v)].push_back(u);
  }
  RobustProblem problem;
  problem.scenarioCount = 1;
  problem.fixedSums.assign(1, 0);
  std::vector<std::int32_t> kept;
  for (std::int32_t v = 0; v < n; ++v) {
    if (weightOf(v) <= 0) continue;
    if (lists[static_cast<std::size_t>(v)].empty()) {
      problem.fixedVertices.push_back(v);
      problem.fixedSums[0] += weightOf(v);
    } else {
      kept.push_back(v);
    }
  }
  // kept was filled in ascending order, so a stable sort is what breaks ties by lower number:
  // weights 4, 7, 4 give the order 1, 0, 2.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](std::int32_t a, std::int32_t b) { return weightOf(a) > weightOf(b); });
  std::vector<std::int32_t> keptNumber(static_cast<std::size_t>(n), -1);
  for (std::size_t a = 0; a < kept.size(); ++a) {
    keptNumber[static_cast<std::size_t>(kept[a])] = static_cast<std::int32_t>(a);
  }
  const auto count = static_cast<std::int32_t>(kept.size());
  problem.vertexCount = count;
  problem.originalVertex = kept;
  problem.words = bits::wordsFor(count);
  problem.adjacency.assign(problem.words * kept.size(), 0);
  for (std::int32_t a = 0; a < count; ++a) {
    const std::int32_t v = kept[static_cast<std::size_t>(a)];
    problem.weights.push_back(weightOf(v));
    const auto first = static_cast<std::ptrdiff_t>(problem.neighbourTargets.size());
    for (const std::int32_t u : lists[static_cast<std::size_t>(v)]) {
      // Never -1 here: a listed neighbour has positive weight and a non-empty list itself, so it
      // was kept too.
      problem.neighbourTargets.push_back(keptNumber[static_cast<std::size_t>(u)]);
    }
    // Renumbering by weight upsets the order of the targets, so this vertex's stretch is sorted
    // anew.
    std::sort(problem.neighbourTargets.begin() + first, problem.neighbourTargets.end());
    problem.neighbourOffsets.push_back(static_cast<std::int64_t>(problem.neighbourTargets.size()));
    std::uint64_t* row = problem.adjacency.data() + static_cast<std::size_t>(a) * problem.words;
    for (const std::int32_t b : problem.neighboursOf(a)) bits::set(row, b);
  }
  return problem;
}

}  // namespace

bool bitSetTakesComponent(std::int32_t vertices, std::int64_t edges) {
  // Average degree is 2 * edges / vertices, multiplied out to avoid the division: 100 vertices
  // need at least 300 edges.
  return vertices <= kMostBitSetComponentVertices &&
         2 * static_cast<double>(edges) >=
             kLeastBitSetComponentDegree * static_cast<double>(vertices);
}

ComponentSolution solveComponentByBitSet(const ComponentGraph& component, std::int64_t floor,
                                         RunStop& stop) {
  const RobustProblem problem = componentProblem(component);
  ComponentSolution solution;
  const std::int64_t fixed = problem.fixedSums[0];
  // With nothing left to search the fixed vertices are the optimum; they count as found only when
  // strictly above the floor, but the bound holds either way.
  if (problem.vertexCount == 0) {
    solution.found = fixed > floor;
    solution.value = fixed;
    if (solution.found) solution.vertices = problem.fixedVertices;
    solution.bound = fixed;
    return solution;
  }
  const Weightings weightings = makeWeightings(problem);
  const double pairs =
      static_cast<double>(problem.vertexCount) * static_cast<double>(problem.vertexCount - 1);
  // Each edge appears twice among the targets and pairs counts ordered pairs, so the ratio is the
  // density: 10 vertices give 90 pairs, and 13 edges (26 targets) are below the limit of 27 while
  // 14 are not.
  const bool sparse = static_cast<double>(problem.neighbourTargets.size()) < kSparseDensity * pairs;
  RobustBranchAndBound search(problem, weightings, sparse);
  std::vector<std::uint64_t> all(problem.words, 0);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) bits::set(all.data(), v);
  std::vector<std::int64_t> baseSums(static_cast<std::size_t>(weightings.count));
  weightings.weigh(problem.fixedSums.data(), baseSums.data());
  const RobustBranchAndBound::Outcome outcome =
      search.search(all.data(), baseSums.data(), floor, false, stop);
  solution.complete = outcome.complete;
  solution.nodes = search.nodes();
  if (search.found()) {
    solution.found = true;
    solution.value = search.bestValue();
    solution.vertices = originalSet(problem, search.bestSet());
  }
  // A finished search proves that no set beats the larger of the floor and the value found, so 52
  // found over a floor of 40 gives 52; a stopped one passes on its own bound.
  solution.bound = outcome.complete ? std::max(floor, solution.value) : outcome.bound;
  return solution;
}

ComponentSolver bitSetComponentSolver() { return {bitSetTakesComponent, solveComponentByBitSet}; }

}  // namespace robust_mis
