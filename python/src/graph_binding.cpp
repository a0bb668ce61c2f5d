/*
 * Moves instances between NumPy arrays, graph files and the library's Graph, and checks vertex
 * sets against a graph. Arrays come in through visitIntegers, which settles shape and integer
 * width once; weight rows and edges are then gathered in a GraphParts, from which assembleGraph
 * makes the Graph, and partsOf goes the other way for writing. Bad instance content is thrown as
 * InputError with the instance's name, an unusable argument as std::invalid_argument. Functions
 * that touch Python arrays run with the GIL held, while reading and writing files run without it
 * and so must not use Python objects.
 */
#include "graph_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/output_file.h"
#include "app/run_report.h"
#include "formats/dimacs.h"
#include "formats/edge_list.h"
#include "formats/graph_format.h"
#include "formats/graph_parts.h"
#include "formats/metis.h"
#include "formats/weight_rows.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/random_instance.h"

namespace py = pybind11;

namespace robust_mis::python {

namespace {

// Calls `visit` with a one- or two-dimensional view of `array`'s integers,
// read in place whatever its strides, for the integer types NumPy uses for
// indices and weights; the Python layer casts any other dtype first.
template <int Dims, class Visit>
void visitIntegers(const py::array& array, const char* what, Visit&& visit) {
  if (array.ndim() != Dims) {
    throw std::invalid_argument(std::string(what) + " must be a " + std::to_string(Dims) +
                                "-dimensional array, not " + std::to_string(array.ndim()) +
                                "-dimensional");
  }
  // The unchecked view does not compare its element type with the array's, so this test is what
  // keeps 32-bit data from being read as 64-bit words. `visit` is instantiated for both widths and
  // must compile for either.
  if (py::isinstance<py::array_t<std::int64_t>>(array)) {
    visit(array.unchecked<std::int64_t, Dims>());
  } else if (py::isinstance<py::array_t<std::int32_t>>(array)) {
    visit(array.unchecked<std::int32_t, Dims>());
  } else {
    throw std::invalid_argument(std::string(what) + " must hold 32- or 64-bit integers, not " +
                                py::str(array.dtype()).cast<std::string>());
  }
}

// The weight rows of a k x n array, each weight within 32 bits.
std::vector<std::vector<std::int32_t>> weightRowsOf(const py::array& weights,
                                                    const std::string& name) {
  std::vector<std::vector<std::int32_t>> rows;
  visitIntegers<2>(weights, "the weights", [&](const auto& view) {
    const py::ssize_t k = view.shape(0);
    const py::ssize_t n = view.shape(1);
    // graphFromEdges takes the vertex count from the first row, so at least one row must exist. A
    // 1 x 0 array passes and gives one empty row, an instance without vertices.
    if (k < 1)
      throw InputError(name, "the weights hold no scenario; an instance needs one or more");
    // Tested before the rows are allocated, so an oversized array is refused without first
    // claiming memory for it.
    if (n > kMaxVertexCount) {
      throw InputError(name, "the weights give " + std::to_string(n) +
                                 " vertices, more than the largest supported, " +
                                 std::to_string(kMaxVertexCount));
    }
    rows.assign(static_cast<std::size_t>(k),
                std::vector<std::int32_t>(static_cast<std::size_t>(n)));
    for (py::ssize_t s = 0; s < k; ++s) {
      for (py::ssize_t v = 0; v < n; ++v) {
        // Both element widths widen to 64 bits here, so one range test serves them, and it has to
        // come before the narrowing cast below: 2147483648 is refused instead of turning negative.
        const std::int64_t weight = view(s, v);
        if (weight < std::numeric_limits<std::int32_t>::min() ||
            weight > std::numeric_limits<std::int32_t>::max()) {
          throw InputError(name, "weight " + std::to_string(weight) + " of vertex " +
                                     std::to_string(v) + " in scenario " + std::to_string(s) +
                                     " is beyond the 32-bit range");
        }
        rows[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)] =
            static_cast<std::int32_t>(weight);
      }
    }
  });
  return rows;
}

// The instance of `weights` (k x n) and the edges {u[i], v[i]}: either
// direction, repeats allowed and kept once; a vertex joined to itself or
// outside 0..n-1 is refused, naming the edge's position.
Graph graphFromEdges(const py::array& weights, const py::array& u, const py::array& v,
                     const std::string& name) {
  GraphParts parts;
  parts.scenarioWeights = weightRowsOf(weights, name);
  const auto n = static_cast<std::int32_t>(parts.scenarioWeights.front().size());
  parts.vertexCount = n;
  // The two visits are nested so that each array keeps its own width; 32-bit first vertices may be
  // paired with 64-bit second ones.
  visitIntegers<1>(u, "the edges' first vertices", [&](const auto& first) {
    visitIntegers<1>(v, "the edges' second vertices", [&](const auto& second) {
      // The views do not check bounds, so a shorter second array would be read past its end in the
      // loop below.
      if (first.shape(0) != second.shape(0)) {
        throw std::invalid_argument(
            "the edges' two vertex arrays differ in length: " + std::to_string(first.shape(0)) +
            " and " + std::to_string(second.shape(0)));
      }
      parts.edges.reserve(static_cast<std::size_t>(first.shape(0)));
      for (py::ssize_t i = 0; i < first.shape(0); ++i) {
        const std::int64_t a = first(i);
        const std::int64_t b = second(i);
        // Both ends are tested as 64-bit numbers, before any narrowing: 4294967296 would otherwise
        // become vertex 0 and pass. Testing inside this loop, ahead of the sort, also means that
        // `i` in the messages is the position in the caller's arrays.
        for (const std::int64_t vertex : {a, b}) {
          if (vertex < 0 || vertex >= n) {
            throw InputError(name, "edge " + std::to_string(i) + ": vertex " +
                                       std::to_string(vertex) + " is outside 0.." +
                                       std::to_string(n - 1));
          }
        }
        if (a == b) {
          throw InputError(name, "edge " + std::to_string(i) + " joins vertex " +
                                     std::to_string(a) + " to itself; a graph holds no self-loops");
        }
        // The smaller end goes first, so {5, 2} and {2, 5} are both stored as (2, 5) and count as
        // repeats of one edge.
        parts.edges.emplace_back(static_cast<std::int32_t>(std::min(a, b)),
                                 static_cast<std::int32_t>(std::max(a, b)));
      }
    });
  });
  // std::unique drops only equal neighbours, so the sort must come first.
  std::sort(parts.edges.begin(), parts.edges.end());
  parts.edges.erase(std::unique(parts.edges.begin(), parts.edges.end()), parts.edges.end());
  // The limit applies to distinct edges; an input longer than the limit is accepted when its
  // repeats bring it down far enough.
  if (parts.edges.size() > static_cast<std::size_t>(kMaxEdgeCount)) {
    throw InputError(name, "the graph has " + std::to_string(parts.edges.size()) +
                               " edges, more than the largest supported, " +
                               std::to_string(kMaxEdgeCount));
  }
  return assembleGraph(std::move(parts), name);
}

// Settles which format applies: an empty `name` leaves the choice to `fileName`, while a name that
// is given but unknown is refused and never falls back on the file name.
GraphFormat formatNamed(const std::string& name, const std::string& fileName) {
  if (name.empty()) return graphFormatOf(fileName);
  const std::optional<GraphFormat> format = graphFormatNamed(name);
  if (!format) {
    throw std::invalid_argument("\"" + name + "\" is not a graph format (" + kGraphFormatNames +
                                ")");
  }
  return *format;
}

Graph readGraphFile(const std::string& path, const std::string& format,
                    const std::string& weights) {
  // Called only for its exception: an unknown format name is refused before the load starts. The
  // format itself is passed on as the string given.
  formatNamed(format, path);
  return GraphInput{format, weights}.load(path);
}

// Writes `graph` to `path` in `format` (by the name's extension when empty),
// its weights to `weightsPath` when one is named, as convert-instance does:
// DIMACS holds one scenario's weights and an edge list none, so those need a
// weights file for more.
void writeGraph(const Graph& graph, const std::string& path, const std::string& formatName,
                const std::string& weightsPath) {
  const GraphFormat format = formatNamed(formatName, path);
  const GraphParts parts = partsOf(graph);
  const std::size_t k = parts.scenarioWeights.size();
  const bool separate = !weightsPath.empty();
  // The switch only checks the request and chooses a writer; nothing is written until it is done,
  // so a refused combination leaves both paths untouched. The writers capture locals by reference
  // and must be called before this function returns.
  std::function<void(std::ostream&)> write;
  switch (format) {
    case GraphFormat::kInstance:
      write = [&](std::ostream& out) {
        writeInstance(out, parts.vertexCount, parts.edges, parts.scenarioWeights);
      };
      break;
    case GraphFormat::kDimacs:
      if (k > 1 && !separate) {
        throw std::invalid_argument(
            "DIMACS holds one scenario's weights, the graph has " + std::to_string(k) +
            "; name a weights file for them (weights=PATH), or write METIS");
      }
      // The weights go into the DIMACS file only for a single scenario with no weights file named.
      // With one named, they are left out here, whether k is 1 or 3.
      write = [&](std::ostream& out) { writeDimacs(out, parts, k == 1 && !separate); };
      break;
    case GraphFormat::kMetis:
      write = [&](std::ostream& out) { writeMetis(out, parts); };
      break;
    case GraphFormat::kEdgeList:
      // Even a single scenario needs the separate file here, since the weights would otherwise be
      // lost silently.
      if (!separate) {
        throw std::invalid_argument("an edge list holds no weights, the graph has " +
                                    std::to_string(k) + " scenario" + (k == 1 ? "" : "s") +
                                    "; name a weights file for them (weights=PATH)");
      }
      write = [&](std::ostream& out) { writeEdgeList(out, parts); };
      break;
  }
  // The weights go first, so if writing them throws, the graph file is not written.
  if (separate) writeOutputFile(weightsPath, std::cout, weightRowsText(parts.scenarioWeights));
  writeOutputFile(path, std::cout, write);
}

// The value, the weight in every scenario and the binding scenarios of the
// set `vertices` (numbered from the graph's base); refuses a vertex out of
// range, one listed twice and two that are joined, as check-solution does.
std::tuple<std::int64_t, std::vector<std::int64_t>, std::vector<std::int32_t>> checkSet(
    const Graph& graph, const py::array& vertices) {
  const std::int64_t n = graph.vertexCount;
  const std::int64_t base = graph.vertexBase;
  VertexList set;
  visitIntegers<1>(vertices, "the vertices", [&](const auto& view) {
    set.reserve(static_cast<std::size_t>(view.shape(0)));
    for (py::ssize_t i = 0; i < view.shape(0); ++i) {
      const std::int64_t number = view(i);
      // The comparison is done in 64 bits, in the caller's numbering. With base 1 and five
      // vertices, 1..5 are accepted and stored as 0..4, the numbering that the graph's rows use;
      // messages add the base back.
      if (number < base || number >= n + base) {
        throw std::invalid_argument(
            "vertex " + std::to_string(number) + " is outside " +
            (n == 0 ? std::string("the instance, which has no vertices")
                    : std::to_string(base) + ".." + std::to_string(n - 1 + base)) +
            " (position " + std::to_string(i) + ")");
      }
      set.push_back(static_cast<std::int32_t>(number - base));
    }
  });
  // Where each vertex is listed first, then the pairs along the shorter
  // neighbour rows: a word per listed vertex and a look at its neighbours.
  std::vector<std::int64_t> position(static_cast<std::size_t>(n), -1);
  for (std::size_t j = 0; j < set.size(); ++j) {
    std::int64_t& seen = position[static_cast<std::size_t>(set[j])];
    // An entry of -1 marks a vertex not in the set, otherwise it is the index of its first
    // listing. For the list 4, 7, 4 the third entry finds 0 and the message names positions 0 and
    // 2.
    if (seen >= 0) {
      throw std::invalid_argument("vertex " + std::to_string(set[j] + base) +
                                  " is listed twice (positions " + std::to_string(seen) + " and " +
                                  std::to_string(j) + ")");
    }
    seen = static_cast<std::int64_t>(j);
  }
  for (const std::int32_t v : set) {
    for (const std::int32_t w : graph.neighbours.of(v)) {
      // Neighbour rows hold an edge at both of its ends, so looking only at larger neighbours
      // meets each joined pair once, from its smaller vertex. The position table must be complete
      // by now, because `w` may be listed after `v`.
      if (w > v && position[static_cast<std::size_t>(w)] >= 0) {
        throw std::invalid_argument("vertices " + std::to_string(v + base) + " and " +
                                    std::to_string(w + base) +
                                    " are adjacent: the set is not independent");
      }
    }
  }
  // From here the set is in range, free of repeats and independent, in the caller's order. An
  // empty list passes both loops and is described too.
  RunReport described;
  describeSet(graph, set, described);
  return {described.value, described.scenarioWeights, described.bindingScenarios};
}

// Copies the weights row by row into a new array; each graph row must hold exactly n values, as
// the copy has no bound of its own.
py::array_t<std::int32_t> weightsOf(const Graph& graph) {
  const auto k = static_cast<py::ssize_t>(graph.scenarioCount);
  const auto n = static_cast<py::ssize_t>(graph.vertexCount);
  py::array_t<std::int32_t> weights({k, n});
  auto out = weights.mutable_unchecked<2>();
  for (py::ssize_t s = 0; s < k; ++s) {
    const auto& row = graph.scenarioWeights[static_cast<std::size_t>(s)];
    // A new array_t is laid out row by row without gaps, so a whole scenario can be copied from
    // the address of its first element.
    std::copy(row.begin(), row.end(), out.mutable_data(s, 0));
  }
  return weights;
}

// The distinct edges {u, v}, u < v, ascending, as an m x 2 array.
py::array_t<std::int32_t> edgesOf(const Graph& graph) {
  const AdjacencyArrays& rows = graph.neighbours;
  // The array starts uninitialised and is written without bounds checks, so edgeCount() must equal
  // the number of pairs with u < v that the loop finds.
  py::array_t<std::int32_t> edges({static_cast<py::ssize_t>(rows.edgeCount()), py::ssize_t{2}});
  auto out = edges.mutable_unchecked<2>();
  py::ssize_t i = 0;
  for (std::int32_t u = 0; u < rows.size(); ++u) {
    for (const std::int32_t v : rows.of(u)) {
      // Each edge appears in the rows of both ends; keeping it only at the smaller one gives it
      // once. Rows 0: {1, 2}, 1: {0, 2} and 2: {0, 1} yield (0, 1), (0, 2) and (1, 2).
      if (v <= u) continue;
      // Vertices are given from 0 whatever the graph's vertexBase, unlike the numbers checkSet
      // takes.
      out(i, 0) = u;
      out(i, 1) = v;
      ++i;
    }
  }
  return edges;
}

}  // namespace

