/*
 * Builds the rows by counting both ends of each edge, filling one shared array, then sorting and
 * compacting it in place. The lookup relies on that final sorted form. With three vertices, the
 * edges 0-1, 1-0 and 2-2 first give offsets 0, 2, 4, 4 and, once repeats are out, 0, 1, 2, 2.
 */
#include "model/adjacency_arrays.h"

#include <algorithm>

namespace robust_mis {

AdjacencyArrays AdjacencyArrays::fromEdges(std::int32_t vertexCount, std::vector<Edge>&& edges) {
  AdjacencyArrays arrays;
  const auto n = static_cast<std::size_t>(vertexCount);
  // 1. Row lengths, both directions of every edge, self-joins left out.
  arrays.offsets_.assign(n + 1, 0);
  for (const auto& [u, v] : edges) {
    if (u == v) continue;
    ++arrays.offsets_[static_cast<std::size_t>(u) + 1];
    ++arrays.offsets_[static_cast<std::size_t>(v) + 1];
  }
  for (std::size_t v = 0; v < n; ++v) arrays.offsets_[v + 1] += arrays.offsets_[v];
  // 2. Each edge into both rows; the edge list is no longer needed.
  arrays.targets_.resize(static_cast<std::size_t>(arrays.offsets_[n]));
  {
    // A copy serves as the write cursors, because offsets_ must still hold the row starts for step
    // 3.
    std::vector<std::int64_t> next(arrays.offsets_.begin(), arrays.offsets_.end() - 1);
    for (const auto& [u, v] : edges) {
      if (u == v) continue;
      arrays.targets_[static_cast<std::size_t>(next[static_cast<std::size_t>(u)]++)] = v;
      arrays.targets_[static_cast<std::size_t>(next[static_cast<std::size_t>(v)]++)] = u;
    }
  }
  std::vector<Edge>().swap(edges);
  // 3. Rows sorted and repeats taken out, compacting in place.
  std::int64_t write = 0;
  for (std::size_t v = 0; v < n; ++v) {
    const auto begin = arrays.targets_.begin() + arrays.offsets_[v];
    // This offset is still the old one, as a pass overwrites only offsets_[v]. Since write never
    // exceeds a row's old start, moving forward loses no unread entry.
    const auto end = arrays.targets_.begin() + arrays.offsets_[v + 1];
    std::sort(begin, end);
    const auto last = std::unique(begin, end);
    const auto destination = arrays.targets_.begin() + write;
    if (destination != begin) std::move(begin, last, destination);
    arrays.offsets_[v] = write;
    write += last - begin;
  }
  arrays.offsets_[n] = write;
  arrays.targets_.resize(static_cast<std::size_t>(write));
  arrays.targets_.shrink_to_fit();
  return arrays;
}

bool AdjacencyArrays::adjacent(std::int32_t u, std::int32_t v) const {
  // Every join is in both rows, so the swap changes only the cost.
  if (degreeOf(v) < degreeOf(u)) std::swap(u, v);
  const auto row = of(u);
  return std::binary_search(row.begin(), row.end(), v);
}

}  // namespace robust_mis
