#include "construct/ranked_greedy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "construct/keyed_sort.h"
#include "model/bit_row.h"

namespace robust_mis {

VertexList rankedGreedy(const Graph& graph, VertexList candidates, std::vector<std::int32_t> keys) {
  keyedQuicksort(candidates, keys);
  // `blocked` marks the neighbours of the taken vertices (and a taken vertex
  // joined to itself). With the bit matrix a taken vertex's row is OR-ed in,
  // a word per 64 vertices; with the arrays its neighbours are marked one by
  // one. Both give the same marks, so the same set.
  thread_local std::vector<std::uint64_t> blocked;
  blocked.assign(bits::wordsFor(graph.vertexCount), 0);
  const bool matrix = graph.hasAdjacencyMatrix();
  VertexList taken;
  for (const std::int32_t v : candidates) {
    if (bits::test(blocked.data(), v)) continue;
    taken.push_back(v);
    if (matrix) {
      const std::uint64_t* row = graph.adjacency.rowWords(v);
      for (std::size_t w = 0; w < blocked.size(); ++w) blocked[w] |= row[w];
    } else {
      for (const std::int32_t u : graph.neighbours.of(v)) bits::set(blocked.data(), u);
      if (std::binary_search(graph.selfJoined.begin(), graph.selfJoined.end(), v)) {
        bits::set(blocked.data(), v);
      }
    }
  }
  return taken;
}

}  // namespace robust_mis
