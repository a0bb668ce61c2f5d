#include "construct/keyed_sort.h"

#include <cassert>
#include <stdexcept>
#include <utility>

namespace robust_mis {

namespace {

// A range of positions together with its smallest key and how many of its keys
// equal that smallest key.
struct KeyRange {
  std::int32_t first;
  std::int32_t last;
  std::int32_t minKey;
  std::int32_t minCount;
};

struct Partition {
  std::int32_t position;
  // The smallest key left of `position` and how many keys there equal it
  // (0 when the left part is empty).
  std::int32_t leftMinKey;
  std::int32_t leftMinCount;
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
  // Every key that ends up left of the pivot passes the left scan, which so
  // also finds the smallest of them.
  std::int32_t leftMin = pivot;
  std::int32_t leftMinCount = 0;
  while (j <= r) {
    while (j <= r && key[j] >= pivot) {
      if (key[j] < leftMin || leftMinCount == 0) {
        leftMin = key[j];
        leftMinCount = 1;
      } else if (key[j] == leftMin) {
        ++leftMinCount;
      }
      ++j;
    }
    if (j > r) break;
    while (j <= r && key[r] < pivot) --r;
    if (j < r) swapEntries(j, r);
  }
  const std::int32_t p = j - 1;
  if (p != lo) swapEntries(lo, p);
  return {p, leftMin, leftMinCount};
}

KeyRange scanRange(const std::vector<std::int32_t>& keys, std::int32_t first, std::int32_t last) {
  KeyRange range{first, last, keys[static_cast<std::size_t>(first)], 0};
  for (std::int32_t i = first; i <= last; ++i) {
    const std::int32_t key = keys[static_cast<std::size_t>(i)];
    if (key < range.minKey) {
      range.minKey = key;
      range.minCount = 1;
    } else if (key == range.minKey) {
      ++range.minCount;
    }
  }
  return range;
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
  //
  // A partition whose pivot is the smallest key of its range moves nothing but
  // the pivot: it swaps the middle entry to the front and then the front entry
  // to the end, and the range shrinks by its last position. Knowing each
  // range's smallest key (and how often it occurs) lets that step skip its
  // scan, which keeps the sort fast on the long runs of equal keys it meets.
  thread_local std::vector<KeyRange> pending;
  pending.assign(1, scanRange(keys, lo, hi));
  std::int32_t* const key = keys.data();
  std::int32_t* const vertex = list.data();
  while (!pending.empty()) {
    KeyRange range = pending.back();
    pending.pop_back();
    while (range.first < range.last) {
      const std::int32_t mid = range.first + (range.last - range.first) / 2;
      if (key[mid] == range.minKey) {
        std::swap(vertex[range.first], vertex[mid]);
        std::swap(key[range.first], key[mid]);
        std::swap(vertex[range.first], vertex[range.last]);
        std::swap(key[range.first], key[range.last]);
        --range.last;
        if (--range.minCount == 0 && range.first < range.last) {
          range = scanRange(keys, range.first, range.last);
        }
        continue;
      }
      // The pivot is above the smallest key, so every key equal to the
      // smallest goes right.
      const Partition part = partition(list, keys, range.first, range.last);
      pending.push_back({part.position + 1, range.last, range.minKey, range.minCount});
      range = {range.first, part.position - 1, part.leftMinKey, part.leftMinCount};
    }
  }
}

void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys) {
  keyedQuicksort(list, keys, 0, static_cast<std::int32_t>(list.size()) - 1);
}

}  // namespace robust_mis
