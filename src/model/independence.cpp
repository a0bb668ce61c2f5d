#include "model/independence.h"

#include <cstdint>

#include "model/vertex_set.h"

namespace robust_mis {

std::optional<AdjacentPair> firstAdjacentPair(const AdjacencyMatrix& adjacency,
                                              const VertexList& list) {
  VertexSet earlier(adjacency.size());
  for (std::size_t later = 0; later < list.size(); ++later) {
    const std::int32_t v = list[later];
    // Out of the set while its own row is tested, so that a self-join of a
    // repeated vertex is not taken for an edge. The scan then meets a
    // distinct neighbour before any copy of v: a copy would have formed a
    // pair with that neighbour already.
    earlier.erase(v);
    if (earlier.meetsRow(adjacency, v)) {
      std::size_t first = 0;
      while (!adjacency.test(v, list[first])) ++first;
      return AdjacentPair{first, later};
    }
    earlier.insert(v);
  }
  return std::nullopt;
}

}  // namespace robust_mis
