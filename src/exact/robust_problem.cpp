#include "exact/robust_problem.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "model/bit_row.h"

namespace robust_mis {

RobustProblem makeRobustProblem(const Graph& graph, const std::vector<std::int32_t>& scenarios) {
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
    if (seen[static_cast<std::size_t>(s)]) {
      throw std::invalid_argument("scenario " + std::to_string(s) + " is chosen twice");
    }
    seen[static_cast<std::size_t>(s)] = true;
  }

  RobustProblem problem;
  const std::int32_t n = graph.vertexCount;
  const auto k = static_cast<std::int32_t>(chosen.size());
  problem.scenarioCount = k;
  problem.fixedSums.assign(static_cast<std::size_t>(k), 0);
  auto weight = [&](std::int32_t v, std::int32_t s) -> std::int64_t {
    return graph.scenarioWeights[static_cast<std::size_t>(chosen[static_cast<std::size_t>(s)])]
                                [static_cast<std::size_t>(v)];
  };

  // 1. Drop the vertices that cannot help; fix the harmless ones that have no
  // neighbour among the others that can.
  std::vector<bool> helpful(static_cast<std::size_t>(n), false);
  std::vector<bool> harmless(static_cast<std::size_t>(n), false);
  std::vector<std::int64_t> total(static_cast<std::size_t>(n), 0);
  for (std::int32_t v = 0; v < n; ++v) {
    bool anyPositive = false;
    bool anyNegative = false;
    for (std::int32_t s = 0; s < k; ++s) {
      anyPositive = anyPositive || weight(v, s) > 0;
      anyNegative = anyNegative || weight(v, s) < 0;
      total[static_cast<std::size_t>(v)] += weight(v, s);
    }
    helpful[static_cast<std::size_t>(v)] = anyPositive;
    harmless[static_cast<std::size_t>(v)] = !anyNegative;
  }
  std::vector<std::int32_t> kept;
  for (std::int32_t v = 0; v < n; ++v) {
    if (!helpful[static_cast<std::size_t>(v)]) continue;
    bool isolated = harmless[static_cast<std::size_t>(v)];
    for (std::int32_t u = 0; isolated && u < n; ++u) {
      isolated = u == v || !helpful[static_cast<std::size_t>(u)] || !graph.adjacency.test(v, u);
    }
    if (isolated) {
      problem.fixedVertices.push_back(v);
      for (std::int32_t s = 0; s < k; ++s) {
        problem.fixedSums[static_cast<std::size_t>(s)] += weight(v, s);
      }
    } else {
      kept.push_back(v);
    }
  }

  // 2. Renumber, heaviest total first.
  std::stable_sort(kept.begin(), kept.end(), [&](std::int32_t a, std::int32_t b) {
    return total[static_cast<std::size_t>(a)] > total[static_cast<std::size_t>(b)];
  });
  const auto count = static_cast<std::int32_t>(kept.size());
  problem.vertexCount = count;
  problem.originalVertex = kept;
  problem.words = bits::wordsFor(count);
  problem.adjacency.assign(problem.words * kept.size(), 0);
  problem.neighbours.resize(kept.size());
  problem.weights.resize(kept.size() * static_cast<std::size_t>(k));
  for (std::int32_t a = 0; a < count; ++a) {
    const std::int32_t original = kept[static_cast<std::size_t>(a)];
    for (std::int32_t s = 0; s < k; ++s) {
      problem.weights[static_cast<std::size_t>(a) * static_cast<std::size_t>(k) +
                      static_cast<std::size_t>(s)] = weight(original, s);
    }
    std::uint64_t* row = problem.adjacency.data() + static_cast<std::size_t>(a) * problem.words;
    std::size_t degree = 0;
    for (std::int32_t b = 0; b < count; ++b) {
      if (b != a && graph.adjacency.test(original, kept[static_cast<std::size_t>(b)])) {
        bits::set(row, b);
        ++degree;
      }
    }
    auto& neighbours = problem.neighbours[static_cast<std::size_t>(a)];
    neighbours.reserve(degree);
    bits::forEach(row, problem.words, [&](std::int32_t b) { neighbours.push_back(b); });
  }
  return problem;
}

VertexList originalSet(const RobustProblem& problem, const std::vector<std::int32_t>& kept) {
  VertexList result = problem.fixedVertices;
  for (const std::int32_t v : kept) {
    result.push_back(problem.originalVertex[static_cast<std::size_t>(v)]);
  }
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace robust_mis
