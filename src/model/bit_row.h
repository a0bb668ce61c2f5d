#pragma once

// Bit rows: sets of vertex numbers packed 64 to a word, vertex v at bit v & 63
// of word v >> 6. The adjacency matrix, vertex sets, the repair's blocked
// marks and the exact solver's candidate sets all use this one layout.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace robust_mis::bits {

// Words needed for `count` bits.
constexpr std::size_t wordsFor(std::int32_t count) {
  return (static_cast<std::size_t>(count) + 63) / 64;
}

// The word that holds v, and v's bit within it.
constexpr std::size_t wordOf(std::int32_t v) { return static_cast<std::size_t>(v) >> 6; }
constexpr std::uint64_t bitOf(std::int32_t v) { return std::uint64_t{1} << (v & 63); }

inline bool test(const std::uint64_t* row, std::int32_t v) {
  return (row[wordOf(v)] & bitOf(v)) != 0;
}
inline void set(std::uint64_t* row, std::int32_t v) { row[wordOf(v)] |= bitOf(v); }
inline void clear(std::uint64_t* row, std::int32_t v) { row[wordOf(v)] &= ~bitOf(v); }

// The bits of the last word that stand for one of `count` vertices: all of
// them when `count` is a multiple of 64.
constexpr std::uint64_t lastWordMask(std::int32_t count) {
  return (count & 63) == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (count & 63)) - 1;
}

// The vertex of the lowest set bit of `bits`, word `word` of a row.
inline std::int32_t lowestVertex(std::size_t word, std::uint64_t bits) {
  return static_cast<std::int32_t>(word * 64) + std::countr_zero(bits);
}

// Calls visit(v) for every vertex v of the word `word` holding `bits`, in
// increasing order.
template <class Visit>
void forEachInWord(std::size_t word, std::uint64_t bits, Visit&& visit) {
  for (; bits != 0; bits &= bits - 1) visit(lowestVertex(word, bits));
}

// Calls visit(v) for every vertex of the row's `words` words, in increasing
// order.
template <class Visit>
void forEach(const std::uint64_t* row, std::size_t words, Visit&& visit) {
  for (std::size_t i = 0; i < words; ++i) forEachInWord(i, row[i], visit);
}

// Calls visit(v), which returns whether to go on, for the vertices of the word
// `word` holding `bits` in increasing order until it returns false. True when
// every vertex was visited.
template <class Visit>
bool forEachInWordWhile(std::size_t word, std::uint64_t bits, Visit&& visit) {
  for (; bits != 0; bits &= bits - 1) {
    if (!visit(lowestVertex(word, bits))) return false;
  }
  return true;
}

// The number of vertices in the row's `words` words.
inline std::size_t count(const std::uint64_t* row, std::size_t words) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < words; ++i) total += static_cast<std::size_t>(std::popcount(row[i]));
  return total;
}

}  // namespace robust_mis::bits
