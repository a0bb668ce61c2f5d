#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bit_row.h"

namespace robust_mis {

// A packed n x n bit matrix: one bit per ordered vertex pair, rows padded to
// whole 64-bit words so that a row can be tested against a vertex set held in
// the same layout, a word at a time.
class AdjacencyMatrix {
 public:
  AdjacencyMatrix() = default;
  explicit AdjacencyMatrix(std::int32_t vertexCount)
      : size_(vertexCount),
        wordsPerRow_(bits::wordsFor(vertexCount)),
        bits_(wordsPerRow_ * static_cast<std::size_t>(vertexCount), 0) {}

  std::int32_t size() const { return size_; }
  std::size_t wordsPerRow() const { return wordsPerRow_; }

  bool test(std::int32_t row, std::int32_t column) const {
    return bits::test(rowWords(row), column);
  }
  void set(std::int32_t row, std::int32_t column) {
    bits::set(bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_, column);
  }
  const std::uint64_t* rowWords(std::int32_t row) const {
    return bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
  }

 private:
  std::int32_t size_ = 0;
  std::size_t wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace robust_mis
