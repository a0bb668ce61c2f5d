/*
 * Reads an instance text into a Graph in one forward pass: three header counts, the edge records,
 * then one weight row per scenario. Counts are checked before storage is sized from them, and bad
 * input is reported as an InputError, with the line where one is known. The edge list becomes the
 * sorted neighbour rows, which leave out self-joins; those are kept in a list of their own. The
 * bit matrix is not part of loading: buildAdjacencyMatrix derives it later from the rows and that
 * list.
 */
#include "model/graph.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "model/input_error.h"
#include "model/item_scanner.h"
#include "model/text_file.h"

namespace robust_mis {

namespace {

std::string edgeRecordName(std::int64_t record, std::int32_t edgeCount) {
  return "edge record " + std::to_string(record) + " (of " + std::to_string(edgeCount) + ")";
}

// Accepts 0 to vertexCount - 1, so a graph without vertices refuses every number. The record
// number and edge count serve only to word the messages.
std::int32_t readVertex(ItemScanner& scanner, const char* item, std::int64_t record,
                        std::int32_t edgeCount, std::int32_t vertexCount) {
  auto describe = [&] { return std::string(item) + " of " + edgeRecordName(record, edgeCount); };
  const std::int32_t vertex = scanner.readInt(describe);
  if (vertex < 0 || vertex >= vertexCount) {
    throw InputError(scanner.fileName(), scanner.line(),
                     describe() + " is " + std::to_string(vertex) + ", outside 0.." +
                         std::to_string(vertexCount - 1));
  }
  return vertex;
}

// Refuses header counts beyond the supported limits, and counts that the rest
// of the file cannot hold, before anything is allocated for them: an edge
// record takes at least 4 bytes ("e0 1") and a weight at least 2 (a digit and
// a separator; the last one 1).
void checkHeaderCounts(const ItemScanner& scanner, std::int32_t vertexCount, std::int32_t edgeCount,
                       std::int32_t scenarioCount) {
  const auto refuse = [&](const std::string& what) {
    throw InputError(scanner.fileName(), scanner.line(), what);
  };
  if (edgeCount > kMaxEdgeCount) {
    refuse("the header announces " + std::to_string(edgeCount) +
           " edge records, more than the largest supported, " + std::to_string(kMaxEdgeCount));
  }
  if (scenarioCount > kMaxScenarioCount) {
    refuse("the scenario count " + std::to_string(scenarioCount) +
           " exceeds the largest supported, " + std::to_string(kMaxScenarioCount));
  }
  // The product is formed in 64 bits, as two 32-bit counts can exceed 32 bits. With 3 vertices, 2
  // edges and 2 scenarios there are 6 weights, so at least 4 * 2 + 2 * 6 - 1 = 19 bytes must
  // follow. The counts must already be known not to be negative, and the scanner must stand just
  // after the header.
  const std::int64_t weights = std::int64_t{vertexCount} * scenarioCount;
  const std::int64_t needed = std::int64_t{4} * edgeCount + 2 * weights - (weights > 0 ? 1 : 0);
  const auto available = static_cast<std::int64_t>(scanner.remaining());
  if (needed > available) {
    refuse("the header announces " + std::to_string(edgeCount) + " edge records and " +
           std::to_string(vertexCount) + " x " + std::to_string(scenarioCount) +
           " weights, which need at least " + std::to_string(needed) + " bytes, but only " +
           std::to_string(available) + " bytes follow the header");
  }
}

}  // namespace

// Does nothing when the matrix is already there, so it can be called again at no cost. The size
// limit is tested before allocating, because the matrix grows with the square of the vertex count.
// `needer` only names, in the message, what asked for it.
void buildAdjacencyMatrix(Graph& graph, const std::string& needer) {
  if (graph.hasAdjacencyMatrix()) return;
  if (graph.vertexCount > kMaxMatrixVertexCount) {
    throw InputError(graph.fileName,
                     "the graph has " + std::to_string(graph.vertexCount) + " vertices; " + needer +
                         " holds the graph as a bit matrix, for at most " +
                         std::to_string(kMaxMatrixVertexCount) +
                         " vertices. The methods tabu and memetic work on graphs of any size");
  }
  AdjacencyMatrix matrix(graph.vertexCount);
  // Each edge is in both of its rows, so setting one bit per entry already gives a symmetric
  // matrix.
  for (std::int32_t u = 0; u < graph.vertexCount; ++u) {
    for (const std::int32_t v : graph.neighbours.of(u)) matrix.set(u, v);
  }
  // The neighbour rows hold no vertex joined to itself, so the diagonal has to come from
  // selfJoined.
  for (const std::int32_t v : graph.selfJoined) matrix.set(v, v);
  // Handed over only when complete: if the allocation throws, the graph is left as it was.
  graph.adjacency = std::move(matrix);
}

Graph::Graph(const std::string& fileName) : Graph(fromText(readTextFile(fileName), fileName)) {}

Graph Graph::fromText(std::string_view text, const std::string& fileName) {
  Graph graph;
  graph.fileName = fileName;
  ItemScanner scanner(text, fileName);

  // 1. Header.
  graph.vertexCount = scanner.readInt([] { return std::string("the vertex count"); });
  // The line is noted now because the sign checks come after all three counts are read, when the
  // scanner may be on a later line.
  const long vertexCountLine = scanner.line();
  graph.edgeCount = scanner.readInt([] { return std::string("the edge count"); });
  const long edgeCountLine = scanner.line();
  graph.scenarioCount = scanner.readInt([] { return std::string("the scenario count"); });
  if (graph.vertexCount < 0) {
    throw InputError(
        fileName, vertexCountLine,
        "the vertex count is " + std::to_string(graph.vertexCount) + "; it must not be negative");
  }
  if (graph.edgeCount < 0) {
    throw InputError(
        fileName, edgeCountLine,
        "the edge count is " + std::to_string(graph.edgeCount) + "; it must not be negative");
  }
  if (graph.scenarioCount < 1) {
    throw InputError(fileName, scanner.line(),
                     "the scenario count is " + std::to_string(graph.scenarioCount) +
                         "; there must be at least one scenario");
  }
  // Must follow the sign checks, since a negative count would lower the bytes needed, and precede
  // the allocations below.
  checkHeaderCounts(scanner, graph.vertexCount, graph.edgeCount, graph.scenarioCount);

  const std::int32_t n = graph.vertexCount;
  graph.degree.assign(static_cast<std::size_t>(n), 0);

  // 2. Edge records: a tag character, never looked at, then u and v.
  std::vector<Edge> edges;
  edges.reserve(static_cast<std::size_t>(graph.edgeCount));
  for (std::int64_t record = 1; record <= graph.edgeCount; ++record) {
    scanner.readChar([&] { return "the tag of " + edgeRecordName(record, graph.edgeCount); });
    const std::int32_t u = readVertex(scanner, "vertex u", record, graph.edgeCount, n);
    const std::int32_t v = readVertex(scanner, "vertex v", record, graph.edgeCount, n);
    // Counts records, not distinct neighbours: a repeat counts again and a self-join adds 2 to its
    // vertex. Records 0-1, 1-0 and 2-2 give degrees 2, 2, 2, while the neighbour rows have lengths
    // 1, 1, 0.
    ++graph.degree[static_cast<std::size_t>(u)];
    ++graph.degree[static_cast<std::size_t>(v)];
    if (u == v) graph.selfJoined.push_back(u);
    edges.emplace_back(u, v);
  }
  // A self-join may be recorded more than once; sorting brings the repeats together so that unique
  // can drop them.
  std::sort(graph.selfJoined.begin(), graph.selfJoined.end());
  graph.selfJoined.erase(std::unique(graph.selfJoined.begin(), graph.selfJoined.end()),
                         graph.selfJoined.end());
  // Uses up the edge list, so whatever needs the raw records, such as degree and selfJoined, is
  // gathered before this.
  graph.neighbours = AdjacencyArrays::fromEdges(n, std::move(edges));

  // 3. Weight rows, scenario 0 first. Every sum of weights the operators form
  // must stay within 32 bits, so the sum of all absolute weights must.
  std::int64_t absoluteSum = 0;
  graph.scenarioWeights.reserve(static_cast<std::size_t>(graph.scenarioCount));
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    std::vector<std::int32_t> row(static_cast<std::size_t>(n));
    for (std::int32_t v = 0; v < n; ++v) {
      const std::int32_t weight = scanner.readInt([&] {
        return "the weight of vertex " + std::to_string(v) + " in scenario " + std::to_string(s);
      });
      row[static_cast<std::size_t>(v)] = weight;
      // llabs works on a 64-bit value, so even the smallest 32-bit weight has a representable
      // absolute value.
      absoluteSum += std::llabs(weight);
    }
    graph.scenarioWeights.push_back(std::move(row));
  }
  // The bound covers the sum over all scenarios, and a sum exactly at the 32-bit maximum passes.
  // No single line is at fault, so the error names only the file.
  if (absoluteSum > std::numeric_limits<std::int32_t>::max()) {
    throw InputError(fileName, "the weights are too large: their absolute values sum to " +
                                   std::to_string(absoluteSum) +
                                   ", beyond the 32-bit range that sums of weights are formed in");
  }
  // Summed only after the bound has held, so each total stays within 32 bits. A vertex weighing 5
  // and -3 in two scenarios totals 2, but adds 8 to the absolute sum.
  graph.totalWeight.assign(static_cast<std::size_t>(n), 0);
  for (const auto& row : graph.scenarioWeights) {
    for (std::size_t v = 0; v < row.size(); ++v) graph.totalWeight[v] += row[v];
  }
  return graph;
}

}  // namespace robust_mis
