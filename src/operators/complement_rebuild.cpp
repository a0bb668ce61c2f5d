#include "operators/complement_rebuild.h"

#include <vector>

#include "construct/ranked_greedy.h"
#include "construct/weight_per_degree.h"
#include "model/bit_row.h"
#include "model/vertex_set.h"

namespace robust_mis {

// The member comes by value: the signature is the one the mutation hook and
// the fill stage's operator table share (a copy of the member in).
// NOLINTNEXTLINE(performance-unnecessary-value-param)
VertexList complementRebuild(const Graph& graph, VertexList list, const RepairHook& repair) {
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
    for (const std::int32_t u : list) freeDegree -= bits::test(row, u) ? 1 : 0;
    outside.push_back(v);
    scores.push_back(
        weightPerDegreeKey(graph.totalWeight[static_cast<std::size_t>(v)], freeDegree));
  }

  // 2-3. Greedy over the outside vertices, completed by the repair.
  VertexList greedy = rankedGreedy(graph, std::move(outside), std::move(scores));
  return repair(graph, greedy);
}

}  // namespace robust_mis
