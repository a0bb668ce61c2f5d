#include "app/solve_run.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "app/exact_status_line.h"
#include "app/file_digest.h"
#include "methods/method_result.h"
#include "methods/method_run.h"
#include "model/input_error.h"
#include "model/run_status.h"
#include "model/run_stop.h"
#include "population/seed_population.h"
#include "population/standard_solutions.h"

namespace robust_mis {

namespace {

void noteCompanion(RunReport& report, const std::string& companion) {
  report.companion = companion;
  report.companionSha256 = fileSha256(companion);
}

// A companion file that cannot be opened stops the search with the system's
// own message; this adds what the file is and the ways on.
std::string companionHelp(const SolveOptions& options, const std::string& companion) {
  // The graph is read for the companion as for the run.
  const GraphInput& input = options.graphInput;
  const std::string reading = (input.format.empty() ? "" : " --format " + input.format) +
                              (input.weights.empty() ? "" : " --weights " + input.weights);
  return "this is the companion file of " + options.instance +
         ": one precomputed solution per scenario, which seeds the search. Build it with\n"
         "  build-companion " +
         options.instance + reading + " --output " + companion +
         "\nor run with --solutions none to seed the search without it.";
}
// Adds the companion help to a missing companion file's error; any other
// error passes as it is.
[[noreturn]] void throwWithCompanionHelp(const SolveOptions& options, const FileOpenError& error) {
  const std::string companion = companionFile(options);
  if (error.fileName() != companion || error.errorNumber() != ENOENT) throw error;
  throw InputError(companion, std::string(kCannotOpenFile) + " (" + std::strerror(ENOENT) + ")\n" +
                                  kProgramName + ": " + companionHelp(options, companion));
}

// What every method runs under: the run's clock, started once when loading
// ended, the limits of its one stop (the time limit, the stop signals, the
// stagnation count), and who watches.
struct RunControl {
  const RunClock& clock;
  RunLimits limits;
  const RunObserver& observer;
};

// The best set of a run, in the report, checked against the value the method
// gives it.
void describeBest(const Graph& graph, const VertexList& vertices, std::int64_t value,
                  RunReport& report) {
  describeSet(graph, vertices, report);
  if (report.value != value) {
    throw std::logic_error("the best set's value " + std::to_string(value) +
                           " differs from its weights' smallest, " + std::to_string(report.value));
  }
}

// The status line of a heuristic method that stopped early; none when it
// ended by itself.
std::string earlyEndLine(RunStatus status, std::int64_t count, const char* unit) {
  const std::string after = " after " + std::to_string(count) + " " + unit + "\n";
  if (status == RunStatus::kInterrupted) return std::string(kProgramName) + ": interrupted" + after;
  if (status == RunStatus::kTimeLimit) {
    return std::string(kProgramName) + ": time limit reached" + after;
  }
  return "";
}

// The exact solver: the proven optimum, or at a time limit or a stop signal the
// best set found with a bound on the optimum. The companion file's lists,
// when it is there, serve as first incumbents. Fills the report; returns the
// status line.
std::string solveExactly(const SolveOptions& options, const Graph& graph, const RunSeed& seed,
                         const RunControl& run, RunReport& report) {
  ExactOptions exact;
  exact.clock = &run.clock;
  exact.timeLimitSeconds = run.limits.timeLimitSeconds;
  exact.stopFlag = run.limits.stopFlag;
  exact.localSearchSeed = seed.value;
  exact.threads = options.threads;
  exact.engine = options.exactEngine;
  report.threads = options.threads;
  const std::string companion = companionFile(options);
  std::error_code missing;
  if (!withoutCompanion(options) &&
      (!options.solutions.empty() || std::filesystem::exists(companion, missing))) {
    exact.startLists = loadStandardSolutions(graph, companion);
    noteCompanion(report, companion);
  }
  exact.observer = run.observer;
  const ExactResult result = solveExact(graph, exact);

  describeBest(graph, result.vertices, result.value, report);
  report.status = runStatusName(result.status);
  report.bound = result.bound;
  report.gap = relativeGap(result);
  report.sumBound = result.sumBound;
  report.rootBound = result.rootBound;
  report.reducedBound = result.reducedBound;
  report.spectralBound = result.spectralBound;
  report.nodes = static_cast<std::int64_t>(result.nodes);
  report.bestSeconds = result.bestSeconds;
  report.bestAt = static_cast<std::int64_t>(result.bestNode);
  report.exactEngine = exactEngineName(result.engine);
  report.kernelVertices = result.kernelVertices;
  report.kernelEdges = result.kernelEdges;
  report.bitSetComponents = result.bitSetComponents;
  return exactStatusLine(kProgramName, result);
}

// The seed population of the tabu and memetic methods, built as the
// evolutionary search builds its own (with k empty companion lists under
// --solutions none), cut short by `shouldStop` between its greedy lists; a
// companion file that cannot be opened gets the same help.
Population seedPopulationOf(const SolveOptions& options, const Graph& graph,
                            const std::function<bool()>& shouldStop) {
  if (withoutCompanion(options)) {
    return buildSeedPopulation(graph, Population(static_cast<std::size_t>(graph.scenarioCount)),
                               shouldStop);
  }
  try {
    return buildSeedPopulation(graph, companionFile(options), shouldStop);
  } catch (const FileOpenError& error) {
    throwWithCompanionHelp(options, error);
  }
}

// The tabu or the memetic method, from the seed population. Fills the report;
// returns the status line.
std::string runHeuristicMethod(const SolveOptions& options, const Graph& graph, const RunSeed& seed,
                               const RunControl& run, RunReport& report) {
  const bool tabu = options.method == kTabu;
  const std::int64_t budget = tabu ? options.tabuIterations : options.memeticGenerations;
  report.budget = static_cast<std::int32_t>(budget);

  // The seed population is built on the run's clock under its limits, so that
  // they cut it short too; the method then polls a stop with the same limits
  // on the same clock, which has fired as well if this one did.
  MethodLimits limits;
  limits.clock = &run.clock;
  limits.timeLimitSeconds = run.limits.timeLimitSeconds;
  limits.stopFlag = run.limits.stopFlag;
  limits.stagnation = run.limits.stagnation;
  RunStop seedStop(run.clock, run.limits);
  Population population =
      seedPopulationOf(options, graph, [&seedStop] { return seedStop.fired(); });
  if (!withoutCompanion(options)) noteCompanion(report, companionFile(options));
  limits.observer = run.observer;

  MethodResult result;
  if (tabu) {
    TabuMethodOptions method;
    method.iterations = options.tabuIterations;
    method.restartAfter = options.tabuRestart;
    method.seed = seed.value;
    method.limits = std::move(limits);
    result = runTabuMethod(graph, population, method);
  } else {
    MemeticOptions method;
    method.generations = options.memeticGenerations;
    method.localSearchRounds = options.memeticLocalSearchRounds;
    method.restartAfter = options.memeticRestart;
    method.seed = seed.value;
    method.limits = std::move(limits);
    result = runMemeticSearch(graph, std::move(population), method);
  }

  describeBest(graph, result.best.vertices, result.best.value, report);
  report.status = runStatusName(result.status);
  report.generations = result.generations;
  report.evaluations = result.evaluations;
  report.bestSeconds = result.bestSeconds;
  report.bestAt = result.bestGeneration;
  return earlyEndLine(result.status, result.generations, tabu ? "iterations" : "generations");
}

// The evolutionary search. Fills the report; returns the status line.
std::string searchByEvolution(const SolveOptions& options, const Graph& graph,
                              const RunControl& run, RunReport& report) {
  report.budget = options.budget;
  SearchOptions search;
  search.budget = options.budget;
  const std::string companion = companionFile(options);
  search.standardSolutionsFile = companion;
  if (withoutCompanion(options)) {
    search.operators.seedHook = [](const Graph& instance, const std::string&,
                                   const std::function<bool()>& shouldStop) {
      return buildSeedPopulation(
          instance, Population(static_cast<std::size_t>(instance.scenarioCount)), shouldStop);
    };
  }
  search.clock = &run.clock;
  search.timeLimitSeconds = run.limits.timeLimitSeconds;
  search.stopFlag = run.limits.stopFlag;
  search.stagnation = run.limits.stagnation;
  search.fill = options.fill;
  search.observer = run.observer;

  SearchStats stats;
  Solution best;
  try {
    best = runSearch(graph, search, &stats);
  } catch (const SearchError& error) {
    // A population too small to search comes from an instance with too few
    // scenarios (three members each) or, with --fill, too few distinct
    // independent sets: the message names the instance file, like the
    // reader's messages do.
    throw SearchError(options.instance + ": " + error.what());
  } catch (const FileOpenError& error) {
    throwWithCompanionHelp(options, error);
  }
  if (!withoutCompanion(options)) noteCompanion(report, companion);

  describeBest(graph, best.vertices, best.value, report);
  report.status = runStatusName(stats.status);
  report.generations = stats.generations;
  report.evaluations = stats.evaluations;
  report.bestSeconds = stats.bestSeconds;
  report.bestAt = stats.bestGeneration;
  return earlyEndLine(stats.status, stats.generations, "generations");
}

}  // namespace

std::string companionFile(const SolveOptions& options) {
  return options.solutions.empty() ? standardSolutionsFileName(options.instance)
                                   : options.solutions;
}

bool withoutCompanion(const SolveOptions& options) { return options.solutions == kNoCompanion; }

RunReport reportOfRun(const SolveOptions& options, const Graph& graph, const RunSeed& seed) {
  RunReport report;
  report.instance = options.instance;
  report.vertexCount = graph.vertexCount;
  report.edgeCount = graph.edgeCount;
  report.scenarioCount = graph.scenarioCount;
  report.method = options.method;
  report.seed = seed.value;
  report.seedFromClock = seed.fromClock;
  report.fill = options.fill;
  // A limit the clock cannot hold is none, and is recorded as none.
  report.timeLimitSeconds = isTimeLimit(options.timeLimitSeconds) ? options.timeLimitSeconds : 0;
  return report;
}

std::string matrixNeeder(const SolveOptions& options, const Graph& graph) {
  if (options.method == kEvolution) return "the evolutionary search (--method ea)";
  if (options.method == kExact) {
    ExactOptions exact;
    exact.engine = options.exactEngine;
    if (chooseExactEngine(graph, exact) == ExactEngine::kBitSet) {
      return "the exact solver's bit-set search (--method exact)";
    }
  }
  return "";
}

void prepareGraphFor(const SolveOptions& options, Graph& graph) {
  const std::string needer = matrixNeeder(options, graph);
  if (!needer.empty()) buildAdjacencyMatrix(graph, needer);
}

std::int64_t peakResidentBytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;  // kibibytes on Linux
}

std::int64_t progressBudget(const SolveOptions& options) {
  if (options.method == kExact) return 0;
  if (options.method == kTabu) return options.tabuIterations;
  if (options.method == kMemetic) return options.memeticGenerations;
  return options.budget;
}

std::string solveRun(const SolveOptions& options, const Graph& graph, const RunSeed& seed,
                     const SolveControl& control, RunReport& report) {
  RunLimits limits;
  limits.timeLimitSeconds = options.timeLimitSeconds;
  limits.stopFlag = control.stopFlag;
  limits.stagnation = options.stagnation;
  const RunControl run{*control.clock, limits, control.observer};
  return options.method == kExact       ? solveExactly(options, graph, seed, run, report)
         : options.method == kEvolution ? searchByEvolution(options, graph, run, report)
                                        : runHeuristicMethod(options, graph, seed, run, report);
}

}  // namespace robust_mis
