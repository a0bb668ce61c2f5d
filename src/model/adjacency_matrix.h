#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace robust_mis {

// A packed n x n bit matrix: one bit per ordered vertex pair, rows padded to
// whole 64-bit words so that a row can be tested against a vertex set held in
// the same layout, a word at a time.
class AdjacencyMatrix {
 public:
  AdjacencyMatrix() = default;
  explicit AdjacencyMatrix(std::int32_t vertexCount)
      : size_(vertexCount),
        wordsPerRow_((static_cast<std::size_t>(vertexCount) + 63) / 64),
        bits_(wordsPerRow_ * static_cast<std::size_t>(vertexCount), 0) {}

  std::int32_t size() const { return size_; }
  std::size_t wordsPerRow() const { return wordsPerRow_; }

  bool test(std::int32_t row, std::int32_t column) const {
    return (rowWords(row)[column >> 6] >> (column & 63)) & 1u;
  }
  void set(std::int32_t row, std::int32_t column) {
    bits_[static_cast<std::size_t>(row) * wordsPerRow_ + (column >> 6)] |=
        std::uint64_t{1} << (column & 63);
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
