#include "model/robust_value.h"

#include <cassert>

namespace robust_mis {

std::int32_t robustValue(const Graph& graph, const VertexList& list) {
  assert(graph.scenarioCount >= 1 || list.empty());
  if (list.empty()) return 0;
  // The loader guarantees that the absolute weights of the instance sum to at
  // most 2^31 - 1, so no sum over a list without repeats overflows; the sums
  // are still formed in unsigned arithmetic so that a list with repeats wraps
  // as 32-bit sums do rather than being undefined.
  std::int32_t result = 0;
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    const std::int32_t* weights = graph.scenarioWeights[static_cast<std::size_t>(s)].data();
    std::uint32_t sum = 0;
    for (const std::int32_t v : list) sum += static_cast<std::uint32_t>(weights[v]);
    const auto value = static_cast<std::int32_t>(sum);
    if (s == 0 || value < result) result = value;
  }
  return result;
}

}  // namespace robust_mis
