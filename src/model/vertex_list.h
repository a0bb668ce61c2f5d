#pragma once

#include <cstdint>
#include <vector>

namespace robust_mis {

// Vertex numbers run from 0 to vertexCount - 1. Order matters where an
// operation says so: greedy passes try entries in list order, and duplicate
// tests compare lists element by element.
using VertexList = std::vector<std::int32_t>;

// The members of a population, addressed by position from 0.
using Population = std::vector<VertexList>;

}  // namespace robust_mis
