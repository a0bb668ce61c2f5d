#include "construct/keyed_sort.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace robust_mis {

std::int32_t partitionByKey(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                            std::int32_t hi) {
  assert(lo < hi && lo >= 0);
  assert(static_cast<std::size_t>(hi) < list.size() && static_cast<std::size_t>(hi) < keys.size());
  const auto swapEntries = [&](std::int32_t a, std::int32_t b) {
    std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
    std::swap(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
  };
  const auto key = [&](std::int32_t position) { return keys[static_cast<std::size_t>(position)]; };

  const std::int32_t mid = lo + (hi - lo) / 2;
  const std::int32_t pivot = key(mid);
  swapEntries(lo, mid);
  std::int32_t j = lo + 1;
  std::int32_t r = hi;
  while (j <= r) {
    while (j <= r && key(j) >= pivot) ++j;
    if (j > r) break;
    while (j <= r && key(r) < pivot) --r;
    if (j < r) swapEntries(j, r);
  }
  const std::int32_t p = j - 1;
  if (p != lo) swapEntries(lo, p);
  return p;
}

void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                    std::int32_t hi) {
  if (lo >= hi) return;
  if (static_cast<std::size_t>(hi) >= list.size() || static_cast<std::size_t>(hi) >= keys.size() ||
      lo < 0) {
    throw std::out_of_range("keyedQuicksort: positions beyond the end of the list or its keys");
  }
  // The left part of each partition is sorted before the right one. With many
  // equal keys the left part can hold almost the whole range, so the pending
  // ranges live on a heap stack instead of the call stack; the parts are
  // disjoint, so the result is the same as that of the recursive formulation.
  std::vector<std::pair<std::int32_t, std::int32_t>> pending{{lo, hi}};
  while (!pending.empty()) {
    auto [first, last] = pending.back();
    pending.pop_back();
    while (first < last) {
      const std::int32_t p = partitionByKey(list, keys, first, last);
      pending.emplace_back(p + 1, last);
      last = p - 1;
    }
  }
}

void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys) {
  keyedQuicksort(list, keys, 0, static_cast<std::int32_t>(list.size()) - 1);
}

}  // namespace robust_mis
