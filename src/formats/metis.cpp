/*
 * Turns METIS text into GraphParts and back. Reading goes forward through one line cursor: the
 * header fixes the counts and the column layout, the vertex lines fill the weight columns, the
 * edge list and a flat array of sorted neighbour rows, and what follows them must be blank or
 * comments. Those rows then serve to check that each edge is listed at both ends, and after that
 * the edge count is compared with the header's. Vertices are numbered from 1 in the text and from
 * 0 in memory, so both directions shift by one.
 */
#include "formats/metis.h"

#include <algorithm>
#include <limits>
#include <span>
#include <sstream>

#include "formats/line_items.h"
#include "model/input_error.h"
#include "model/number_text.h"

namespace robust_mis {

namespace {

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Sizes and edge weights are parsed against this 64-bit range and then dropped; vertex weights
// must fit 32 bits because they are stored as int32.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// A blank line has no first character and so is no comment. The vertex loop depends on this: it
// skips comments, but counts a blank line as a vertex.
bool isComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\v\f\r");
  return first != std::string_view::npos && line[first] == '%';
}

// What FMT says the vertex lines hold.
struct LineLayout {
  bool sizes = false;
  bool vertexWeights = false;
  bool edgeWeights = false;
  std::int64_t weightCount = 0;
};

// Expects the two to four items that readMetis lets through. Without FMT the defaults stand: no
// sizes, no weights, zero weight columns.
LineLayout readHeaderLayout(const std::vector<std::string_view>& items, const std::string& fileName,
                            long line) {
  LineLayout layout;
  if (items.size() < 3) return layout;
  const std::string_view format = items[2];
  if (format.empty() || format.size() > 3 ||
      format.find_first_not_of("01") != std::string_view::npos) {
    throw InputError(fileName, line,
                     "the format FMT is \"" + shownToken(format) +
                         "\"; it is up to three digits 0 or 1 (sizes, vertex weights, edge "
                         "weights), such as 10 or 11");
  }
  // A missing digit reads as 0. For FMT 10, digit(0) is '0', digit(1) is '1' and digit(2) lies
  // beyond the two characters, so the lines hold vertex weights alone.
  const auto digit = [&](std::size_t fromRight) {
    return format.size() > fromRight && format[format.size() - 1 - fromRight] == '1';
  };
  layout.edgeWeights = digit(0);
  layout.vertexWeights = digit(1);
  layout.sizes = digit(2);
  if (items.size() == 4) {
    if (!layout.vertexWeights) {
      throw InputError(fileName, line,
                       "the header gives NCON, but FMT " + std::string(format) +
                           " has no vertex weights (its middle digit is 0)");
    }
    layout.weightCount =
        readWholeItem(items[3], 1, kMaxScenarioCount, "the weight count NCON", fileName, line);
  } else if (layout.vertexWeights) {
    // With this default, weightCount is at least 1 exactly when vertexWeights is set, so readMetis
    // can go by the count alone.
    layout.weightCount = 1;
  }
  return layout;
}

}  // namespace

