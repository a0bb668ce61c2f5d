/*
 * Makes grids, random geometric graphs and road-like lattice graphs, and hands out their edges row
 * by row, each edge once, at its lower endpoint. Grid rows are plain arithmetic on the shape. The
 * two random families do all their drawing in the constructor and store the result, so forEachRow
 * can be repeated and takes no draws. A geometric graph scans its bucketed points twice, first for
 * row lengths and then to fill the rows; a road graph fixes the cell diagonals, then thins the
 * candidate links. The order of the draws is part of the result: reordering them gives another
 * graph from the same generator state.
 */
#include "model/graph_families.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/random_instance.h"

namespace robust_mis {

namespace {

// The floating-point root is only a first guess; the two loops move it to the exact floor, so
// rounding cannot change a lattice or cell size. For n = 7 it gives 2.
std::int64_t wholeSquareRoot(std::int64_t n) {
  auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) --root;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// The chance that two uniform points of the unit square are within r <= 1.
double withinChance(double r) {
  const double pi = 3.14159265358979323846;
  return pi * r * r - 8.0 * r * r * r / 3.0 + r * r * r * r / 2.0;
}

}  // namespace

std::int64_t gridEdgeCount(const GridShape& grid) {
  const std::int64_t r = grid.rows;
  const std::int64_t c = grid.columns;
  // Without this an empty grid would count negative links, as r - 1 or c - 1 is -1. A 2 x 3 grid
  // with all links has 4 + 3 + 2 + 2 = 11 edges.
  if (r == 0 || c == 0) return 0;
  std::int64_t count = 0;
  if (grid.links & kGridRow) count += r * (c - 1);
  if (grid.links & kGridColumn) count += (r - 1) * c;
  if (grid.links & kGridDiagonal) count += (r - 1) * (c - 1);
  if (grid.links & kGridAntiDiagonal) count += (r - 1) * (c - 1);
  return count;
}

// The span points into one local buffer that the next vertex overwrites, so a visitor must copy
// what it wants to keep. In a 2 x 3 grid with all links, vertex 1 gets 2, 3, 4, 5.
void forEachGridRow(const GridShape& grid, const EdgeRowVisitor& visit) {
  std::int32_t higher[4];
  const std::int64_t columns = grid.columns;
  for (std::int64_t r = 0; r < grid.rows; ++r) {
    const bool below = r + 1 < grid.rows;
    for (std::int64_t c = 0; c < columns; ++c) {
      const std::int64_t u = r * columns + c;
      std::size_t count = 0;
      // Ascending: u + 1 <= u + C - 1 < u + C < u + C + 1, the first two
      // never both present when C = 2.
      if ((grid.links & kGridRow) && c + 1 < columns)
        higher[count++] = static_cast<std::int32_t>(u + 1);
      if ((grid.links & kGridAntiDiagonal) && below && c >= 1) {
        higher[count++] = static_cast<std::int32_t>(u + columns - 1);
      }
      if ((grid.links & kGridColumn) && below)
        higher[count++] = static_cast<std::int32_t>(u + columns);
      if ((grid.links & kGridDiagonal) && below && c + 1 < columns) {
        higher[count++] = static_cast<std::int32_t>(u + columns + 1);
      }
      visit(static_cast<std::int32_t>(u), std::span<const std::int32_t>(higher, count));
    }
  }
}

namespace {

struct CellPoint {
  std::int32_t x;
  std::int32_t y;
  std::int32_t vertex;
};

// The points bucketed into cells, and the scan over them.
class PointCells {
 public:
  PointCells(const std::vector<std::int32_t>& x, const std::vector<std::int32_t>& y,
             std::int64_t reach) {
    const std::size_t n = x.size();
    cellsPerSide_ = std::max<std::int64_t>(1, wholeSquareRoot(static_cast<std::int64_t>(n)));
    // With more than one cell per side, cellsPerSide_ <= G / reach makes a cell at least `reach`
    // wide, so two joined points lie in the same or touching cells; scan depends on this. A reach
    // above G gives a quotient of 0, raised to one cell holding everything. At reach 0 only
    // coinciding points join, and they share a cell.
    if (reach > 0) {
      cellsPerSide_ = std::max<std::int64_t>(1, std::min(cellsPerSide_, kGeometricGrid / reach));
    }
    // Rounded up, so that the largest coordinate, G - 1, still falls into the last cell and not
    // one beyond it.
    const std::int64_t width = (kGeometricGrid + cellsPerSide_ - 1) / cellsPerSide_;
    const auto cells = static_cast<std::size_t>(cellsPerSide_ * cellsPerSide_);
    cellStart_.assign(cells + 1, 0);
    const auto cellOf = [&](std::size_t v) {
      return static_cast<std::size_t>((y[v] / width) * cellsPerSide_ + x[v] / width);
    };
    // A counting sort: each count goes one slot late, so the running sum turns counts into start
    // offsets. Cells of 2, 0 and 3 points give 0, 2, 2, 5. The filling below advances a copy,
    // `next`, to leave the starts intact.
    for (std::size_t v = 0; v < n; ++v) ++cellStart_[cellOf(v) + 1];
    std::partial_sum(cellStart_.begin(), cellStart_.end(), cellStart_.begin());
    points_.resize(n);
    std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
    for (std::size_t v = 0; v < n; ++v) {
      points_[next[cellOf(v)]++] = CellPoint{x[v], y[v], static_cast<std::int32_t>(v)};
    }
    reachSquared_ = reach * reach;
  }

