#pragma once

// The instance side of the extension: graphs from arrays and files, graph
// files written, sets checked.

#include <pybind11/pybind11.h>

namespace robust_mis::python {

// Adds the class Graph and the functions graph_from_edges, read_graph,
// write_graph and check_set to `module`.
void addGraphBindings(pybind11::module_& module);

}  // namespace robust_mis::python
