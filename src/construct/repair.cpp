#include "construct/repair.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "construct/keyed_sort.h"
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
  const AdjacencyMatrix& adjacency = graph.adjacency;
  const std::size_t words = adjacency.wordsPerRow();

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
  std::vector<std::uint64_t>& blocked = scratch.blocked;
  blocked.assign(words, 0);
  VertexList result;
  const auto tryVertex = [&](std::int32_t v) {
    const std::size_t word = static_cast<std::size_t>(v) >> 6;
    if ((blocked[word] >> (v & 63)) & 1u) return;
    result.push_back(v);
    const std::uint64_t* row = adjacency.rowWords(v);
    for (std::size_t w = 0; w < words; ++w) blocked[w] |= row[w];
    blocked[word] |= std::uint64_t{1} << (v & 63);
  };
  for (const std::int32_t v : list) tryVertex(v);

  // 4. Completion order: a uniformly random permutation of 0..n-1, by forward
  // Fisher-Yates with a uniform position in 0..t for each t from 1.
  std::vector<std::int32_t>& order = scratch.order;
  order.resize(static_cast<std::size_t>(n));
  for (std::int32_t v = 0; v < n; ++v) order[static_cast<std::size_t>(v)] = v;
  constexpr std::int32_t kTableBound = 32768;
  const auto swapInto = [&](std::int32_t t, std::int32_t u) {
    if (u != t) std::swap(order[static_cast<std::size_t>(t)], order[static_cast<std::size_t>(u)]);
  };
  if (n <= kTableBound) {
    scratch.positions.reserve(n);
    BufferedDraws draws;
    for (std::int32_t t = 1; t < n; ++t) swapInto(t, scratch.positions(t + 1, draws));
    draws.commit();
  } else {
    for (std::int32_t t = 1; t < n; ++t) swapInto(t, uniformPosition(t + 1));
  }

  // 5. Second pass over every vertex. Once every vertex is taken or has a
  // taken neighbour, the rest of the order can add nothing.
  const auto allBlocked = [&] {
    for (std::size_t w = 0; w + 1 < words; ++w) {
      if (~blocked[w] != 0) return false;
    }
    const std::int32_t tail = n & 63;
    const std::uint64_t lastMask = tail == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << tail) - 1;
    return words == 0 || (blocked[words - 1] & lastMask) == lastMask;
  };
  for (const std::int32_t v : order) {
    const std::size_t before = result.size();
    tryVertex(v);
    if (result.size() != before && allBlocked()) break;
  }
  return result;
}

}  // namespace robust_mis