void addGraphBindings(py::module_& module) {
  // Registered before the functions, so that the signatures pybind11 generates for them can show
  // the Python name Graph.
  py::class_<Graph>(module, "Graph", "An instance as the library holds it.")
      .def_readonly("name", &Graph::fileName)
      .def_readonly("vertex_count", &Graph::vertexCount)
      .def_readonly("edge_count", &Graph::edgeCount)
      .def_readonly("scenario_count", &Graph::scenarioCount)
      .def_readonly("vertex_base", &Graph::vertexBase)
      .def("weights", &weightsOf, "The weights, a k x n array (a copy).")
      .def("edges", &edgesOf, "The distinct edges, u < v, ascending, an m x 2 array.");
  module.def("graph_from_edges", &graphFromEdges, py::arg("weights"), py::arg("u"), py::arg("v"),
             py::arg("name"));
  // The guard covers only the C++ call: arguments are converted before the GIL is released and the
  // result after it is taken back. Other Python threads can run during the file work.
  module.def("read_graph", &readGraphFile, py::arg("path"), py::arg("format"), py::arg("weights"),
             py::call_guard<py::gil_scoped_release>());
  module.def("write_graph", &writeGraph, py::arg("graph"), py::arg("path"), py::arg("format"),
             py::arg("weights"), py::call_guard<py::gil_scoped_release>());
  // No guard here, nor on graph_from_edges: both read NumPy arrays in place and need the GIL
  // throughout.
  module.def("check_set", &checkSet, py::arg("graph"), py::arg("vertices"));
}

}  // namespace robust_mis::python
