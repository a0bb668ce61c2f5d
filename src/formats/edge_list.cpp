#include "formats/edge_list.h"

#include <algorithm>
#include <unordered_set>

#include "formats/line_items.h"
#include "model/input_error.h"
#include "model/number_text.h"

namespace robust_mis {

GraphParts readEdgeList(std::string_view text, const std::string& fileName) {
  GraphParts parts;
  LineCursor lines(text);
  std::unordered_set<std::uint64_t> seen;
  std::int32_t largest = -1;
  while (lines.next()) {
    const long line = lines.number();
    std::string_view content = lines.content();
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
    const std::uint64_t key =
        (static_cast<std::uint64_t>(edge.first) << 32) | static_cast<std::uint32_t>(edge.second);
    if (!seen.insert(key).second) continue;
    if (parts.edges.size() >= static_cast<std::size_t>(kMaxEdgeCount)) {
      throw InputError(
          fileName, line,
          "more than " + std::to_string(kMaxEdgeCount) + " edges, the largest count supported");
    }
    parts.edges.push_back(edge);
    largest = std::max(largest, edge.second);
  }
  parts.vertexCount = largest + 1;
  std::sort(parts.edges.begin(), parts.edges.end());
  return parts;
}

std::string edgeListText(const GraphParts& parts) {
  std::string text;
  for (const auto& [u, v] : parts.edges) {
    appendNumber(text, u);
    text += ' ';
    appendNumber(text, v);
    text += '\n';
  }
  return text;
}

}  // namespace robust_mis
