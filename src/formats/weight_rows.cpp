/*
 * Reads weight rows from text and writes them back, one scenario a line. The reader checks each
 * row's length against the vertex count, given by the caller or taken from the first row, before
 * it parses the weights. Both writers share appendWeightRows and differ in its target, a chunked
 * stream or a string.
 */
#include "formats/weight_rows.h"

#include <limits>

#include "formats/line_items.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/number_text.h"

namespace robust_mis {

std::vector<std::vector<std::int32_t>> readWeightRows(std::string_view text,
                                                      const std::string& fileName,
                                                      std::optional<std::int32_t> vertexCount) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<std::vector<std::int32_t>> rows;
  LineCursor lines(text);
  while (lines.next()) {
    const long line = lines.number();
    const std::vector<std::string_view> items = splitItems(lines.content());
    if (items.empty()) continue;
    // Runs at most once, for the first row when the caller gave no count. The size is bounded
    // before the cast to 32 bits, and later rows must match it.
    if (!vertexCount) {
      if (items.size() > static_cast<std::size_t>(kMaxVertexCount)) {
        throw InputError(fileName, line,
                         "the row holds " + std::to_string(items.size()) +
                             " weights, more than the largest vertex count supported, " +
                             std::to_string(kMaxVertexCount));
      }
      vertexCount = static_cast<std::int32_t>(items.size());
    }
    // rows.size() is the number of the scenario being read, counted from 0, because its row is
    // appended last. With a vertex count of 0 a line with items fails here.
    if (items.size() != static_cast<std::size_t>(*vertexCount)) {
      throw InputError(fileName, line,
                       "the weight row of scenario " + std::to_string(rows.size()) + " holds " +
                           std::to_string(items.size()) + " weights; the graph has " +
                           std::to_string(*vertexCount) + " vertices");
    }
    // Asked before the row is added, so exactly kMaxScenarioCount rows are still accepted.
    if (rows.size() >= static_cast<std::size_t>(kMaxScenarioCount)) {
      throw InputError(fileName, line,
                       "more than " + std::to_string(kMaxScenarioCount) +
                           " weight rows, the largest scenario count supported");
    }
    std::vector<std::int32_t> row;
    row.reserve(items.size());
    for (std::size_t v = 0; v < items.size(); ++v) {
      // The range check makes the narrowing to 32 bits lossless.
      row.push_back(static_cast<std::int32_t>(readWholeItem(
          items[v], kMin, kMax,
          [&] {
            return "the weight of vertex " + std::to_string(v) + " in scenario " +
                   std::to_string(rows.size());
          },
          fileName, line)));
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    // The result is one empty row, not an empty list: scenario 0 exists but has no vertices.
    // Without a given count a blank file is an error.
    if (vertexCount && *vertexCount == 0) return {{}};
    throw InputError(fileName, "the file holds no weight row");
  }
  return rows;
}

void writeWeightRows(std::ostream& out, const std::vector<std::vector<std::int32_t>>& rows) {
  ChunkedText chunks(out);
  appendWeightRows(chunks, rows);
}

std::string weightRowsText(const std::vector<std::vector<std::int32_t>>& rows) {
  std::string text;
  appendWeightRows(text, rows);
  return text;
}

}  // namespace robust_mis
