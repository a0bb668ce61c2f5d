#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace robust_mis {

// An undirected edge {u, v}, vertices numbered from 0.
using Edge = std::pair<std::int32_t, std::int32_t>;

// A graph's adjacency as compressed arrays: the neighbours of vertex v are
// targets[offsets[v] .. offsets[v + 1]), ascending, without repeats and
// without v itself. Takes 8 (n + 1) + 8 m bytes for n vertices and m distinct
// edges, whatever the density: the form every reader builds and every method
// on large sparse graphs works on. Built once, then only read.
class AdjacencyArrays {
 public:
  // No vertices.
  AdjacencyArrays() = default;

  // The adjacency of `vertexCount` vertices joined by `edges` (each vertex in
  // 0..vertexCount-1, in any order; repeats and either direction allowed, a
  // vertex joined to itself left out). Consumes the edge list: its memory is
  // given back before the rows are sorted, so the peak is the edges plus the
  // arrays. Costs O(n + m log d) for the largest degree d.
  static AdjacencyArrays fromEdges(std::int32_t vertexCount, std::vector<Edge>&& edges);

  std::int32_t size() const { return static_cast<std::int32_t>(offsets_.size()) - 1; }
  // Twice the number of distinct edges.
  std::int64_t arcCount() const { return static_cast<std::int64_t>(targets_.size()); }
  std::int64_t edgeCount() const { return arcCount() / 2; }

  // The neighbours of v, ascending.
  std::span<const std::int32_t> of(std::int32_t v) const {
    const auto index = static_cast<std::size_t>(v);
    return {targets_.data() + offsets_[index],
            static_cast<std::size_t>(offsets_[index + 1] - offsets_[index])};
  }
  std::int32_t degreeOf(std::int32_t v) const {
    const auto index = static_cast<std::size_t>(v);
    return static_cast<std::int32_t>(offsets_[index + 1] - offsets_[index]);
  }
  // Whether u and v are joined: a binary search in the shorter row.
  bool adjacent(std::int32_t u, std::int32_t v) const;

  // The raw arrays, for code that walks them or hands them on: offsets holds
  // size() + 1 entries (a single 0 for no vertices).
  const std::vector<std::int64_t>& offsets() const { return offsets_; }
  const std::vector<std::int32_t>& targets() const { return targets_; }

  // The bytes the arrays take.
  std::size_t bytes() const {
    return offsets_.capacity() * sizeof(std::int64_t) + targets_.capacity() * sizeof(std::int32_t);
  }

 private:
  std::vector<std::int64_t> offsets_{0};
  std::vector<std::int32_t> targets_;
};

}  // namespace robust_mis
