#include "solve_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/output_file.h"
#include "app/run_report.h"
#include "app/solve_run.h"
#include "model/graph.h"
#include "model/random_draw.h"
#include "model/run_clock.h"
#include "model/run_progress.h"

namespace py = pybind11;

namespace robust_mis::python {

namespace {

// How often, at most, a solve on the main thread takes the GIL to let
// Python's signal handlers run: a Ctrl-C is answered within about this time
// plus the method's poll interval.
constexpr double kSignalCheckSeconds = 0.1;

const char* eventName(RunProgress::Event event) {
  switch (event) {
    case RunProgress::Event::kStart:
      return "start";
    case RunProgress::Event::kImprovement:
      return "improvement";
    case RunProgress::Event::kTick:
      return "tick";
    case RunProgress::Event::kEnd:
      return "end";
  }
  return "";
}

// The bridge between a run and the interpreter, called on the solving thread
// with the GIL released. It takes the GIL to run Python's signal handlers
// when the run is on the main thread (only it runs them) and to call the
// progress callback. A KeyboardInterrupt stops the
// run, which then ends as a stop signal ends the program's; any other
// exception, from a handler or the callback, stops it and is raised once the
// run is over.
class PythonWatch {
 public:
  PythonWatch(py::object progress, std::int64_t budget, bool mainThread)
      : progress_(std::move(progress)), budget_(budget), mainThread_(mainThread) {}

  const std::atomic<bool>& stopFlag() const { return stop_; }

  void operator()(const RunProgress& event) {
    const bool callback = !progress_.is_none();
    const bool checkSignals = mainThread_ && event.seconds - lastCheck_ >= kSignalCheckSeconds;
    if (stop_.load(std::memory_order_relaxed) || (!callback && !checkSignals)) return;
    py::gil_scoped_acquire gil;
    if (checkSignals) {
      lastCheck_ = event.seconds;
      if (PyErr_CheckSignals() != 0) {
        stopWithError();
        return;
      }
    }
    if (!callback) return;
    py::dict fields;
    fields["event"] = eventName(event.event);
    fields["seconds"] = event.seconds;
    fields["generations"] = event.generations;
    fields["budget"] = budget_;
    fields["nodes"] = event.nodes;
    fields["evaluations"] = event.evaluations;
    fields["best"] = event.best;
    fields["bound"] = event.bound ? py::cast(*event.bound) : py::none();
    PyObject* result = PyObject_CallOneArg(progress_.ptr(), fields.ptr());
    if (result == nullptr) {
      stopWithError();
    } else {
      Py_DECREF(result);
    }
  }

  // After the run, with the GIL held: raises what stopped it, unless that
  // was a KeyboardInterrupt.
  void raisePending() {
    if (!error_) return;
    py::error_already_set error = std::move(*error_);
    error_.reset();
    throw error;
  }

 private:
  // With the GIL held and a Python error set: stops the run and keeps the
  // error, or drops it when it is the interrupt the run answers.
  void stopWithError() {
    stop_.store(true);
    if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt) != 0) {
      PyErr_Clear();
      return;
    }
    if (!error_) {
      error_.emplace();
    } else {
      PyErr_Clear();
    }
  }

  py::object progress_;
  std::int64_t budget_;
  bool mainThread_;
  std::atomic<bool> stop_{false};
  double lastCheck_ = 0;
  std::optional<py::error_already_set> error_;
};

