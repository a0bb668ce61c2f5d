/*
 * Streams the program row by row straight from the graph, building no model in memory.
 */
#include "exact/lp_export.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>

namespace robust_mis {

namespace {

constexpr int kTermsPerLine = 8;

}  // namespace

void writeRobustLp(const Graph& graph, std::ostream& out) {
  const std::int32_t n = graph.vertexCount;
  out << "\\ Robust maximum-weight independent set of " << graph.fileName << ": " << n
      << " vertices, " << graph.scenarioCount << " scenarios\n";
  out << "Maximize\n obj: t\nSubject To\n";
  for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
    const auto& weights = graph.scenarioWeights[static_cast<std::size_t>(s)];
    out << " s" << s << ": t";
    // t counts as the first term, so a row's first line holds t and seven weights.
    int terms = 1;
    for (std::int32_t v = 0; v < n; ++v) {
      const std::int64_t weight = weights[static_cast<std::size_t>(v)];
      if (weight == 0) continue;
      if (terms++ % kTermsPerLine == 0) out << "\n   ";
      // The sum stands left of the sign, so weight 5 of vertex 3 is written "- 5 x3" and weight -5
      // "+ 5 x3".
      out << (weight > 0 ? " - " : " + ") << std::llabs(weight) << " x" << v;
    }
    out << " <= 0\n";
  }
  for (std::int32_t u = 0; u < n; ++u) {
    for (const std::int32_t v : graph.neighbours.of(u)) {
      if (v > u) out << " e" << u << '_' << v << ": x" << u << " + x" << v << " <= 1\n";
    }
  }
  // LP variables start at 0 by default; free lets t follow a negative scenario sum.
  out << "Bounds\n t free\nBinaries\n";
  for (std::int32_t v = 0; v < n; ++v) {
    out << " x" << v;
    if (v % kTermsPerLine == kTermsPerLine - 1 || v == n - 1) out << '\n';
  }
  out << "End\n";
}

}  // namespace robust_mis
