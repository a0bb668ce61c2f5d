#pragma once

// The run of one method on a loaded instance, shared by the program and the
// Python module: the options that shape a result, the seed, the stop flag and
// an observer in; the result part of the run record out.

#include <atomic>
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/run_report.h"
#include "exact/exact_solver.h"
#include "methods/memetic_search.h"
#include "methods/tabu_method.h"
#include "model/graph.h"
#include "model/run_clock.h"
#include "model/run_progress.h"
#include "search/search_loop.h"

namespace robust_mis {

inline constexpr const char* kProgramName = "robust-mis";
// The --solutions value that runs without a companion file.
inline constexpr const char* kNoCompanion = "none";

// The methods, by their --method names.
inline constexpr const char* kEvolution = "ea";
inline constexpr const char* kTabu = "tabu";
inline constexpr const char* kMemetic = "memetic";
inline constexpr const char* kExact = "exact";

// What shapes a run's result besides the instance and the seed. A method
// reads only its own fields; the command line refuses the others.
struct SolveOptions {
  std::string method = kEvolution;
  // The instance file's name: the default companion file is named after it,
  // and messages about the companion name it.
  std::string instance;
  // The companion file; empty for the default one beside the instance,
  // kNoCompanion for none.
  std::string solutions;
  GraphInput graphInput;  // how the instance was read, for the companion's help
  std::int32_t budget = kDefaultBudget;
  bool fill = false;
  // Generations (iterations) without an improvement of the best that end a
  // heuristic method's run; 0 for never.
  std::int64_t stagnation = 0;
  std::int32_t threads = 1;
  ExactEngine exactEngine = ExactEngine::kAuto;  // --exact-engine
  std::int64_t tabuIterations = kDefaultTabuIterations;
  std::int64_t tabuRestart = kDefaultTabuRestart;
  std::int64_t memeticGenerations = kDefaultMemeticGenerations;
  std::int64_t memeticLocalSearchRounds = kDefaultMemeticLocalSearchRounds;
  std::int64_t memeticRestart = kDefaultMemeticRestart;
  double timeLimitSeconds = 0;  // 0: none
};

// The run's seed and where it came from.
struct RunSeed {
  std::uint32_t value = 0;
  bool fromClock = false;
};

// What a run answers to besides its own work.
struct SolveControl {
  // The run's clock: the time limit and every reported second count from its
  // start.
  const RunClock* clock = nullptr;
  // The run stops, with status "interrupted", once this reads true.
  const std::atomic<bool>* stopFlag = nullptr;
  // Receives the method's progress events; may be empty.
  RunObserver observer;
};

// The companion file the options name: the default one beside the instance
// (standardSolutionsFileName) unless --solutions names another.
std::string companionFile(const SolveOptions& options);
// Whether the run goes without a companion file (--solutions none).
bool withoutCompanion(const SolveOptions& options);

// What needs the bit matrix in a run of `options` on `graph`, for the
// message that refuses a graph too large for it ("the evolutionary search
// (--method ea)"); "" when nothing does: tabu and memetic work on the
// adjacency arrays only, the exact solver needs the matrix only when its
// bit-set search runs.
std::string matrixNeeder(const SolveOptions& options, const Graph& graph);

// Builds the bit matrix when the run needs it (graph.adjacency; nothing when
// it is there already), or refuses the run, naming the limit and the methods
// that can run, when the graph is too large for it: throws InputError.
void prepareGraphFor(const SolveOptions& options, Graph& graph);

// The most resident memory the process has held so far, in bytes (0 when
// the system does not say).
std::int64_t peakResidentBytes();

// The part of the run's report that the options, the instance and the seed
// give: all but the files' digests and the result.
RunReport reportOfRun(const SolveOptions& options, const Graph& graph, const RunSeed& seed);

// The count a progress line shows a run's generations against: the budget of
// the evolutionary search, the tabu method's iterations, the memetic method's
// generations; 0 for the exact solver.
std::int64_t progressBudget(const SolveOptions& options);

// Runs `options.method` (ea, tabu, memetic or exact) on `graph`, prepared
// for it by prepareGraphFor, under `control`, drawing from the calling
// thread's random source as the caller seeded it. Fills the result part of `report` (set, value,
// status, counts, bounds, companion) but not the seconds and the peak memory; returns the status
// line for standard error ("" for a heuristic run that ended by itself). Throws InputError for a
// companion file that cannot be read (with help when it is missing) and SearchError, naming the
// instance, for an instance the evolutionary search cannot start on.
std::string solveRun(const SolveOptions& options, const Graph& graph, const RunSeed& seed,
                     const SolveControl& control, RunReport& report);

}  // namespace robust_mis