// Whether the calling thread, which holds the GIL, is Python's main thread.
bool onMainThread() {
  const py::object main = py::module_::import("threading").attr("main_thread")();
  return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// Held shared by every running solve and alone by one that builds a graph's
// bit matrix: the search code tells whether a graph has the matrix by looking
// at it, so no solve may run while one is built. Builds happen once per
// instance, only for the methods that need the matrix.
std::shared_mutex& matrixLock() {
  static std::shared_mutex lock;
  return lock;
}

// Takes the shared hold on matrixLock() for a run of `options` on `graph`,
// first building the matrix the run needs (with the lock held alone) when it
// is not there yet. Called with the GIL released.
std::shared_lock<std::shared_mutex> holdPreparedGraph(const SolveOptions& options, Graph& graph) {
  std::shared_lock<std::shared_mutex> held(matrixLock());
  if (matrixNeeder(options, graph).empty() || graph.hasAdjacencyMatrix()) return held;
  held.unlock();
  {
    const std::unique_lock<std::shared_mutex> alone(matrixLock());
    prepareGraphFor(options, graph);
  }
  held.lock();
  return held;
}

ExactEngine engineNamed(const std::string& name) {
  if (name == "auto") return ExactEngine::kAuto;
  if (name == "bitset") return ExactEngine::kBitSet;
  if (name == "reduce") return ExactEngine::kReduce;
  throw std::invalid_argument("exact_engine: \"" + name +
                              "\" is not an engine (auto, bitset, reduce)");
}

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One run of `options.method` on `graph` by the program's driver, seeded
// with `seed` on this thread's random source. `inputs` holds the report's
// fields that name the files the instance came from. The graph is prepared
// for the method first (see holdPreparedGraph).
RunReport solve(Graph& graph, const SolveOptions& options, std::uint32_t seed, bool seedFromClock,
                const RunReport& inputs, py::object progress) {
  const auto started = std::chrono::steady_clock::now();
  const double processorAtStart = processorSeconds();
  const RunSeed runSeed{seed, seedFromClock};
  RunReport report = reportOfRun(options, graph, runSeed);
  report.instanceSha256 = inputs.instanceSha256;
  report.weightsFile = inputs.weightsFile;
  report.weightsSha256 = inputs.weightsSha256;
  PythonWatch watch(std::move(progress), progressBudget(options), onMainThread());
  {
    py::gil_scoped_release released;
    const std::shared_lock<std::shared_mutex> prepared = holdPreparedGraph(options, graph);
    seedRandomDraw(seed);
    const RunClock clock;
    SolveControl control;
    control.clock = &clock;
    control.stopFlag = &watch.stopFlag();
    control.observer = [&watch](const RunProgress& event) { watch(event); };
    solveRun(options, graph, runSeed, control, report);
  }
  watch.raisePending();
  report.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  report.cpuSeconds = processorSeconds() - processorAtStart;
  report.peakResidentBytes = peakResidentBytes();
  return report;
}

py::array_t<std::int32_t> shownVertices(const RunReport& report) {
  py::array_t<std::int32_t> vertices(static_cast<py::ssize_t>(report.vertices.size()));
  std::int32_t* out = vertices.mutable_data();
  for (const std::int32_t v : report.vertices) *out++ = v + report.vertexBase;
  return vertices;
}

}  // namespace

void addSolveBindings(py::module_& module) {
  py::class_<SolveOptions>(module, "SolveOptions",
                           "What shapes a run's result besides the instance and the seed.")
      .def(py::init<>())
      .def_readwrite("method", &SolveOptions::method)
      .def_readwrite("instance", &SolveOptions::instance)
      .def_readwrite("solutions", &SolveOptions::solutions)
      .def_property(
          "format", [](const SolveOptions& o) { return o.graphInput.format; },
          [](SolveOptions& o, const std::string& format) { o.graphInput.format = format; })
      .def_property(
          "weights", [](const SolveOptions& o) { return o.graphInput.weights; },
          [](SolveOptions& o, const std::string& weights) { o.graphInput.weights = weights; })
      .def_readwrite("budget", &SolveOptions::budget)
      .def_readwrite("fill", &SolveOptions::fill)
      .def_readwrite("stagnation", &SolveOptions::stagnation)
      .def_readwrite("threads", &SolveOptions::threads)
      .def_property(
          "exact_engine", [](const SolveOptions& o) { return exactEngineName(o.exactEngine); },
          [](SolveOptions& o, const std::string& name) { o.exactEngine = engineNamed(name); })
      .def_readwrite("tabu_iterations", &SolveOptions::tabuIterations)
      .def_readwrite("tabu_restart", &SolveOptions::tabuRestart)
      .def_readwrite("memetic_generations", &SolveOptions::memeticGenerations)
      .def_readwrite("memetic_local_search_rounds", &SolveOptions::memeticLocalSearchRounds)
      .def_readwrite("memetic_restart", &SolveOptions::memeticRestart)
      .def_readwrite("time_limit", &SolveOptions::timeLimitSeconds);

  py::class_<RunReport>(module, "Report", "What a run did: the run record's content.")
      .def(py::init<>())
      .def_readwrite("instance_sha256", &RunReport::instanceSha256)
      .def_readwrite("weights_file", &RunReport::weightsFile)
      .def_readwrite("weights_sha256", &RunReport::weightsSha256)
      .def_readonly("value", &RunReport::value)
      .def_readonly("status", &RunReport::status)
      .def_property_readonly("vertices", &shownVertices,
                             "The set, increasing, numbered from the instance's vertex base.")
      .def("record_line", &runRecordLine, "The run record: one line of JSON.")
      .def("solution_text", &solutionFileText, "The solution file's text.")
      .def(
          "write_solution",
          [](const RunReport& report, const std::string& path) {
            writeOutputFile(path, std::cout, solutionFileText(report));
          },
          py::arg("path"), py::call_guard<py::gil_scoped_release>());

  module.def("solve", &solve, py::arg("graph"), py::arg("options"), py::arg("seed"),
             py::arg("seed_from_clock"), py::arg("inputs"), py::arg("progress"));
}

}  // namespace robust_mis::python
