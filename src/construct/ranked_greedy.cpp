#include "construct/ranked_greedy.h"

#include <cstddef>
#include <cstdint>

#include "construct/keyed_sort.h"
#include "model/bit_row.h"

namespace robust_mis {

VertexList rankedGreedy(const Graph& graph, VertexList candidates, std::vector<std::int32_t> keys) {
  keyedQuicksort(candidates, keys);
  // `blocked` holds the rows of the taken vertices: adjacency is symmetric, so
  // "v has an edge to a taken vertex" is "v lies in a taken vertex's row".
  // Only the taken vertices' rows are read, not every candidate's, which
  // matters on large sparse graphs where rows are long and few are taken.
  const AdjacencyMatrix& adjacency = graph.adjacency;
  const std::size_t words = adjacency.wordsPerRow();
  thread_local std::vector<std::uint64_t> blocked;
  blocked.assign(words, 0);
  VertexList taken;
  for (const std::int32_t v : candidates) {
    if (bits::test(blocked.data(), v)) continue;
    taken.push_back(v);
    const std::uint64_t* row = adjacency.rowWords(v);
    for (std::size_t w = 0; w < words; ++w) blocked[w] |= row[w];
  }
  return taken;
}

}  // namespace robust_mis
