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

  // The free degree subtracts one per list entry adjacent to v. Walking the
  // entries' rows (adjacency is symmetric) costs |list| * n / 64 words, where
  // testing each entry against each outside vertex cost |list| * n bits.
  thread_local std::vector<std::int32_t> freeDegree;
  freeDegree.assign(graph.degree.begin(), graph.degree.end());
  const std::size_t words = graph.adjacency.wordsPerRow();
  for (const std::int32_t u : list) {
    bits::forEach(graph.adjacency.rowWords(u), words,
                  [](std::int32_t v) { --freeDegree[static_cast<std::size_t>(v)]; });
  }

  // 1. Outside vertices with their scores. Appending keeps the arrays sized to
  // the outside vertices whatever the list holds.
  VertexList outside;
  std::vector<std::int32_t> scores;
  outside.reserve(static_cast<std::size_t>(graph.vertexCount));
  scores.reserve(static_cast<std::size_t>(graph.vertexCount));
  for (std::int32_t v = 0; v < graph.vertexCount; ++v) {
    if (members.contains(v)) continue;
    outside.push_back(v);
    scores.push_back(weightPerDegreeKey(graph.totalWeight[static_cast<std::size_t>(v)],
                                        freeDegree[static_cast<std::size_t>(v)]));
  }

  // 2-3. Greedy over the outside vertices, completed by the repair.
  VertexList greedy = rankedGreedy(graph, std::move(outside), std::move(scores));
  return repair(graph, greedy);
}

}  // namespace robust_mis
