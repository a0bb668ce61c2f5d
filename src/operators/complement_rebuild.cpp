#include "operators/complement_rebuild.h"

#include <vector>

#include "construct/ranked_greedy.h"
#include "model/vertex_set.h"

namespace robust_mis {

VertexList complementRebuild(const Graph& graph, const VertexList& list) {
  VertexSet members(graph.vertexCount);
  for (const std::int32_t v : list) members.insert(v);

  // 1. Outside vertices with their scores. Appending keeps the arrays sized to
  // the outside vertices whatever the list holds.
  VertexList outside;
  std::vector<std::int32_t> scores;
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (members.contains(v)) continue;
    std::int32_t freeDegree = graph.degree[static_cast<std::size_t>(v)];
    for (const std::int32_t u : list) {
      if (graph.adjacency.test(v, u)) --freeDegree;
    }
    std::uint32_t total = 0;
    for (const auto& weights : graph.scenarioWeights) {
      total += static_cast<std::uint32_t>(weights[static_cast<std::size_t>(v)]);
    }
    const auto totalWeight = static_cast<std::int32_t>(total);
    // The rounding rule is part of the scores' definition (ties and negative
    // quotients included), so it is kept as written rather than std::lround.
    // NOLINTBEGIN(bugprone-incorrect-roundings)
    const std::int32_t score =
        freeDegree != 0 ? static_cast<std::int32_t>(static_cast<double>(totalWeight) /
                                                        static_cast<double>(freeDegree) +
                                                    0.5)
                        : totalWeight;
    // NOLINTEND(bugprone-incorrect-roundings)
    outside.push_back(v);
    scores.push_back(score);
  }

  // 2-3. Greedy over the outside vertices, completed by the repair.
  VertexList greedy = rankedGreedy(graph, std::move(outside), std::move(scores));
  return graph.repairHook(graph, greedy);
}

}  // namespace robust_mis