  // Calls visit(u, higher) for every vertex, cell by cell, with its
  // neighbours above it in no particular order; stops when visit says false.
  template <class Visit>
  void scan(Visit&& visit) const {
    std::vector<std::int32_t> higher;
    for (std::int64_t cy = 0; cy < cellsPerSide_; ++cy) {
      for (std::int64_t cx = 0; cx < cellsPerSide_; ++cx) {
        const auto cell = static_cast<std::size_t>(cy * cellsPerSide_ + cx);
        for (std::uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
          const CellPoint& u = points_[i];
          higher.clear();
          for (std::int64_t gy = std::max<std::int64_t>(cy - 1, 0);
               gy <= std::min(cy + 1, cellsPerSide_ - 1); ++gy) {
            for (std::int64_t gx = std::max<std::int64_t>(cx - 1, 0);
                 gx <= std::min(cx + 1, cellsPerSide_ - 1); ++gx) {
              const auto other = static_cast<std::size_t>(gy * cellsPerSide_ + gx);
              for (std::uint32_t k = cellStart_[other]; k < cellStart_[other + 1]; ++k) {
                const CellPoint& p = points_[k];
                // Leaves out u itself and reports each pair from its lower vertex only, though the
                // scan meets it from both sides.
                if (p.vertex <= u.vertex) continue;
                const std::int64_t dx = std::int64_t{u.x} - p.x;
                const std::int64_t dy = std::int64_t{u.y} - p.y;
                if (dx * dx + dy * dy <= reachSquared_) higher.push_back(p.vertex);
              }
            }
          }
          if (!visit(u.vertex, higher)) return;
        }
      }
    }
  }

