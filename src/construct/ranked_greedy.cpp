#include "construct/ranked_greedy.h"

#include "construct/keyed_sort.h"
#include "model/vertex_set.h"

namespace robust_mis {

VertexList rankedGreedy(const Graph& graph, VertexList candidates, std::vector<std::int32_t> keys) {
  keyedQuicksort(candidates, keys);
  VertexList taken;
  VertexSet takenSet(graph.vertexCount);
  for (const std::int32_t v : candidates) {
    if (takenSet.meetsRow(graph.adjacency, v)) continue;
    taken.push_back(v);
    takenSet.insert(v);
  }
  return taken;
}

}  // namespace robust_mis
