#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/adjacency_matrix.h"

namespace robust_mis {

// A set of vertices as a bit row in the layout of AdjacencyMatrix, so that
// "is v adjacent to any member?" is one AND per 64 vertices.
class VertexSet {
 public:
  VertexSet() = default;
  explicit VertexSet(std::int32_t vertexCount)
      : words_((static_cast<std::size_t>(vertexCount) + 63) / 64, 0) {}

  void resize(std::int32_t vertexCount) {
    words_.assign((static_cast<std::size_t>(vertexCount) + 63) / 64, 0);
  }
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  void insert(std::int32_t v) { words_[static_cast<std::size_t>(v) >> 6] |= bit(v); }
  void erase(std::int32_t v) { words_[static_cast<std::size_t>(v) >> 6] &= ~bit(v); }
  bool contains(std::int32_t v) const {
    return (words_[static_cast<std::size_t>(v) >> 6] & bit(v)) != 0;
  }

  // True when row `v` of the matrix has the bit of some member set.
  bool meetsRow(const AdjacencyMatrix& adjacency, std::int32_t v) const {
    const std::uint64_t* row = adjacency.rowWords(v);
    for (std::size_t w = 0; w < words_.size(); ++w) {
      if (row[w] & words_[w]) return true;
    }
    return false;
  }

  const std::vector<std::uint64_t>& words() const { return words_; }

 private:
  static std::uint64_t bit(std::int32_t v) { return std::uint64_t{1} << (v & 63); }
  std::vector<std::uint64_t> words_;
};

}  // namespace robust_mis
