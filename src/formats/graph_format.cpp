/*
 * Maps graph formats to names, file extensions and first vertex numbers, and loads instances from
 * them. Formats other than the instance format pass through GraphParts: readGraph parses the text,
 * lets a weights file replace the rows and perhaps raise the vertex count, and has assembleGraph
 * check the parts and build the Graph. An instance file is loaded by Graph directly, and only its
 * weights can be exchanged.
 */
#include "formats/graph_format.h"

#include <array>
#include <filesystem>
#include <utility>

#include "formats/dimacs.h"
#include "formats/edge_list.h"
#include "formats/metis.h"
#include "formats/weight_rows.h"
#include "model/input_error.h"
#include "model/text_file.h"

namespace robust_mis {

namespace {

// Searched in both directions by the two lookups below. A format without an entry here would be
// shown as "instance" by the fallback of graphFormatName.
constexpr std::array<std::pair<GraphFormat, std::string_view>, 4> kNames{{
    {GraphFormat::kInstance, "instance"},
    {GraphFormat::kDimacs, "dimacs"},
    {GraphFormat::kMetis, "metis"},
    {GraphFormat::kEdgeList, "edge-list"},
}};

}  // namespace

std::string_view graphFormatName(GraphFormat format) {
  for (const auto& [known, name] : kNames) {
    if (known == format) return name;
  }
  return "instance";
}

std::optional<GraphFormat> graphFormatNamed(std::string_view name) {
  for (const auto& [format, known] : kNames) {
    if (known == name) return format;
  }
  return std::nullopt;
}

GraphFormat graphFormatOf(const std::string& fileName) {
  // Only the last suffix counts, with its dot and in its exact case: both g.col.txt and G.COL
  // select the instance format.
  const std::string extension = std::filesystem::path(fileName).extension().string();
  if (extension == ".clq" || extension == ".dimacs" || extension == ".col") {
    return GraphFormat::kDimacs;
  }
  if (extension == ".graph" || extension == ".metis") return GraphFormat::kMetis;
  if (extension == ".edges" || extension == ".el") return GraphFormat::kEdgeList;
  return GraphFormat::kInstance;
}

std::int32_t vertexBaseOf(GraphFormat format) {
  return format == GraphFormat::kDimacs || format == GraphFormat::kMetis ? 1 : 0;
}

GraphParts readGraphParts(std::string_view text, GraphFormat format, const std::string& fileName) {
  switch (format) {
    case GraphFormat::kDimacs:
      return readDimacs(text, fileName);
    case GraphFormat::kMetis:
      return readMetis(text, fileName);
    case GraphFormat::kEdgeList:
      return readEdgeList(text, fileName);
    case GraphFormat::kInstance:
      break;
  }
  // Instance text is loaded as a Graph and taken apart again, so its edges come out as partsOf
  // gives them, without self-joins.
  return partsOf(Graph::fromText(text, fileName));
}

Graph readGraph(const std::string& fileName, GraphFormat format, const std::string& weightsFile) {
  if (format == GraphFormat::kInstance) {
    Graph instance(fileName);
    if (weightsFile.empty()) return instance;
    // The instance keeps its records (self-joins, repeats); only its weights
    // change, checked as the reader checks its own.
    GraphParts weights;
    weights.vertexCount = instance.vertexCount;
    weights.scenarioWeights =
        readWeightRows(readTextFile(weightsFile), weightsFile, instance.vertexCount);
    // The parts hold no edges, so the adjacency built here is empty and goes unused. The call is
    // made for its checks on scenario count and weight size, whose errors name the weights file,
    // and for totalWeight.
    Graph weighed = assembleGraph(std::move(weights), weightsFile);
    instance.scenarioCount = weighed.scenarioCount;
    instance.scenarioWeights = std::move(weighed.scenarioWeights);
    instance.totalWeight = std::move(weighed.totalWeight);
    return instance;
  }
  GraphParts parts = readGraphParts(readTextFile(fileName), format, fileName);
  if (!weightsFile.empty()) {
    // An edge list does not know its vertices past the largest it names: the
    // rows' length does.
    const bool rowsCount = format == GraphFormat::kEdgeList;
    // The other formats pass their vertex count as the row length to expect; an edge list passes
    // none and takes the length from the rows.
    parts.scenarioWeights =
        readWeightRows(readTextFile(weightsFile), weightsFile,
                       rowsCount ? std::nullopt : std::optional(parts.vertexCount));
    const auto rowLength = static_cast<std::int32_t>(parts.scenarioWeights.front().size());
    // An edge list whose largest vertex is 4 has vertexCount 5. Rows of 4 weights are refused, as
    // vertex 4 would have none; rows of 8 raise the count to 8 and add the isolated vertices 5 to
    // 7.
    if (rowLength < parts.vertexCount) {
      throw InputError(weightsFile, "the weight rows hold " + std::to_string(rowLength) +
                                        " weights, but " + fileName + " names vertex " +
                                        std::to_string(parts.vertexCount - 1));
    }
    parts.vertexCount = rowLength;
  }
  Graph graph = assembleGraph(std::move(parts), fileName);
  graph.vertexBase = vertexBaseOf(format);
  return graph;
}

}  // namespace robust_mis
