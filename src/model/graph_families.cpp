#include "model/graph_families.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/random_instance.h"

namespace robust_mis {

namespace {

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
  if (r == 0 || c == 0) return 0;
  std::int64_t count = 0;
  if (grid.links & kGridRow) count += r * (c - 1);
  if (grid.links & kGridColumn) count += (r - 1) * c;
  if (grid.links & kGridDiagonal) count += (r - 1) * (c - 1);
  if (grid.links & kGridAntiDiagonal) count += (r - 1) * (c - 1);
  return count;
}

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

GeometricGraph::GeometricGraph(std::int32_t vertexCount, std::int64_t radius, SplitMix64& random)
    : vertexCount_(vertexCount) {
  const auto n = static_cast<std::size_t>(vertexCount);
  x_.resize(n);
  y_.resize(n);
  for (std::size_t v = 0; v < n; ++v) {
    x_[v] = static_cast<std::int32_t>(random.below(kGeometricGrid));
    y_[v] = static_cast<std::int32_t>(random.below(kGeometricGrid));
  }
  const std::int64_t reach = std::min(radius, 2 * kGeometricGrid);
  reachSquared_ = reach * reach;
  // At most n cells, each at least the reach wide: a neighbour lies in one
  // of the 3 x 3 cells around a point.
  cellsPerSide_ = std::max<std::int64_t>(1, wholeSquareRoot(vertexCount));
  if (reach > 0)
    cellsPerSide_ = std::max<std::int64_t>(1, std::min(cellsPerSide_, kGeometricGrid / reach));
  cellWidth_ = (kGeometricGrid + cellsPerSide_ - 1) / cellsPerSide_;
  const auto cells = static_cast<std::size_t>(cellsPerSide_ * cellsPerSide_);
  cellStart_.assign(cells + 1, 0);
  const auto cellOf = [this](std::size_t v) {
    return static_cast<std::size_t>((y_[v] / cellWidth_) * cellsPerSide_ + x_[v] / cellWidth_);
  };
  for (std::size_t v = 0; v < n; ++v) ++cellStart_[cellOf(v) + 1];
  std::partial_sum(cellStart_.begin(), cellStart_.end(), cellStart_.begin());
  byCell_.resize(n);
  std::vector<std::uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
  for (std::size_t v = 0; v < n; ++v) {
    byCell_[next[cellOf(v)]++] = Point{x_[v], y_[v], static_cast<std::int32_t>(v)};
  }
}

template <class Visit>
void GeometricGraph::scan(Visit&& visit) const {
  std::vector<std::int32_t> higher;
  for (std::int32_t u = 0; u < vertexCount_; ++u) {
    higher.clear();
    const auto xu = static_cast<std::int64_t>(x_[static_cast<std::size_t>(u)]);
    const auto yu = static_cast<std::int64_t>(y_[static_cast<std::size_t>(u)]);
    const std::int64_t cx = xu / cellWidth_;
    const std::int64_t cy = yu / cellWidth_;
    for (std::int64_t gy = std::max<std::int64_t>(cy - 1, 0);
         gy <= std::min(cy + 1, cellsPerSide_ - 1); ++gy) {
      for (std::int64_t gx = std::max<std::int64_t>(cx - 1, 0);
           gx <= std::min(cx + 1, cellsPerSide_ - 1); ++gx) {
        const auto cell = static_cast<std::size_t>(gy * cellsPerSide_ + gx);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
          const Point& p = byCell_[k];
          if (p.vertex <= u) continue;
          const std::int64_t dx = xu - p.x;
          const std::int64_t dy = yu - p.y;
          if (dx * dx + dy * dy <= reachSquared_) higher.push_back(p.vertex);
        }
      }
    }
    std::sort(higher.begin(), higher.end());
    if (!visit(u, std::span<const std::int32_t>(higher))) return;
  }
}

std::int64_t GeometricGraph::countEdges(std::int64_t limit) const {
  std::int64_t count = 0;
  scan([&](std::int32_t, std::span<const std::int32_t> higher) {
    count += static_cast<std::int64_t>(higher.size());
    if (count > limit) count = limit + 1;
    return count <= limit;
  });
  return count;
}

void GeometricGraph::forEachRow(const EdgeRowVisitor& visit) const {
  scan([&](std::int32_t u, std::span<const std::int32_t> higher) {
    visit(u, higher);
    return true;
  });
}

std::int64_t geometricRadiusForDegree(std::int32_t vertexCount, double degree) {
  const double others = vertexCount > 0 ? vertexCount - 1.0 : 0.0;
  const double most = others * withinChance(1.0);
  if (!(degree >= 0) || degree > most) {
    std::ostringstream message;
    message << "the average degree " << degree << " is outside what a geometric graph of "
            << vertexCount << " vertices reaches with a radius up to 1 (0.." << most << ")";
    throw std::invalid_argument(message.str());
  }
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
  if (vertexCount == 0) return;
  const std::int64_t rows = (vertexCount + columns_ - 1) / columns_;
  mainDiagonal_.resize(static_cast<std::size_t>((rows - 1) * (columns_ - 1)));
  for (std::uint8_t& main : mainDiagonal_) main = random.below(2) == 0 ? 1 : 0;
  kept_.assign(static_cast<std::size_t>(vertexCount), 0);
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
    for (int slot = 0; slot < 4; ++slot) {
      if (bits & (1u << slot)) higher[count++] = static_cast<std::int32_t>(u + steps[slot]);
    }
    visit(static_cast<std::int32_t>(u), std::span<const std::int32_t>(higher, count));
  }
}

}  // namespace robust_mis
