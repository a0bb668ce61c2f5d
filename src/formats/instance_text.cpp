/*
 * Writes the parts as instance text in one string: a header of three counts, the edges with
 * vertices from 0 as stored, and the weight rows as weightRowsText lays them out.
 */
#include "formats/instance_text.h"

#include "formats/line_items.h"
#include "formats/weight_rows.h"

namespace robust_mis {

std::string instanceText(const GraphParts& parts) {
  std::string text;
  appendNumber(text, parts.vertexCount);
  text += ' ';
  appendNumber(text, static_cast<std::int64_t>(parts.edges.size()));
  text += ' ';
  appendNumber(text, static_cast<std::int64_t>(parts.scenarioWeights.size()));
  text += '\n';
  for (const auto& [u, v] : parts.edges) {
    text += "e ";
    appendNumber(text, u);
    text += ' ';
    appendNumber(text, v);
    text += '\n';
  }
  return text + weightRowsText(parts.scenarioWeights);
}

}  // namespace robust_mis
