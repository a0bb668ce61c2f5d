#include "construct/keyed_sort.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace robust_mis {

namespace {

struct Partition {
  std::int32_t position;
  // True when every key left of `position` equals the pivot key.
  bool leftIsUniform;
};

Partition partition(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                    std::int32_t hi) {
  assert(lo < hi && lo >= 0);
  assert(static_cast<std::size_t>(hi) < list.size() && static_cast<std::size_t>(hi) < keys.size());
  std::int32_t* const key = keys.data();
  std::int32_t* const vertex = list.data();
  const auto swapEntries = [&](std::int32_t a, std::int32_t b) {
    std::swap(vertex[a], vertex[b]);
    std::swap(key[a], key[b]);
  };

  const std::int32_t mid = lo + (hi - lo) / 2;
  const std::int32_t pivot = key[mid];
  swapEntries(lo, mid);
  std::int32_t j = lo + 1;
  std::int32_t r = hi;
  // Every key that ends up left of the pivot passes the left scan, so the
  // scan also finds whether they all equal the pivot.
  bool uniform = true;
  while (j <= r) {
    while (j <= r && key[j] >= pivot) {
      uniform = uniform && key[j] == pivot;
      ++j;
    }
    if (j > r) break;
    while (j <= r && key[r] < pivot) --r;
    if (j < r) swapEntries(j, r);
  }
  const std::int32_t p = j - 1;
  if (p != lo) swapEntries(lo, p);
  return {p, uniform};
}

// What the partitions do to a range whose keys are all equal, without their
// scans: each one swaps the middle entry to the front, then the front entry
// to the end of the range, and the range shrinks by its last position.
void sortUniformRange(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                      std::int32_t hi) {
  std::int32_t* const vertex = list.data();
  for (std::int32_t last = hi; last > lo; --last) {
    const std::int32_t mid = lo + (last - lo) / 2;
    std::swap(vertex[lo], vertex[mid]);
    std::swap(vertex[lo], vertex[last]);
  }
  (void)keys;  // equal keys: their order does not change
}

}  // namespace

std::int32_t partitionByKey(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                            std::int32_t hi) {
  return partition(list, keys, lo, hi).position;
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
  thread_local std::vector<std::pair<std::int32_t, std::int32_t>> pending;
  pending.assign(1, {lo, hi});
  while (!pending.empty()) {
    auto [first, last] = pending.back();
    pending.pop_back();
    while (first < last) {
      const Partition part = partition(list, keys, first, last);
      pending.emplace_back(part.position + 1, last);
      if (part.leftIsUniform) {
        sortUniformRange(list, keys, first, part.position - 1);
        break;
      }
      last = part.position - 1;
    }
  }
}

void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys) {
  keyedQuicksort(list, keys, 0, static_cast<std::int32_t>(list.size()) - 1);
}

}  // namespace robust_mis
