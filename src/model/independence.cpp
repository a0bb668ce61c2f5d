/*
 * Finds the first joined pair in a vertex list by marking vertices as it walks.
 */
#include "model/independence.h"

#include <cstdint>

#include "model/vertex_set.h"

namespace robust_mis {

std::optional<AdjacentPair> firstAdjacentPair(const AdjacencyArrays& adjacency,
                                              const VertexList& list) {
  VertexSet earlier(adjacency.size());
  for (std::size_t later = 0; later < list.size(); ++later) {
    const std::int32_t v = list[later];
    for (const std::int32_t u : adjacency.of(v)) {
      if (!earlier.contains(u)) continue;
      // The marked neighbour need not be the earliest one, so the list is searched from its front;
      // that neighbour guarantees a stop before `later`.
      std::size_t first = 0;
      while (!adjacency.adjacent(v, list[first])) ++first;
      return AdjacentPair{first, later};
    }
    earlier.insert(v);
  }
  return std::nullopt;
}

}  // namespace robust_mis