 private:
  std::int64_t cellsPerSide_ = 1;
  std::int64_t reachSquared_ = 0;
  std::vector<std::uint32_t> cellStart_;  // cellsPerSide^2 + 1 offsets into points_
  std::vector<CellPoint> points_;         // cell by cell, ascending vertex within one
};

}  // namespace

GeometricGraph::GeometricGraph(std::int32_t vertexCount, std::int64_t radius, SplitMix64& random,
                               std::int64_t edgeLimit)
    : vertexCount_(vertexCount), edgeLimit_(edgeLimit) {
  const auto n = static_cast<std::size_t>(vertexCount);
  std::vector<std::int32_t> x(n);
  std::vector<std::int32_t> y(n);
  for (std::size_t v = 0; v < n; ++v) {
    // Two separate statements fix the draw order, x before y, for each vertex in turn.
    x[v] = static_cast<std::int32_t>(random.below(kGeometricGrid));
    y[v] = static_cast<std::int32_t>(random.below(kGeometricGrid));
  }
  // No two points of the grid are 2G apart, so the cap loses no edge while keeping the squared
  // reach bounded.
  const PointCells cells(x, y, std::min(radius, 2 * kGeometricGrid));
  std::vector<std::int32_t>().swap(x);
  std::vector<std::int32_t>().swap(y);
  // The rows' lengths first (bounded by the limit), then the rows.
  rowStart_.assign(n + 1, 0);
  // Vertices arrive in cell order, not by number, so each length is stored under its own vertex,
  // one slot late for the running sum. Returning false ends the scan as soon as the limit is
  // passed.
  cells.scan([&](std::int32_t u, const std::vector<std::int32_t>& higher) {
    rowStart_[static_cast<std::size_t>(u) + 1] = static_cast<std::uint32_t>(higher.size());
    edgeCount_ += static_cast<std::int64_t>(higher.size());
    return edgeCount_ <= edgeLimit_;
  });
  if (edgeCount_ > edgeLimit_) {
    // Where the scan stopped depends on the points, so the partial count is replaced by a fixed
    // mark: with a limit of 100, a count stopped at 140 becomes 101. The offsets are dropped
    // because they are incomplete, which is why forEachRow must not follow.
    edgeCount_ = edgeLimit_ + 1;
    std::vector<std::uint32_t>().swap(rowStart_);
    return;
  }
  std::partial_sum(rowStart_.begin(), rowStart_.end(), rowStart_.begin());
  higher_.resize(static_cast<std::size_t>(edgeCount_));
  // The same points give the same rows as in the first pass, so each row exactly fills its
  // reserved stretch. Sorting there supplies the ascending order that scan does not promise.
  cells.scan([&](std::int32_t u, const std::vector<std::int32_t>& higher) {
    const auto at = higher_.begin() + rowStart_[static_cast<std::size_t>(u)];
    std::copy(higher.begin(), higher.end(), at);
    std::sort(at, at + static_cast<std::ptrdiff_t>(higher.size()));
    return true;
  });
}

std::int64_t GeometricGraph::countEdges(std::int64_t limit) const {
  return edgeCount_ > limit ? limit + 1 : edgeCount_;
}

void GeometricGraph::forEachRow(const EdgeRowVisitor& visit) const {
  assert(edgeCount_ <= edgeLimit_);
  for (std::int32_t u = 0; u < vertexCount_; ++u) {
    const std::uint32_t begin = rowStart_[static_cast<std::size_t>(u)];
    const std::uint32_t end = rowStart_[static_cast<std::size_t>(u) + 1];
    visit(u, std::span<const std::int32_t>(higher_.data() + begin, end - begin));
  }
}

std::int64_t geometricRadiusForDegree(std::int32_t vertexCount, double degree) {
  const double others = vertexCount > 0 ? vertexCount - 1.0 : 0.0;
  const double most = others * withinChance(1.0);
  // Written as !(degree >= 0) so that NaN is refused too. With 0 or 1 vertices `most` is 0 and
  // only degree 0 passes, giving radius 0.
  if (!(degree >= 0) || degree > most) {
    std::ostringstream message;
    message << "the average degree " << degree << " is outside what a geometric graph of "
            << vertexCount << " vertices reaches with a radius up to 1 (0.." << most << ")";
    throw std::invalid_argument(message.str());
  }
  // Bisection for the smallest sufficient radius. It works because withinChance rises throughout
  // 0..1, and `high` is sufficient from the start, since the check above compared the degree with
  // the value at r = 1.
  std::int64_t low = 0;
  std::int64_t high = kGeometricGrid;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    const double r = static_cast<double>(middle) / static_cast<double>(kGeometricGrid);
    if (others * withinChance(r) >= degree) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

namespace {

// The lattice of the road family: C = ceil(sqrt(n)) columns.
std::int64_t roadColumns(std::int64_t n) {
  std::int64_t c = wholeSquareRoot(n);
  if (c * c < n) ++c;
  return c;
}

}  // namespace

std::pair<std::int64_t, std::int64_t> RoadGraph::edgeRange(std::int32_t vertexCount) {
  const std::int64_t n = vertexCount;
  if (n == 0) return {0, 0};
  const std::int64_t c = roadColumns(n);
  const std::int64_t full = n / c;
  const std::int64_t partial = n % c;
  // For n = 8, C is 3, with 2 full rows and a partial row of 2: 4 + 1 row links, 8 - 3 = 5 column
  // links and 2 + 1 cells, so the range is 7..13. These sums must agree with what candidate()
  // accepts.
  const std::int64_t rowLinks = full * (c - 1) + std::max<std::int64_t>(partial - 1, 0);
  const std::int64_t columnLinks = std::max<std::int64_t>(n - c, 0);
  // One diagonal per cell whose four corners are vertices.
  const std::int64_t cells =
      std::max<std::int64_t>(full - 1, 0) * (c - 1) + std::max<std::int64_t>(partial - 1, 0);
  return {n - 1, rowLinks + columnLinks + cells};
}

bool RoadGraph::candidate(std::int64_t u, int slot) const {
  const std::int64_t n = vertexCount_;
  const std::int64_t c = u % columns_;
  const auto mainIn = [this](std::int64_t cellRow, std::int64_t cellColumn) {
    return mainDiagonal_[static_cast<std::size_t>(cellRow * (columns_ - 1) + cellColumn)] != 0;
  };
  // The bounds tests come before mainIn, which would otherwise read outside the diagonal table. A
  // cell lacking its last corner gets no diagonal: with n = 8 and C = 3, link 5-7 is refused
  // although both ends exist, because corner 8 does not.
  switch (slot) {
    case 0:
      return c + 1 < columns_ && u + 1 < n;
    case 1:  // the anti-diagonal of cell (r, c - 1), whose last corner is u + C
      return c >= 1 && u + columns_ < n && !mainIn(u / columns_, c - 1);
    case 2:
      return u + columns_ < n;
    default:  // the main diagonal of cell (r, c)
      return c + 1 < columns_ && u + columns_ + 1 < n && mainIn(u / columns_, c);
  }
}

RoadGraph::RoadGraph(std::int32_t vertexCount, std::int64_t edgeCount, SplitMix64& random)
    : vertexCount_(vertexCount), columns_(roadColumns(vertexCount)), edgeCount_(edgeCount) {
  const auto [fewest, most] = edgeRange(vertexCount);
  if (edgeCount < fewest || edgeCount > most) {
    throw std::invalid_argument("the road graph's edge count " + std::to_string(edgeCount) +
                                " is outside " + std::to_string(fewest) + ".." +
                                std::to_string(most) + " for " + std::to_string(vertexCount) +
                                " vertices (a spanning tree .. every lattice link and one "
                                "diagonal per cell)");
  }
  // Zero vertices mean zero columns, by which the next line would divide.
  if (vertexCount == 0) return;
  const std::int64_t rows = (vertexCount + columns_ - 1) / columns_;
  mainDiagonal_.resize(static_cast<std::size_t>((rows - 1) * (columns_ - 1)));
  // Every cell takes a draw, even one that a partial last row leaves incomplete.
  for (std::uint8_t& main : mainDiagonal_) main = random.below(2) == 0 ? 1 : 0;
  kept_.assign(static_cast<std::size_t>(vertexCount), 0);
  // The largest code is 4n - 1; when it fits 32 bits the shuffled list takes half the memory. The
  // draws are the same either way.
  if (4 * std::int64_t{vertexCount} <= std::int64_t{0xFFFFFFFF}) {
    thin<std::uint32_t>(random);
  } else {
    thin<std::uint64_t>(random);
  }
}

template <class Index>
void RoadGraph::thin(SplitMix64& random) {
  const std::int64_t n = vertexCount_;
  std::vector<Index> order;
  order.reserve(static_cast<std::size_t>(edgeRange(vertexCount_).second));
  for (std::int64_t u = 0; u < n; ++u) {
    for (int slot = 0; slot < 4; ++slot) {
      // A link is packed as 4u + slot, so vertex 5 with slot 2 is 22, unpacked below by / 4 and %
      // 4.
      if (candidate(u, slot)) order.push_back(static_cast<Index>(4 * u + slot));
    }
  }
  const std::uint64_t candidates = order.size();
  for (std::size_t i = order.size(); i-- > 1;) {
    std::swap(order[i], order[static_cast<std::size_t>(random.below(i + 1))]);
  }
  std::vector<std::int32_t> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](std::int64_t v) {
    auto at = static_cast<std::size_t>(v);
    while (parent[at] != static_cast<std::int32_t>(at)) {
      parent[at] = parent[static_cast<std::size_t>(parent[at])];  // path halving
      at = static_cast<std::size_t>(parent[at]);
    }
    return static_cast<std::int32_t>(at);
  };
  const std::int64_t steps[4] = {1, columns_ - 1, columns_, columns_ + 1};
  std::int64_t treeEdges = 0;
  for (const Index index : order) {
    const auto u = static_cast<std::int64_t>(index / 4);
    const auto slot = static_cast<int>(index % 4);
    const std::int32_t a = root(u);
    const std::int32_t b = root(u + steps[slot]);
    // Equal roots mean that the ends are already connected and the link would close a cycle. Row
    // and column links alone connect the lattice, so exactly n - 1 links are kept here, and
    // edgeRange's lower bound keeps `wanted` below from going negative.
    if (a == b) continue;
    parent[static_cast<std::size_t>(a)] = b;
    kept_[static_cast<std::size_t>(u)] |= static_cast<std::uint8_t>(1u << slot);
    ++treeEdges;
  }
  std::vector<Index>().swap(order);
  std::vector<std::int32_t>().swap(parent);
  // Selection sampling of the further edges among the candidates left.
  std::uint64_t left = candidates - static_cast<std::uint64_t>(treeEdges);
  auto wanted = static_cast<std::uint64_t>(edgeCount_ - treeEdges);
  for (std::int64_t u = 0; u < n && wanted > 0; ++u) {
    for (int slot = 0; slot < 4 && wanted > 0; ++slot) {
      auto& bits = kept_[static_cast<std::size_t>(u)];
      if (!candidate(u, slot) || (bits & (1u << slot))) continue;
      // `left` counts the undecided candidates, this one included, and drops whether or not it is
      // taken. Once `wanted` equals `left` every draw succeeds, so the exact edge count is always
      // reached. With 4 left and 2 wanted, the first is taken with chance 2/4. Tree links are
      // skipped without a draw.
      if (random.below(left) < wanted) {
        bits = static_cast<std::uint8_t>(bits | (1u << slot));
        --wanted;
      }
      --left;
    }
  }
}

void RoadGraph::forEachRow(const EdgeRowVisitor& visit) const {
  std::int32_t higher[4];
  const std::int64_t steps[4] = {1, columns_ - 1, columns_, columns_ + 1};
  for (std::int64_t u = 0; u < vertexCount_; ++u) {
    std::size_t count = 0;
    const unsigned bits = kept_[static_cast<std::size_t>(u)];
    // Slot order is ascending target order. With C = 2 slots 0 and 1 share a target, but
    // candidate() never allows both for one vertex.
    for (int slot = 0; slot < 4; ++slot) {
      if (bits & (1u << slot)) higher[count++] = static_cast<std::int32_t>(u + steps[slot]);
    }
    visit(static_cast<std::int32_t>(u), std::span<const std::int32_t>(higher, count));
  }
}

}  // namespace robust_mis
