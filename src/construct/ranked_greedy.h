#pragma once

#include <cstdint>
#include <vector>

#include "model/graph.h"

namespace robust_mis {

// Sorts its own copies of the candidates and their keys with keyedQuicksort
// (largest key first, equal keys in the partition scheme's order), then goes
// through them once and takes each candidate that has no edge to a candidate
// taken before it. Returns the taken candidates in the order taken: an
// independent set, maximal among the candidates. Candidates must be distinct
// vertex numbers; makes no random draw.
VertexList rankedGreedy(const Graph& graph, VertexList candidates, std::vector<std::int32_t> keys);

}  // namespace robust_mis