GraphParts readMetis(std::string_view text, const std::string& fileName) {
  GraphParts parts;
  LineCursor lines(text);
  // 1. The header, after any comments.
  std::vector<std::string_view> header;
  // Blank lines before the header split into no items, so they are passed over like comments.
  while (header.empty() && lines.next()) {
    if (!isComment(lines.content())) header = splitItems(lines.content());
  }
  if (header.empty())
    throw InputError(fileName, "the file has no header line \"N M [FMT [NCON]]\"");
  // Kept because the cursor moves on, while M is compared with the edges found only at the very
  // end.
  const long headerLine = lines.number();
  if (header.size() > 4) {
    throw InputError(
        fileName, headerLine,
        "the header \"N M [FMT [NCON]]\" holds " + std::to_string(header.size()) + " items");
  }
  if (header.size() < 2) {
    throw InputError(fileName, headerLine,
                     "the header \"N M [FMT [NCON]]\" holds only the vertex count");
  }
  const std::int64_t n =
      readWholeItem(header[0], 0, kMaxVertexCount, "the vertex count N", fileName, headerLine);
  const std::int64_t m =
      readWholeItem(header[1], 0, kMaxEdgeCount, "the edge count M", fileName, headerLine);
  const LineLayout layout = readHeaderLayout(header, fileName, headerLine);
  // A vertex line takes at least its line end (the last one nothing): a
  // count the rest cannot hold is refused before the matrix is allocated.
  const auto available = static_cast<std::int64_t>(lines.remaining());
  // With two bytes left, N = 3 passes (3 > 2 + 1 is false) and N = 4 is refused.
  if (n > available + 1) {
    throw InputError(fileName, headerLine,
                     "the header announces " + std::to_string(n) + " vertex lines, but only " +
                         std::to_string(available) + " bytes follow it");
  }
  parts.vertexCount = static_cast<std::int32_t>(n);
  const auto k = static_cast<std::size_t>(layout.weightCount);
  // Indexed by scenario, then vertex. Without vertex weights k is 0 and there are no rows, which
  // writeMetis takes as a graph without weights.
  parts.scenarioWeights.assign(k, std::vector<std::int32_t>(static_cast<std::size_t>(n), 0));

  // 2. The vertex lines. Row u of `listed` holds the neighbours u's line
  // names, sorted once the line is read; an edge must be listed both ways.
  // `lastListedBy[v]` is u + 1 once u's line has named v, which finds a
  // repeat in the order the line gives.
  std::vector<std::int64_t> listedStart(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::int32_t> listed;
  std::vector<std::int32_t> lastListedBy(static_cast<std::size_t>(n), 0);
  std::vector<long> lineOf(static_cast<std::size_t>(n), 0);
  std::int64_t listings = 0;
  std::int32_t u = 0;
  // The count is tested before next(), so the line after the N-th vertex line stays unread for the
  // trailing check below.
  while (u < parts.vertexCount && lines.next()) {
    if (isComment(lines.content())) continue;
    const long line = lines.number();
    lineOf[static_cast<std::size_t>(u)] = line;
    const std::vector<std::string_view> items = splitItems(lines.content());
    const std::string vertex = "vertex " + std::to_string(u + 1);
    std::size_t at = 0;
    // The items before the neighbours: FMT 110 with NCON 2 gives 1 + 2 = 3. Checking them here
    // keeps the reads of items[at++] in bounds and the subtraction of `at` below from wrapping.
    const std::size_t fixed = (layout.sizes ? 1 : 0) + k;
    if (items.size() < fixed) {
      throw InputError(fileName, line,
                       "the line of " + vertex + " holds " + std::to_string(items.size()) +
                           " items, fewer than its " + (layout.sizes ? "size and " : "") +
                           std::to_string(k) + " weight" + (k == 1 ? "" : "s"));
    }
    // The value is dropped, but the item must still be an integer and `at` must move past it to
    // reach the weights.
    if (layout.sizes)
      readWholeItem(
          items[at++], kInt64Min, kInt64Max, [&] { return "the size of " + vertex; }, fileName,
          line);
    for (std::size_t s = 0; s < k; ++s) {
      parts.scenarioWeights[s][static_cast<std::size_t>(u)] =
          static_cast<std::int32_t>(readWholeItem(
              items[at++], kInt32Min, kInt32Max,
              [&] { return "weight " + std::to_string(s + 1) + " of " + vertex; }, fileName, line));
    }
    const std::size_t step = layout.edgeWeights ? 2 : 1;
    // With edge weights the rest must be pairs: "2 5 3" leaves three items, so neighbour 3 has no
    // weight. The loop below can then read items[at + 1].
    if ((items.size() - at) % step != 0) {
      throw InputError(fileName, line,
                       "the neighbours of " + vertex +
                           " come with edge weights (FMT), but the last one has none");
    }
    for (; at < items.size(); at += step) {
      // The range 1..n makes v a valid index from 0 to n - 1 for the arrays below.
      const auto v = static_cast<std::int32_t>(
          readWholeItem(
              items[at], 1, n, [&] { return "a neighbour of " + vertex; }, fileName, line) -
          1);
      if (layout.edgeWeights) {
        readWholeItem(
            items[at + 1], kInt64Min, kInt64Max,
            [&] {
              return "the weight of the edge " + std::to_string(u + 1) + "-" +
                     std::to_string(v + 1);
            },
            fileName, line);
      }
      if (v == u) {
        throw InputError(fileName, line,
                         vertex + " lists itself as a neighbour; a graph file holds no self-loops");
      }
      // Entries start at 0 and marks at 1, so vertex 0 matches no untouched entry. Earlier lines
      // left smaller marks, so nothing is cleared between lines.
      if (lastListedBy[static_cast<std::size_t>(v)] == u + 1) {
        throw InputError(fileName, line,
                         vertex + " lists neighbour " + std::to_string(v + 1) + " twice");
      }
      lastListedBy[static_cast<std::size_t>(v)] = u + 1;
      listed.push_back(v);
      ++listings;
      // Edge 1-4 is stored as (0, 3) when vertex 4's line is read. If vertex 1 alone lists it,
      // nothing is stored here and step 3 throws.
      if (v < u) parts.edges.emplace_back(v, u);
    }
    // Sorts the tail that belongs to row u; the binary search in step 3 needs each row ascending.
    std::sort(listed.begin() + listedStart[static_cast<std::size_t>(u)], listed.end());
    // The end of row u is the start of the next. Rows of 2, 0 and 3 neighbours give the starts 0,
    // 2, 2, 5.
    listedStart[static_cast<std::size_t>(u) + 1] = static_cast<std::int64_t>(listed.size());
    ++u;
  }
  if (u < parts.vertexCount) {
    throw InputError(fileName, lines.number(),
                     "the file ends after " + std::to_string(u) + " of the " + std::to_string(n) +
                         " vertex lines");
  }
  while (lines.next()) {
    if (!isComment(lines.content()) && !isBlank(lines.content())) {
      throw InputError(
          fileName, lines.number(),
          "a line after the " + std::to_string(n) + " vertex lines the header announces");
    }
  }

  // 3. Both ends list every edge, and the edges are as many as announced.
  // An edge listed at both ends was taken once, from its larger end; the
  // lists come in ascending vertex order, so the pairs are sorted as well.
  std::vector<std::int32_t>().swap(lastListedBy);
  // A view into `listed`, valid because nothing is appended to it from here on.
  const auto rowOf = [&](std::int32_t a) {
    return std::span<const std::int32_t>(
        listed.data() + listedStart[static_cast<std::size_t>(a)],
        static_cast<std::size_t>(listedStart[static_cast<std::size_t>(a) + 1] -
                                 listedStart[static_cast<std::size_t>(a)]));
  };
  for (std::int32_t a = 0; a < parts.vertexCount; ++a) {
    for (const std::int32_t b : rowOf(a)) {
      const auto back = rowOf(b);
      if (!std::binary_search(back.begin(), back.end(), a)) {
        throw InputError(fileName, lineOf[static_cast<std::size_t>(a)],
                         "vertex " + std::to_string(a + 1) + " lists " + std::to_string(b + 1) +
                             " as a neighbour, but vertex " + std::to_string(b + 1) +
                             " does not list " + std::to_string(a + 1));
      }
    }
  }
  // Must follow the check above: once each listing has its counterpart, the total is even and half
  // of it is the edge count. A triangle has 6 listings and 3 edges.
  if (listings / 2 != m) {
    throw InputError(fileName, headerLine,
                     "the header announces " + std::to_string(m) +
                         " edges, the vertex lines hold " + std::to_string(listings / 2));
  }
  // Edges were gathered by larger end: (1, 2) from row 2 comes before (0, 3) from row 3, so they
  // still need sorting.
  std::sort(parts.edges.begin(), parts.edges.end());
  return parts;
}

void writeMetis(std::ostream& out, const GraphParts& parts) {
  ChunkedText chunks(out);
  std::string& text = chunks.text();
  appendNumber(text, parts.vertexCount);
  text += ' ';
  appendNumber(text, static_cast<std::int64_t>(parts.edges.size()));
  if (!parts.scenarioWeights.empty()) {
    // FMT 10 announces vertex weights without edge weights, and NCON follows it: 3 vertices, 2
    // edges and 2 scenarios give "3 2 10 2".
    text += " 10 ";
    appendNumber(text, static_cast<std::int64_t>(parts.scenarioWeights.size()));
  }
  text += '\n';
  // Works on a copy of the edges, since `parts` is const and must stay as it is.
  const AdjacencyArrays neighbours =
      AdjacencyArrays::fromEdges(parts.vertexCount, std::vector<Edge>(parts.edges));
  for (std::int32_t v = 0; v < parts.vertexCount; ++v) {
    // Empty until the line has its first item, so no line starts with a blank. A vertex with
    // neither weights nor neighbours gives an empty line, which readMetis reads back as an
    // isolated vertex.
    const char* separator = "";
    for (const auto& row : parts.scenarioWeights) {
      text += separator;
      appendNumber(text, row[static_cast<std::size_t>(v)]);
      separator = " ";
    }
    for (const std::int32_t w : neighbours.of(v)) {
      text += separator;
      appendNumber(text, w + 1);
      separator = " ";
    }
    text += '\n';
    chunks.mayFlush();
  }
}

std::string metisText(const GraphParts& parts) {
  std::ostringstream text;
  writeMetis(text, parts);
  return std::move(text).str();
}

}  // namespace robust_mis
