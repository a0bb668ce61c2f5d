#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/adjacency_arrays.h"
#include "model/adjacency_matrix.h"
#include "model/vertex_list.h"

namespace robust_mis {

// Largest vertex count an instance may announce: vertex numbers are 32-bit.
// The file must still hold what its header announces, which is checked before
// anything is allocated for it.
inline constexpr std::int32_t kMaxVertexCount = 2147483647;

// Largest vertex count for which the adjacency bit matrix is built (n^2 bits:
// 512 MiB at this size). Only the evolutionary search needs it.
inline constexpr std::int32_t kMaxMatrixVertexCount = 65536;

// Largest scenario count. The file bounds it for any vertex count above 0 (a
// weight takes at least two bytes), but rows of zero vertices take no bytes,
// and the population holds three members per scenario.
inline constexpr std::int32_t kMaxScenarioCount = 65536;

// Largest edge count: a record joining a vertex to itself adds 2 to its
// degree, and every degree must stay within 32 bits.
inline constexpr std::int32_t kMaxEdgeCount = 1073741823;

// The problem instance: the graph as compressed adjacency arrays, the weight
// of every vertex in every scenario and the degree of every vertex. Loaded
// once from the instance file and only read afterwards: the search and its
// operators take it as const Graph&. The packed adjacency bit matrix, which
// the evolutionary search works on, is built from the arrays on request
// (buildAdjacencyMatrix), only for the methods that need it.
//
// Instance file: white-space separated items, line structure free:
//   vertexCount edgeCount scenarioCount
//   edgeCount records:  <tag character> u v     (the tag is never looked at)
//   scenarioCount rows: the weights of vertices 0 .. n-1
// A record u u joins u to itself (listed in selfJoined, and the matrix's
// diagonal bit) and adds 2 to the degree of u; a repeated edge adds 1 to both
// degrees again, so `degree` counts endpoint occurrences in the records.
// Nothing after the last weight row is read.
class Graph {
 public:
  // An empty graph: no name, no vertices, all counts 0.
  Graph() = default;

  // Loads the named instance file. Throws InputError when the file cannot be
  // opened ("Ne mogu otvoriti datoteku") or is malformed: too few items, an
  // item that is not an integer, a negative vertex or edge count, a scenario
  // count below 1, a vertex number outside 0..n-1, counts the file cannot
  // supply or beyond kMaxVertexCount, kMaxEdgeCount or kMaxScenarioCount, or
  // weights whose absolute sum over all
  // vertices and scenarios leaves the 32-bit range.
  explicit Graph(const std::string& fileName);

  // Loads an instance from its text, reporting errors against `fileName`.
  static Graph fromText(std::string_view text, const std::string& fileName);

  std::string fileName;
  std::int32_t vertexCount = 0;
  std::int32_t edgeCount = 0;
  std::int32_t scenarioCount = 0;
  // The number the instance's file gives its first vertex: 0 for the instance
  // format and edge lists, 1 for DIMACS and METIS (see vertexBaseOf). Inside
  // the system vertices are always numbered from 0; what shows a set to the
  // user or reads one from the user adds or takes away this base.
  std::int32_t vertexBase = 0;
  // The bit matrix: empty until buildAdjacencyMatrix fills it.
  AdjacencyMatrix adjacency;
  // The neighbours of every vertex as compressed arrays (distinct, without the
  // vertex itself), and the vertices a record joins to themselves, ascending.
  AdjacencyArrays neighbours;
  std::vector<std::int32_t> selfJoined;
  // scenarioWeights[s][v]: the weight of vertex v in scenario s.
  std::vector<std::vector<std::int32_t>> scenarioWeights;
  std::vector<std::int32_t> degree;
  // Derived while loading: each vertex's weight summed over all scenarios, as
  // a 32-bit sum (the repair and the mutation rank vertices by it).
  std::vector<std::int32_t> totalWeight;

  // Whether `adjacency` holds the graph (always, for no vertices).
  bool hasAdjacencyMatrix() const { return adjacency.size() == vertexCount; }
};

// Fills graph.adjacency from the arrays and the self-joins, unless it is
// already there. Throws InputError naming the graph's file when the graph has
// more than kMaxMatrixVertexCount vertices, with `needer` (for instance
// "the evolutionary search (--method ea)") named as what needs it.
void buildAdjacencyMatrix(Graph& graph, const std::string& needer);

}  // namespace robust_mis
