// _robust_mis: the library as the package robust_mis sees it. The package's
// Python layer converts NumPy, SciPy and NetworkX data and checks the
// options; this layer reads arrays in place and runs the program's driver.

#include <pybind11/pybind11.h>

#include <exception>

#include "app/output_file.h"
#include "graph_binding.h"
#include "model/input_error.h"
#include "search/search_loop.h"
#include "solve_binding.h"

namespace py = pybind11;

PYBIND11_MODULE(_robust_mis, module) {
  module.doc() = "The robust-mis library (use the package robust_mis).";
  module.attr("__version__") = ROBUST_MIS_VERSION;
  // Files that cannot be opened or written raise OSError, bad input
  // ValueError, each with the program's message.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): pybind11 passes it by value.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const robust_mis::FileOpenError& error) {
      PyErr_SetString(PyExc_OSError, error.what());
    } catch (const robust_mis::OutputError& error) {
      PyErr_SetString(PyExc_OSError, error.what());
    } catch (const robust_mis::InputError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const robust_mis::SearchError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });
  robust_mis::python::addGraphBindings(module);
  robust_mis::python::addSolveBindings(module);
}
