#include "operators/complement_rebuild.h"

#include <vector>

#include "construct/ranked_greedy.h"
#include "model/vertex_set.h"

namespace robust_mis {

// The member comes by value: the signature is the one the mutation slot and
// the fill stage's operator table share (a copy of the member in).
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VertexList complementRebuild(const Graph& graph, VertexList list) {
  thread_local VertexSet members;
  members.resize(graph.vertexCount);
  for (const std::int32_t v : list) members.insert(v);

  // 1. Outside vertices with their scores. Appending keeps the arrays sized to
  // the outside vertices whatever the list holds.
  VertexList outside;
  std::vector<std::int32_t> scores;
  outside.reserve(static_cast<std::size_t>(graph.vertexCount));
  scores.reserve(static_cast<std::size_t>(graph.vertexCount));
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (members.contains(v)) continue;
    // The free degree subtracts one per list entry adjacent to v.
    std::int32_t freeDegree = graph.degree[static_cast<std::size_t>(v)];
    const std::uint64_t* row = graph.adjacency.rowWords(v);
    for (const std::int32_t u : list) {
      freeDegree -= static_cast<std::int32_t>((row[u >> 6] >> (u & 63)) & 1u);
    }
    const std::int32_t totalWeight = graph.totalWeight[static_cast<std::size_t>(v)];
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
