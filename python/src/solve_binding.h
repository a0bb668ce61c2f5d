#pragma once

// The solving side of the extension: the options, one run by the program's
// own driver (solveRun) with the GIL released, and its report.

#include <pybind11/pybind11.h>

namespace robust_mis::python {

// Adds the classes SolveOptions and Report and the function solve to
// `module`.
void addSolveBindings(pybind11::module_& module);

}  // namespace robust_mis::python
