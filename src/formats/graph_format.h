#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/graph_parts.h"
#include "model/graph.h"

namespace robust_mis {

// The graph file formats read and written: the instance format (the
// default), DIMACS, METIS and a plain edge list.
enum class GraphFormat { kInstance, kDimacs, kMetis, kEdgeList };

// The names a command line gives them: "instance", "dimacs", "metis",
// "edge-list".
inline constexpr const char* kGraphFormatNames = "instance, dimacs, metis, edge-list";
std::string_view graphFormatName(GraphFormat format);
std::optional<GraphFormat> graphFormatNamed(std::string_view name);

// The format a file name's extension selects: .clq, .dimacs and .col
// DIMACS; .graph and .metis METIS; .edges and .el an edge list; any other
// name (.txt among them) the instance format.
GraphFormat graphFormatOf(const std::string& fileName);

// The number a file in `format` gives its first vertex: 1 for DIMACS and
// METIS, 0 for the instance format and edge lists. Sets shown to the user and
// read from the user for such an instance are numbered the same way.
std::int32_t vertexBaseOf(GraphFormat format);

// The parts of a graph file's text in one of the graph formats (not the
// instance format); errors as readDimacs, readMetis and readEdgeList say.
GraphParts readGraphParts(std::string_view text, GraphFormat format, const std::string& fileName);

// Loads an instance from `fileName` in `format`, its weights from the
// weights file `weightsFile` when one is named (its rows replace any the
// graph file holds; for an edge list, rows longer than the largest vertex
// named add isolated vertices). Throws InputError naming the file, the line
// and the fault: the graph file's or the weights file's, a graph file that
// holds no weights when no weights file is named, an edge list naming a
// vertex beyond the weight rows, weights beyond the instance reader's 32-bit
// limit. The graph's vertexBase is the format's (vertexBaseOf).
Graph readGraph(const std::string& fileName, GraphFormat format, const std::string& weightsFile);

}  // namespace robust_mis
