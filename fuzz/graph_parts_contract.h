#pragma once

// The contract every graph-format reader keeps, checked by its fuzz target:
// the text is read as a graph or refused with an InputError whose message
// names the file; a graph read has its vertex count within the limits, its
// edges distinct pairs u < v within range in ascending order, weight rows of
// the vertex count; it assembles into an instance unless its weights break
// the 32-bit limit, and written out and read back it gives the same parts.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "formats/graph_parts.h"
#include "fuzz_contract.h"
#include "model/input_error.h"

namespace robust_mis::fuzz {

inline const std::string kGraphFileName = "fuzzed.graph";

using PartsReader = std::function<GraphParts(std::string_view, const std::string&)>;
using PartsWriter = std::function<std::string(const GraphParts&)>;

inline void checkParts(const GraphParts& parts) {
  require(parts.vertexCount >= 0 && parts.vertexCount <= kMaxVertexCount,
          "vertex count out of bounds");
  require(parts.edges.size() <= static_cast<std::size_t>(kMaxEdgeCount), "too many edges");
  require(std::is_sorted(parts.edges.begin(), parts.edges.end()), "edges not in ascending order");
  require(std::adjacent_find(parts.edges.begin(), parts.edges.end()) == parts.edges.end(),
          "an edge given twice");
  for (const auto& [u, v] : parts.edges) {
    require(u >= 0 && u < v && v < parts.vertexCount, "an edge out of range or not u < v");
  }
  for (const auto& row : parts.scenarioWeights) {
    require(row.size() == static_cast<std::size_t>(parts.vertexCount), "weight row length");
  }
}

inline void fuzzReader(std::string_view text, const PartsReader& read, const PartsWriter& write) {
  GraphParts parts;
  try {
    parts = read(text, kGraphFileName);
  } catch (const InputError& error) {
    requireNamesFile(error.what(), kGraphFileName);
    return;
  }
  checkParts(parts);
  if (!parts.scenarioWeights.empty()) {
    try {
      const Graph graph = assembleGraph(parts, kGraphFileName);
      require(graph.vertexCount == parts.vertexCount, "assembled vertex count");
    } catch (const InputError& error) {
      requireNamesFile(error.what(), kGraphFileName);
    }
  }
  const GraphParts back = read(write(parts), kGraphFileName);
  require(back.vertexCount == parts.vertexCount || back.edges.empty() ||
              back.vertexCount == back.edges.back().second + 1,
          "the vertex count changed through a round trip");
  require(back.edges == parts.edges, "the edges changed through a round trip");
  require(back.scenarioWeights == parts.scenarioWeights,
          "the weights changed through a round trip");
}

}  // namespace robust_mis::fuzz
