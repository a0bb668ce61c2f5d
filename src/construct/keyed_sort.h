#pragma once

#include <cstdint>
#include <vector>

#include "model/vertex_list.h"

namespace robust_mis {

// One partition step over positions lo..hi (lo < hi) of a vertex list and its
// parallel keys, moved together:
//   1. the pivot is the key at mid = lo + (hi - lo) / 2; swap it to lo;
//   2. scan j up from lo + 1 over keys >= pivot and r down from hi over keys
//      < pivot, swapping the two when j < r, until j passes r;
//   3. p = j - 1; swap lo and p; return p.
// Afterwards keys at lo..p-1 are >= the pivot, the key at p is the pivot and
// keys at p+1..hi are smaller. Keys equal to the pivot go left. The exact order
// this leaves equal keys in is part of the system's behaviour.
std::int32_t partitionByKey(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                            std::int32_t hi);

// Sorts positions lo..hi into non-increasing key order by repeated
// partitionByKey: the left part (keys >= pivot) is sorted first, then the
// right part. Not stable; does nothing when lo >= hi.
void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys, std::int32_t lo,
                    std::int32_t hi);

// Sorts a whole list with its keys; the key list must be at least as long.
void keyedQuicksort(VertexList& list, std::vector<std::int32_t>& keys);

}  // namespace robust_mis
