#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/adjacency_matrix.h"
#include "model/bit_row.h"

namespace robust_mis {

// A set of vertices as a bit row in the layout of AdjacencyMatrix, so that
// "is v adjacent to any member?" is one AND per 64 vertices.
class VertexSet {
 public:
  VertexSet() = default;
  explicit VertexSet(std::int32_t vertexCount) : words_(bits::wordsFor(vertexCount), 0) {}

  void resize(std::int32_t vertexCount) { words_.assign(bits::wordsFor(vertexCount), 0); }
  void clear() { std::fill(words_.begin(), words_.end(), 0); }
  void insert(std::int32_t v) { bits::set(words_.data(), v); }
  void erase(std::int32_t v) { bits::clear(words_.data(), v); }
  bool contains(std::int32_t v) const { return bits::test(words_.data(), v); }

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
  std::vector<std::uint64_t> words_;
};

}  // namespace robust_mis
