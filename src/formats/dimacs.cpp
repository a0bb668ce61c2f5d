/*
 * Reads DIMACS text into GraphParts in one pass over its lines, and writes the format back.
 * Vertices count from 1 in the text and from 0 in the parts. The problem line has to come before
 * edges and weights because it sets the vertex range and edge count they are checked against. What
 * is known only at the end, whether all announced e lines came and whether some vertex lacks a
 * weight, is checked after the loop, before repeated edges are dropped.
 */
#include "formats/dimacs.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>

#include "formats/line_items.h"
#include "model/input_error.h"
#include "model/number_text.h"

namespace robust_mis {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// "n 1 1" and a line end, which the last line may do without.
constexpr std::int64_t kShortestWeightLine = 5;

}  // namespace

GraphParts readDimacs(std::string_view text, const std::string& fileName) {
  GraphParts parts;
  LineCursor lines(text);
  std::optional<std::int64_t> announcedEdges;
  std::int64_t edgeLines = 0;
  std::vector<long> weighedOn;  // the line of each vertex's weight, 0 for none
  std::vector<std::int32_t> weights;
  bool anyWeight = false;

  while (lines.next()) {
    const long line = lines.number();
    const std::vector<std::string_view> items = splitItems(lines.content());
    if (items.empty() || items[0] == "c") continue;
    // Throws, so the code after a failed check can rely on the values it tested.
    const auto fail = [&](const std::string& what) { throw InputError(fileName, line, what); };
    const std::string_view kind = items[0];
    if (kind == "p") {
      if (announcedEdges) fail("a second problem line; the file may hold one");
      if (items.size() != 4 || (items[1] != "edge" && items[1] != "col")) {
        fail("expected the problem line \"p edge N M\" (or \"p col N M\"), found \"" +
             shownToken(lines.content()) + "\"");
      }
      const std::int64_t n =
          readWholeItem(items[2], 0, kMaxVertexCount, "the vertex count N", fileName, line);
      const std::int64_t m =
          readWholeItem(items[3], 0, kMaxEdgeCount, "the edge count M", fileName, line);
      // An e line takes at least 6 bytes ("e 1 2" and its line end; the
      // last one 5): a count the rest cannot hold is refused before reading on.
      const std::int64_t needed = m == 0 ? 0 : 6 * m - 1;
      // For M = 3 the least is 6 + 6 + 5 = 17 bytes, which is 6 * 3 - 1; with M = 0 nothing has to
      // follow.
      const auto available = static_cast<std::int64_t>(lines.remaining());
      if (needed > available) {
        fail("the problem line announces " + std::to_string(m) + " edges, which need at least " +
             std::to_string(needed) + " bytes, but only " + std::to_string(available) +
             " bytes follow it");
      }
      parts.vertexCount = static_cast<std::int32_t>(n);
      announcedEdges = m;
      continue;
    }
    if (kind != "e" && kind != "n") {
      fail("a line of kind \"" + shownToken(kind) + "\"; a DIMACS line starts with c, p, e or n");
    }
    if (!announcedEdges) {
      fail("an \"" + std::string(kind) + "\" line before the problem line \"p edge N M\"");
    }
    if (items.size() != 3) {
      fail(std::string(kind == "e" ? "an edge line holds \"e u v\""
                                   : "a weight line holds \"n v w\"") +
           ", this one " + std::to_string(items.size()) + " items");
    }
    const std::int64_t n = parts.vertexCount;
    if (kind == "e") {
      const auto u =
          static_cast<std::int32_t>(readWholeItem(items[1], 1, n, "vertex u", fileName, line) - 1);
      const auto v =
          static_cast<std::int32_t>(readWholeItem(items[2], 1, n, "vertex v", fileName, line) - 1);
      if (u == v) {
        fail("the edge joins vertex " + std::to_string(u + 1) +
             " to itself; a graph file holds no self-loops");
      }
      // Stopping at the first surplus line keeps parts.edges within the announced count and lets
      // the error name that line.
      if (++edgeLines > *announcedEdges) {
        fail("more e lines than the " + std::to_string(*announcedEdges) +
             " the problem line announces");
      }
      // Putting the smaller end first makes "e 2 1" and "e 1 2" the same pair (0, 1), so that
      // sorting brings them together at the end.
      parts.edges.emplace_back(std::min(u, v), std::max(u, v));
      continue;
    }
    // The arrays are made at the first n line, so a file without weights never allocates them.
    // With N = 0 they stay empty, and reading v below refuses any number as outside 1..0 before
    // weighedOn is indexed.
    if (weighedOn.empty() && n > 0) {
      // Every vertex needs a weight line once one has one: a count the file
      // cannot hold is refused before the weights are allocated.
      if (n > static_cast<std::int64_t>(text.size()) / kShortestWeightLine) {
        // A text of 52 bytes allows 52 / 5 = 10 vertices, so N = 11 ends here.
        fail("a weight line, but the problem line announces " + std::to_string(n) +
             " vertices, and weight lines for all of them take more than the file's " +
             std::to_string(text.size()) + " bytes");
      }
      weighedOn.assign(static_cast<std::size_t>(n), 0);
      weights.assign(static_cast<std::size_t>(n), 0);
    }
    const auto v =
        static_cast<std::size_t>(readWholeItem(items[1], 1, n, "vertex v", fileName, line) - 1);
    const auto w = static_cast<std::int32_t>(
        readWholeItem(items[2], kInt32Min, kInt32Max, "the weight w", fileName, line));
    // Line numbers start at 1, which leaves 0 free as the mark of a vertex not yet weighed.
    if (weighedOn[v] != 0) {
      fail("vertex " + std::to_string(v + 1) + " is weighed again (first on line " +
           std::to_string(weighedOn[v]) + ")");
    }
    weighedOn[v] = line;
    weights[v] = w;
    anyWeight = true;
  }

  // The failed call of next() that ended the loop did not advance the number, so this is still the
  // last line read.
  const long last = lines.number();
  if (!announcedEdges) throw InputError(fileName, "the file has no problem line \"p edge N M\"");
  if (edgeLines != *announcedEdges) {
    throw InputError(fileName, last,
                     "the file ends after " + std::to_string(edgeLines) +
                         " e lines; the problem line announces " + std::to_string(*announcedEdges));
  }
  // Without n lines scenarioWeights stays empty, which tells later steps that the weights must
  // come from elsewhere; with them it gets exactly one row.
  if (anyWeight) {
    for (std::size_t v = 0; v < weighedOn.size(); ++v) {
      if (weighedOn[v] == 0) {
        throw InputError(fileName, "vertex " + std::to_string(v + 1) +
                                       " has no weight line \"n v w\", though other vertices have");
      }
    }
    parts.scenarioWeights.push_back(std::move(weights));
  }
  // A repeated edge counts as an e line but joins its ends once.
  std::sort(parts.edges.begin(), parts.edges.end());
  // unique removes only equal neighbours, so it depends on the sort just before it.
  parts.edges.erase(std::unique(parts.edges.begin(), parts.edges.end()), parts.edges.end());
  return parts;
}

