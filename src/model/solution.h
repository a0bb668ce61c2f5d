#pragma once

#include <cstdint>

#include "model/vertex_list.h"

namespace robust_mis {

// A vertex list and its robust value. Whoever fills a Solution computes
// `value` from the very list it stores, in the same step.
struct Solution {
  VertexList vertices;
  std::int32_t value = 0;
};

}  // namespace robust_mis
