/*
 * Shrinks a graph with several weightings of its vertices to the part a max-min search over
 * independent sets has to decide, and maps answers back. The scenario list is checked first; one
 * pass then classifies the vertices by the signs of their weights, a second drops, fixes or keeps
 * them, and a third writes the kept ones under new numbers 0 to count - 1. Searches work in those
 * new numbers, starting from the scenario sums of the fixed vertices. originalSet undoes the
 * renumbering and puts the fixed vertices back, so a kept set means nothing without the problem it
 * came from.
 */
#include "exact/robust_problem.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>

#include "model/bit_row.h"

namespace robust_mis {

// An empty list stands for all the graph's scenarios, in order. Otherwise the caller's order is
// kept, and position s in the result becomes scenario s of the reduced problem. An index out of
// range or given twice throws std::invalid_argument.
std::vector<std::int32_t> chosenScenarios(const Graph& graph,
                                          const std::vector<std::int32_t>& scenarios) {
  std::vector<std::int32_t> chosen = scenarios;
  if (chosen.empty()) {
    chosen.resize(static_cast<std::size_t>(graph.scenarioCount));
    std::iota(chosen.begin(), chosen.end(), 0);
  }
  std::vector<bool> seen(static_cast<std::size_t>(std::max(graph.scenarioCount, 0)), false);
  for (const std::int32_t s : chosen) {
    if (s < 0 || s >= graph.scenarioCount) {
      throw std::invalid_argument("scenario " + std::to_string(s) + " is outside 0.." +
                                  std::to_string(graph.scenarioCount - 1));
    }
    // A repeated scenario would count twice in the totals that later order the vertices.
    if (seen[static_cast<std::size_t>(s)]) {
      throw std::invalid_argument("scenario " + std::to_string(s) + " is chosen twice");
    }
    seen[static_cast<std::size_t>(s)] = true;
  }
  return chosen;
}

RobustProblem makeRobustProblem(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                                BitRows rows, KeptOrder order) {
  // The stop question always answers no here, so the optional holds a problem and can be
  // dereferenced.
  return *makeRobustProblem(
      graph, scenarios, [] { return false; }, rows, order);
}

std::optional<RobustProblem> makeRobustProblem(const Graph& graph,
                                               const std::vector<std::int32_t>& scenarios,
                                               const std::function<bool()>& shouldStop,
                                               BitRows rows, KeptOrder order) {
  const std::vector<std::int32_t> chosen = chosenScenarios(graph, scenarios);
  // Asked before every 64th vertex of a pass.
  const auto stopAt = [&shouldStop](std::int32_t v) { return (v & 63) == 0 && shouldStop(); };

  RobustProblem problem;
  const std::int32_t n = graph.vertexCount;
  const auto k = static_cast<std::int32_t>(chosen.size());
  problem.scenarioCount = k;
  problem.fixedSums.assign(static_cast<std::size_t>(k), 0);
  // Here s is a position in `chosen`, not the graph's scenario number: with chosen = {4, 1},
  // weight(v, 0) reads scenario 4.
  auto weight = [&](std::int32_t v, std::int32_t s) -> std::int64_t {
    return graph.scenarioWeights[static_cast<std::size_t>(chosen[static_cast<std::size_t>(s)])]
                                [static_cast<std::size_t>(v)];
  };

  // 1. Drop the vertices that cannot help; fix the harmless ones that have no
  // neighbour among the others that can.
  std::vector<bool> helpful(static_cast<std::size_t>(n), false);
  std::vector<bool> harmless(static_cast<std::size_t>(n), false);
  // Summed over the chosen scenarios only, and used for nothing but the heaviest-first order.
  std::vector<std::int64_t> total(static_cast<std::size_t>(n), 0);
  for (std::int32_t v = 0; v < n; ++v) {
    if (stopAt(v)) return std::nullopt;
    bool anyPositive = false;
    bool anyNegative = false;
    for (std::int32_t s = 0; s < k; ++s) {
      // With two scenarios, weights (3, 0) make a vertex helpful and harmless, (5, -2) helpful
      // only, and (0, -1) neither. The last kind is dropped: taking it out of a set lowers no
      // scenario sum.
      anyPositive = anyPositive || weight(v, s) > 0;
      anyNegative = anyNegative || weight(v, s) < 0;
      total[static_cast<std::size_t>(v)] += weight(v, s);
    }
    helpful[static_cast<std::size_t>(v)] = anyPositive;
    harmless[static_cast<std::size_t>(v)] = !anyNegative;
  }
  // Whether some other helpful vertex is joined to v.
  const auto helpfulNeighbour = [&](std::int32_t v) {
    const auto row = graph.neighbours.of(v);
    return std::any_of(row.begin(), row.end(),
                       [&](std::int32_t u) { return helpful[static_cast<std::size_t>(u)]; });
  };
  std::vector<std::int32_t> kept;
  for (std::int32_t v = 0; v < n; ++v) {
    if (stopAt(v)) return std::nullopt;
    if (!helpful[static_cast<std::size_t>(v)]) continue;
    // Such a vertex can join any set of helpful vertices without a conflict and without lowering a
    // sum, so some best set holds it. Neighbours that are not helpful don't count, since they are
    // dropped. As no kept vertex is a neighbour of a fixed one, the search can ignore the fixed
    // vertices apart from their sums.
    if (harmless[static_cast<std::size_t>(v)] && !helpfulNeighbour(v)) {
      problem.fixedVertices.push_back(v);
      for (std::int32_t s = 0; s < k; ++s) {
        problem.fixedSums[static_cast<std::size_t>(s)] += weight(v, s);
      }
    } else {
      kept.push_back(v);
    }
  }

  // 2. Renumber, heaviest total first unless asked otherwise.
  if (order == KeptOrder::kHeaviestFirst) {
    // `kept` was filled in ascending order, so the stable sort leaves equal totals by lower
    // original number: totals 4, 9, 9 for vertices 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(kept.begin(), kept.end(), [&](std::int32_t a, std::int32_t b) {
      return total[static_cast<std::size_t>(a)] > total[static_cast<std::size_t>(b)];
    });
  }
  const auto count = static_cast<std::int32_t>(kept.size());
  // Inverse of `kept`; -1 marks vertices that were dropped or fixed, whose edges are left out
  // below.
  std::vector<std::int32_t> keptNumber(static_cast<std::size_t>(n), -1);
  for (std::int32_t a = 0; a < count; ++a)
    keptNumber[static_cast<std::size_t>(kept[static_cast<std::size_t>(a)])] = a;
  problem.vertexCount = count;
  problem.originalVertex = kept;
  problem.words = bits::wordsFor(count);
  const bool bitRows = rows == BitRows::kBuild;
  // The rows are zeroed one at a time as they are filled, so that the memory
  // of a large matrix is touched between the questions to shouldStop.
  if (bitRows) problem.adjacency.reserve(problem.words * kept.size());
  problem.neighbourOffsets.reserve(kept.size() + 1);
  problem.weights.resize(kept.size() * static_cast<std::size_t>(k));
  for (std::int32_t a = 0; a < count; ++a) {
    if (stopAt(a)) return std::nullopt;
    const std::int32_t original = kept[static_cast<std::size_t>(a)];
    for (std::int32_t s = 0; s < k; ++s) {
      // The weights of one vertex lie together: with k = 3, scenario 1 of vertex 2 is at 2 * 3 + 1
      // = 7.
      problem.weights[static_cast<std::size_t>(a) * static_cast<std::size_t>(k) +
                      static_cast<std::size_t>(s)] = weight(original, s);
    }
    // Kept as an index because the push_backs below may reallocate the targets and invalidate an
    // iterator.
    const auto first = static_cast<std::ptrdiff_t>(problem.neighbourTargets.size());
    for (const std::int32_t u : graph.neighbours.of(original)) {
      const std::int32_t b = keptNumber[static_cast<std::size_t>(u)];
      if (b >= 0) problem.neighbourTargets.push_back(b);
    }
    // The renumbering reorders a row.
    std::sort(problem.neighbourTargets.begin() + first, problem.neighbourTargets.end());
    // The end of this vertex's row is also where the next vertex's row begins.
    problem.neighbourOffsets.push_back(static_cast<std::int64_t>(problem.neighbourTargets.size()));
    if (bitRows) {
      problem.adjacency.resize(problem.adjacency.size() + problem.words, 0);
      // Taken after the resize, which has just appended row a as the last one.
      std::uint64_t* row = problem.adjacency.data() + static_cast<std::size_t>(a) * problem.words;
      for (const std::int32_t b : problem.neighboursOf(a)) bits::set(row, b);
    }
  }
  return problem;
}

// Expects kept numbers below vertexCount and doesn't check them. If they form an independent set,
// so does the result, which is in ascending original numbers.
VertexList originalSet(const RobustProblem& problem, const std::vector<std::int32_t>& kept) {
  VertexList result = problem.fixedVertices;
  for (const std::int32_t v : kept) {
    result.push_back(problem.originalVertex[static_cast<std::size_t>(v)]);
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace robust_mis
