#pragma once

#include <cstdint>

#include "model/graph.h"

namespace robust_mis {

// The robust objective: the smallest, over the scenarios, of the 32-bit sum of
// the list's weights in that scenario. Every position counts (a vertex listed
// twice adds its weight twice); order does not matter; nothing tests the list
// for independence. An empty list has the value 0. Makes no random draw.
std::int32_t robustValue(const Graph& graph, const VertexList& list);

}  // namespace robust_mis
