#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/graph.h"

namespace robust_mis {

// A graph as the graph formats hold it, before it becomes an instance: its
// vertex count, its distinct edges and the weight rows the file gave (none
// for a file without weights). The readers give the edges in ascending order
// of (u, v).
struct GraphParts {
  std::int32_t vertexCount = 0;
  std::vector<Edge> edges;
  // scenarioWeights[s][v]; every row holds vertexCount weights.
  std::vector<std::vector<std::int32_t>> scenarioWeights;
};

// The instance made of `parts` (taken over: pass it moved where it is not
// needed again), as the instance reader would load a file of the same edges
// and weights: the arrays hold both directions of every edge,
// `degree` counts distinct neighbours, `edgeCount` the edges. Throws
// InputError naming `fileName` when there are no weight rows ("holds no
// weights"), more rows than kMaxScenarioCount, or weights whose absolute
// values sum beyond 2^31 - 1 (the instance reader's limit, with its words).
Graph assembleGraph(GraphParts parts, const std::string& fileName);

// The parts of an instance: its distinct edges {u, v}, u < v, in ascending
// order of (u, v), and its weight rows. A record joining a vertex to itself
// bars nothing and is left out; `selfJoined` (when given) receives the count
// of vertices so joined.
GraphParts partsOf(const Graph& graph, std::int32_t* selfJoined = nullptr);

}  // namespace robust_mis
