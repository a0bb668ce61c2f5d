#include "construct/repair.h"

#include <numeric>
#include <utility>
#include <vector>

#include "construct/keyed_sort.h"
#include "model/random_draw.h"
#include "model/vertex_set.h"

namespace robust_mis {

VertexList repairAndComplete(const Graph& graph, VertexList& list) {
  const std::int32_t n = graph.vertexCount;

  // 1. Total weight of every entry, summed over the scenarios in 32 bits.
  std::vector<std::int32_t> totals(list.size(), 0);
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    const auto& weights = graph.scenarioWeights[static_cast<std::size_t>(s)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      totals[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals[i]) +
                                            static_cast<std::uint32_t>(weights[list[i]]));
    }
  }

  // 2. Heaviest first.
  keyedQuicksort(list, totals);

  // 3. First pass over the listed vertices. A vertex adjacent to a taken one
  // is skipped, and so is a repeat; the set holds exactly the result.
  VertexList result;
  VertexSet taken(n);
  const auto tryVertex = [&](std::int32_t v) {
    if (taken.meetsRow(graph.adjacency, v) || taken.contains(v)) return;
    result.push_back(v);
    taken.insert(v);
  };
  for (const std::int32_t v : list) tryVertex(v);

  // 4. Completion order: a uniformly random permutation of 0..n-1.
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  for (std::int32_t t = 1; t < n; ++t) {
    const std::int32_t u = uniformPosition(t + 1);
    if (u != t) std::swap(order[static_cast<std::size_t>(t)], order[static_cast<std::size_t>(u)]);
  }

  // 5. Second pass over every vertex.
  for (const std::int32_t v : order) tryVertex(v);
  return result;
}

}  // namespace robust_mis