void writeDimacs(std::ostream& out, const GraphParts& parts, bool withWeights) {
  ChunkedText chunks(out);
  std::string& text = chunks.text();
  text += "p edge ";
  appendNumber(text, parts.vertexCount);
  text += ' ';
  // One e line follows per stored edge, so this M agrees with the count readDimacs insists on.
  appendNumber(text, static_cast<std::int64_t>(parts.edges.size()));
  text += '\n';
  for (const auto& [u, v] : parts.edges) {
    text += "e ";
    appendNumber(text, u + 1);
    text += ' ';
    appendNumber(text, v + 1);
    text += '\n';
    chunks.mayFlush();
  }
  if (withWeights) {
    // at() throws std::out_of_range when there is no weight row, by which time the problem line
    // and the edges have already been put into the chunks.
    const std::vector<std::int32_t>& row = parts.scenarioWeights.at(0);
    for (std::size_t v = 0; v < row.size(); ++v) {
      text += "n ";
      appendNumber(text, static_cast<std::int64_t>(v) + 1);
      text += ' ';
      appendNumber(text, row[v]);
      text += '\n';
      chunks.mayFlush();
    }
  }
}

std::string dimacsText(const GraphParts& parts, bool withWeights) {
  std::ostringstream text;
  writeDimacs(text, parts, withWeights);
  // Calling str() on the moved stream lets C++20 hand over the buffer instead of copying it.
  return std::move(text).str();
}

}  // namespace robust_mis
