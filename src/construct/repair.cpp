#include "construct/repair.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "construct/keyed_sort.h"
#include "model/bit_row.h"
#include "model/random_draw.h"

namespace robust_mis {

namespace {

// Buffers kept between calls: the search repairs once or twice per generation.
struct RepairScratch {
  std::vector<std::int32_t> totals;
  std::vector<std::int32_t> order;
  // `blocked` holds every vertex already taken and every neighbour of one, so
  // that both tests of a pass are a single bit.
  std::vector<std::uint64_t> blocked;
  UniformPositionTable positions;
};

}  // namespace

VertexList repairAndComplete(const Graph& graph, VertexList& list) {
  thread_local RepairScratch scratch;
  const std::int32_t n = graph.vertexCount;
  const std::size_t words = bits::wordsFor(n);
  const bool matrix = graph.hasAdjacencyMatrix();

  // 1. Total weight of every entry, summed over the scenarios in 32 bits.
  std::vector<std::int32_t>& totals = scratch.totals;
  totals.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    totals[i] = graph.totalWeight[static_cast<std::size_t>(list[i])];
  }

  // 2. Heaviest first.
  keyedQuicksort(list, totals);

  // 3. First pass over the listed vertices. A vertex adjacent to a taken one is
  // skipped, and so is a repeat. Adjacency is symmetric, so "v has an edge to a
  // taken vertex" is "v lies in the row of a taken vertex".
  std::vector<std::uint64_t>& blockedWords = scratch.blocked;
  blockedWords.assign(words, 0);
  std::uint64_t* const blocked = blockedWords.data();
  VertexList result;
  const auto isBlocked = [blocked](std::int32_t v) { return bits::test(blocked, v); };
  // With the bit matrix a taken vertex's row is OR-ed in, a word per 64
  // vertices; with the arrays its neighbours are marked one by one, which
  // costs its degree. Both give the same marks.
  // The arrays path counts the marks as it sets them, for the test below.
  std::int64_t marked = 0;
  const auto mark = [&](std::int32_t u) {
    if (bits::test(blocked, u)) return;
    bits::set(blocked, u);
    ++marked;
  };
  const auto take = [&](std::int32_t v) {
    result.push_back(v);
    if (matrix) {
      const std::uint64_t* row = graph.adjacency.rowWords(v);
      for (std::size_t w = 0; w < words; ++w) blocked[w] |= row[w];
      bits::set(blocked, v);
    } else {
      for (const std::int32_t u : graph.neighbours.of(v)) mark(u);
      mark(v);
    }
  };
  for (const std::int32_t v : list) {
    if (!isBlocked(v)) take(v);
  }
  // Once every vertex is taken or has a taken neighbour, nothing more can be
  // added, and the completion's pass can stop.
  const std::uint64_t lastWordMask = bits::lastWordMask(n);
  const auto allBlocked = [&] {
    if (!matrix) return marked == n;
    for (std::size_t w = 0; w + 1 < words; ++w) {
      if (~blocked[w] != 0) return false;
    }
    return words == 0 || (blocked[words - 1] & lastWordMask) == lastWordMask;
  };

  // 4. Completion order: a uniformly random permutation of 0..n-1, by forward
  // Fisher-Yates with a uniform position u in 0..t for each t from 1. Entry t
  // still holds t when its turn comes, so the swap needs only the entry at u.
  std::vector<std::int32_t>& order = scratch.order;
  order.resize(static_cast<std::size_t>(n));
  std::int32_t* const slot = order.data();
  if (n > 0) slot[0] = 0;
  const auto swapInto = [slot](std::int32_t t, std::int32_t u) {
    slot[t] = t;
    slot[t] = slot[u];
    slot[u] = t;
  };
  constexpr std::int32_t kTableBound = 32768;
  if (n <= kTableBound) {
    scratch.positions.reserve(n);
    BufferedDraws draws;
    for (std::int32_t t = 1; t < n; ++t) swapInto(t, scratch.positions(t + 1, draws));
    draws.commit();
  } else {
    for (std::int32_t t = 1; t < n; ++t) swapInto(t, uniformPosition(t + 1));
  }

  // 5. Second pass over every vertex, in completion order.
  if (!allBlocked()) {
    for (const std::int32_t v : order) {
      if (isBlocked(v)) continue;
      take(v);
      if (allBlocked()) break;
    }
  }
  return result;
}

}  // namespace robust_mis
