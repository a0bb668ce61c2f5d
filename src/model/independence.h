#pragma once

#include <cstddef>
#include <optional>

#include "model/adjacency_arrays.h"
#include "model/vertex_list.h"

namespace robust_mis {

// Two positions of a list, earlier < later, whose vertices are joined.
struct AdjacentPair {
  std::size_t earlier = 0;
  std::size_t later = 0;
};

// The first pair of positions of `list` holding distinct vertices joined in
// `adjacency`: the smallest `later` whose vertex is joined to one before it,
// with the smallest such `earlier`. None when the list is an independent set.
// A record joining a vertex to itself bars nothing, as everywhere in the
// system, and a repeated vertex forms no pair with itself: callers check
// repeats and ranges themselves. Every vertex must be in
// 0..adjacency.size()-1. Costs the degrees of the listed vertices, plus a
// bit per vertex of the graph for the listed marks.
std::optional<AdjacentPair> firstAdjacentPair(const AdjacencyArrays& adjacency,
                                              const VertexList& list);

}  // namespace robust_mis
