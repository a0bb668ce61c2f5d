/*
 * Reads and writes edge lists whose vertices count from 0. The reader stores each edge with its
 * smaller end first and derives the vertex count from the largest end seen. Since the format
 * announces no edge count, the reader limits memory itself by taking out repeats as it goes, and a
 * last pass leaves the edges ascending and distinct.
 */
#include "formats/edge_list.h"

#include <algorithm>
#include <sstream>

#include "formats/line_items.h"
#include "model/input_error.h"
#include "model/number_text.h"

namespace robust_mis {

GraphParts readEdgeList(std::string_view text, const std::string& fileName) {
  GraphParts parts;
  LineCursor lines(text);
  // Repeats are taken out by sorting, whenever the list has doubled since
  // the last time, so that the list stays within twice the distinct edges.
  std::size_t distinctBefore = 0;
  const auto takeOutRepeats = [&] {
    std::sort(parts.edges.begin(), parts.edges.end());
    parts.edges.erase(std::unique(parts.edges.begin(), parts.edges.end()), parts.edges.end());
    distinctBefore = parts.edges.size();
  };
  // Starting at -1 gives a file without edges 0 vertices.
  std::int32_t largest = -1;
  while (lines.next()) {
    const long line = lines.number();
    std::string_view content = lines.content();
    // Without a # find returns npos, and substr then keeps the whole line.
    content = content.substr(0, content.find('#'));
    const std::vector<std::string_view> items = splitItems(content);
    if (items.empty()) continue;
    if (items.size() != 2) {
      throw InputError(fileName, line,
                       "an edge line holds two vertices \"u v\", this one " +
                           std::to_string(items.size()) + " items");
    }
    const auto u = static_cast<std::int32_t>(
        readWholeItem(items[0], 0, kMaxVertexCount - 1, "vertex u", fileName, line));
    const auto v = static_cast<std::int32_t>(
        readWholeItem(items[1], 0, kMaxVertexCount - 1, "vertex v", fileName, line));
    if (u == v) {
      throw InputError(fileName, line,
                       "the edge joins vertex " + std::to_string(u) +
                           " to itself; a graph file holds no self-loops");
    }
    const Edge edge{std::min(u, v), std::max(u, v)};
    // The first sort waits for 2^20 = 1048576 edges. If 800000 of them are distinct, the next
    // comes at 1600000, so sorts grow rarer as the distinct edges grow in number.
    if (parts.edges.size() >= std::max<std::size_t>(2 * distinctBefore, 1 << 20)) {
      takeOutRepeats();
    }
    if (parts.edges.size() >= static_cast<std::size_t>(kMaxEdgeCount)) {
      takeOutRepeats();
      // A full list still accepts an edge it already holds, since a repeat does not raise the
      // distinct count. The binary search needs the order that takeOutRepeats has just restored;
      // the accepted repeat goes out with the next sort.
      if (parts.edges.size() >= static_cast<std::size_t>(kMaxEdgeCount) &&
          !std::binary_search(parts.edges.begin(), parts.edges.end(), edge)) {
        throw InputError(
            fileName, line,
            "more than " + std::to_string(kMaxEdgeCount) + " edges, the largest count supported");
      }
    }
    parts.edges.push_back(edge);
    largest = std::max(largest, edge.second);
  }
  parts.vertexCount = largest + 1;
  takeOutRepeats();
  return parts;
}

void writeEdgeList(std::ostream& out, const GraphParts& parts) {
  ChunkedText chunks(out);
  std::string& text = chunks.text();
  for (const auto& [u, v] : parts.edges) {
    appendNumber(text, u);
    text += ' ';
    appendNumber(text, v);
    text += '\n';
    chunks.mayFlush();
  }
}

std::string edgeListText(const GraphParts& parts) {
  std::ostringstream text;
  writeEdgeList(text, parts);
  return std::move(text).str();
}

}  // namespace robust_mis
