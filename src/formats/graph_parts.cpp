/*
 * Converts between GraphParts, the plain edges and weight rows of a file, and the Graph an
 * instance is held in. assembleGraph checks the rows, derives degrees and totals, and moves edges
 * and rows into the graph; partsOf walks the adjacency to get the edges back. assembleGraph counts
 * degrees from the edges as given, so they must already be distinct and free of self-joins.
 */
#include "formats/graph_parts.h"

#include <cstdlib>
#include <limits>

#include "model/input_error.h"

namespace robust_mis {

Graph assembleGraph(GraphParts parts, const std::string& fileName) {
  if (parts.scenarioWeights.empty()) {
    throw InputError(fileName,
                     "the file holds no weights; give them in a weights file (--weights FILE)");
  }
  if (parts.scenarioWeights.size() > static_cast<std::size_t>(kMaxScenarioCount)) {
    throw InputError(fileName, "the weights hold " + std::to_string(parts.scenarioWeights.size()) +
                                   " scenarios, more than the largest supported, " +
                                   std::to_string(kMaxScenarioCount));
  }
  const std::int32_t n = parts.vertexCount;
  Graph graph;
  graph.fileName = fileName;
  graph.vertexCount = n;
  graph.edgeCount = static_cast<std::int32_t>(parts.edges.size());
  graph.scenarioCount = static_cast<std::int32_t>(parts.scenarioWeights.size());
  graph.degree.assign(static_cast<std::size_t>(n), 0);
  // Has to run before the edges are moved away below. The edges (0, 1) and (0, 2) give the degrees
  // 2, 1 and 1.
  for (const auto& [u, v] : parts.edges) {
    ++graph.degree[static_cast<std::size_t>(u)];
    ++graph.degree[static_cast<std::size_t>(v)];
  }
  // The instance reader's limit: every sum of weights the search forms must
  // stay within 32 bits, so the sum of all absolute weights must.
  std::int64_t absoluteSum = 0;
  for (const auto& row : parts.scenarioWeights) {
    // llabs works in 64 bits, which matters for a weight of -2^31, whose absolute value does not
    // fit in 32.
    for (const std::int32_t weight : row) absoluteSum += std::llabs(weight);
  }
  if (absoluteSum > std::numeric_limits<std::int32_t>::max()) {
    throw InputError(fileName, "the weights are too large: their absolute values sum to " +
                                   std::to_string(absoluteSum) +
                                   ", beyond the 32-bit range that sums of weights are formed in");
  }
  graph.neighbours = AdjacencyArrays::fromEdges(n, std::move(parts.edges));
  graph.scenarioWeights = std::move(parts.scenarioWeights);
  graph.totalWeight.assign(static_cast<std::size_t>(n), 0);
  // The rows now belong to the graph, so they are read from there. A vertex's total is no larger
  // in size than absoluteSum, so the check above keeps it within 32 bits.
  for (const auto& row : graph.scenarioWeights) {
    for (std::size_t v = 0; v < row.size(); ++v) graph.totalWeight[v] += row[v];
  }
  return graph;
}

GraphParts partsOf(const Graph& graph, std::int32_t* selfJoined) {
  GraphParts parts;
  parts.vertexCount = graph.vertexCount;
  parts.scenarioWeights = graph.scenarioWeights;
  parts.edges.reserve(static_cast<std::size_t>(graph.neighbours.edgeCount()));
  for (std::int32_t u = 0; u < graph.vertexCount; ++u) {
    for (const std::int32_t v : graph.neighbours.of(u)) {
      // An edge stands in the lists of both its ends; taking it from the smaller one yields it
      // once and leaves out v == u. The order by u comes from the outer loop, the order by v from
      // the neighbour lists.
      if (v > u) parts.edges.emplace_back(u, v);
    }
  }
  const auto joined = static_cast<std::int32_t>(graph.selfJoined.size());
  if (selfJoined != nullptr) *selfJoined = joined;
  return parts;
}

}  // namespace robust_mis
