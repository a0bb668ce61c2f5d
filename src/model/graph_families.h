#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "model/split_mix64.h"

namespace robust_mis {

// The sparse graph families of the instance generator, made without any n^2
// structure in memory proportional to n + m at most, and handed out row by
// row so that a writer can stream them: for each vertex u in ascending order,
// the neighbours v > u of u, ascending. Vertex numbers are 32-bit.
using EdgeRowVisitor = std::function<void(std::int32_t u, std::span<const std::int32_t> higher)>;

// The most vertices the generator makes: what 32-bit vertex numbers allow.
inline constexpr std::int64_t kMaxGeneratedVertexCount = 2147483647;

// The links of a grid, as a mask: a vertex (r, c) is joined to (r, c +- 1)
// (row), (r +- 1, c) (column), (r +- 1, c +- 1) (diagonal) and
// (r +- 1, c -+ 1) (anti-diagonal). All four give the 8-neighbour grid.
inline constexpr unsigned kGridRow = 1;
inline constexpr unsigned kGridColumn = 2;
inline constexpr unsigned kGridDiagonal = 4;
inline constexpr unsigned kGridAntiDiagonal = 8;
inline constexpr unsigned kGridAllLinks = 15;

// A rows x columns grid, as the grids of probabilistic inference; vertex
// (r, c) is r * columns + c. It takes no random draws.
struct GridShape {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  unsigned links = kGridAllLinks;
};

// The edge count of the grid: rows (columns - 1) row links, (rows - 1) columns
// column links, (rows - 1)(columns - 1) of each diagonal kind.
std::int64_t gridEdgeCount(const GridShape& grid);

void forEachGridRow(const GridShape& grid, const EdgeRowVisitor& visit);

// A random geometric graph: for each vertex in turn its point (x, y) =
// (below(G), below(G)), G = kGeometricGrid (random_instance.h), and u, v
// joined when (xu - xv)^2 + (yu - yv)^2 <= radius^2 (radius in grid units,
// taken as at most 2G). The points are bucketed into square cells at least the
// radius wide (at most n cells) and scanned cell by cell, each against the
// 3 x 3 cells around it, so that the scan stays within a few cells' memory:
// O(n + m) for the sparse graphs of the family. The rows are kept (4 bytes a
// vertex and an edge) for forEachRow.
class GeometricGraph {
 public:
  // Counts the edges first; beyond `edgeLimit` the rows are not made (and
  // countEdges says so), which also bounds the work of a dense request.
  GeometricGraph(std::int32_t vertexCount, std::int64_t radius, SplitMix64& random,
                 std::int64_t edgeLimit);

  // The edge count, or limit + 1 when it is beyond `limit` (or beyond the
  // constructor's edgeLimit).
  std::int64_t countEdges(std::int64_t limit) const;

  // Must not be called when the edge count is beyond the constructor's limit.
  void forEachRow(const EdgeRowVisitor& visit) const;

 private:
  std::int32_t vertexCount_;
  std::int64_t edgeCount_ = 0;  // edgeLimit + 1 when beyond it
  std::int64_t edgeLimit_;
  std::vector<std::uint32_t> rowStart_;  // n + 1 offsets into higher_
  std::vector<std::int32_t> higher_;     // each vertex's higher neighbours, ascending
};

// The radius, in grid units, whose expected average degree in the unit square
// is `degree`: the smallest whole R in 0..G with (n - 1) a(R / G) >= degree,
// a(r) = pi r^2 - 8 r^3 / 3 + r^4 / 2 the chance that two uniform points of
// the unit square are within r (r <= 1). Throws std::invalid_argument when
// degree is negative or beyond (n - 1) a(1), about 0.975 (n - 1).
std::int64_t geometricRadiusForDegree(std::int32_t vertexCount, double degree);

// A planar road-like graph of exactly edgeCount edges on n vertices.
//
// The construction: the vertices fill a square lattice row by row, C =
// ceil(sqrt(n)) columns (the last row may be partial), and every cell of the
// lattice is cut by one diagonal, main or anti at random: a triangulation of
// the lattice (planar by construction, average degree just under 6, the local
// structure of a Delaunay triangulation of evenly spread points). It is then
// thinned to road degrees: a random spanning tree (Kruskal over the candidate
// edges in a random order), so that the network is connected as a road
// network is, plus edgeCount - (n - 1) further candidate edges by selection
// sampling. A triangulated lattice was chosen over the Delaunay triangulation
// of random points because it needs no geometric predicates, is made in
// O(n + m) with exact whole-number draws on every machine, and after thinning
// to degree 2-4 the two differ little (both give short, locally planar links).
//
// The draws, all from `random` in this order: one below(2) per lattice cell,
// row-major (0: the diagonal (r, c)-(r+1, c+1); 1: (r, c+1)-(r+1, c)); a
// Fisher-Yates shuffle of the candidate edges (listed by lower endpoint, then
// by higher endpoint), i from the last position down to 1, j = below(i + 1);
// then for each candidate outside the tree in that listed order, while edges
// are still wanted, it is taken when below(candidates left) < edges wanted.
class RoadGraph {
 public:
  // Throws std::invalid_argument when edgeCount is outside
  // roadEdgeRange(vertexCount).
  RoadGraph(std::int32_t vertexCount, std::int64_t edgeCount, SplitMix64& random);

  // The fewest (n - 1, a spanning tree) and most (every candidate) edges.
  static std::pair<std::int64_t, std::int64_t> edgeRange(std::int32_t vertexCount);

  std::int64_t edgeCount() const { return edgeCount_; }
  void forEachRow(const EdgeRowVisitor& visit) const;

 private:
  // The candidate edges of vertex u, slot s: 0 (u, u + 1), 1 (u, u + C - 1),
  // 2 (u, u + C), 3 (u, u + C + 1): ascending targets.
  bool candidate(std::int64_t u, int slot) const;
  template <class Index>
  void thin(SplitMix64& random);

  std::int32_t vertexCount_;
  std::int64_t columns_;
  std::int64_t edgeCount_;
  std::vector<std::uint8_t> mainDiagonal_;  // per cell, row-major over (rows-1) x (C-1)
  std::vector<std::uint8_t> kept_;          // per vertex, a bit per slot
};

}  // namespace robust_mis
