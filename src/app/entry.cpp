#include "app/entry.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/exact_engine_option.h"
#include "app/exact_status_line.h"
#include "app/file_digest.h"
#include "app/output_file.h"
#include "app/progress_log.h"
#include "app/run_report.h"
#include "app/solution_output.h"
#include "app/solve_run.h"
#include "app/stop_request.h"
#include "app/trace_file.h"
#include "exact/exact_solver.h"
#include "exact/lp_export.h"
#include "methods/memetic_search.h"
#include "methods/method_result.h"
#include "methods/method_run.h"
#include "methods/tabu_method.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/random_draw.h"
#include "model/run_clock.h"
#include "model/run_status.h"
#include "model/run_stop.h"
#include "population/seed_population.h"
#include "population/standard_solutions.h"
#include "search/search_loop.h"

namespace robust_mis {

namespace {

constexpr const char* kDefaultInstance = "v300e30000s10_1.txt";

// The options of the command line: those that shape the result
// (SolveOptions), and those of the program's outputs.
struct ProgramOptions : SolveOptions {
  ProgramOptions() { instance = kDefaultInstance; }
  std::optional<std::uint32_t> seed;
  bool printSolution = false;
  // The LP file, when the run only exports the model.
  std::optional<std::string> exportLp;
  bool json = false;
  std::optional<std::string> solutionFile;  // --output
  std::optional<std::string> traceFile;
  bool log = false;
};

using WallClock = std::chrono::steady_clock;

double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Where the platform's command interpreter has a "pause" command, the run ends
// by waiting for a key, as it always has; elsewhere there is nothing to wait for.
void pauseLikeTheInterpreter() {
#ifdef _WIN32
  [[maybe_unused]] const int ignored = std::system("pause");
#endif
}

// The part of the report that the options and the instance give.
RunReport reportOfInputs(const ProgramOptions& options, const Graph& graph, const RunSeed& seed,
                         const std::string& method) {
  RunReport report = reportOfRun(options, graph, seed);
  report.method = method;
  report.instanceSha256 = fileSha256(options.instance);
  if (!options.graphInput.weights.empty()) {
    report.weightsFile = options.graphInput.weights;
    report.weightsSha256 = fileSha256(options.graphInput.weights);
  }
  return report;
}

// Who watches the run as it goes: the trace file and the progress log, each
// when asked for.
struct RunWatchers {
  // The trace file is opened here, before the instance is read, so that one
  // that cannot be written ends the run before any work.
  RunWatchers(const ProgramOptions& options, const std::string& traceHeader, std::ostream& out,
              std::ostream& err) {
    if (options.traceFile) trace.emplace(*options.traceFile, traceHeader, out);
    if (options.log) log.emplace(err, kProgramName);
  }
  bool any() const { return trace || log; }

  // The one progress event of every method to both: trace rows at the
  // start, at improvements and at the end; log lines on the way (a heuristic
  // method's against `budget` generations). An event with a bound is the
  // exact solver's.
  RunObserver observer(std::int64_t budget) {
    return [this, budget](const RunProgress& progress) {
      const bool row = progress.event != RunProgress::Event::kTick;
      if (progress.bound) {
        const auto nodes = static_cast<std::int64_t>(progress.nodes);
        if (trace && row) trace->row(progress.seconds, nodes, progress.best, *progress.bound);
        if (log) log->exact(progress.seconds, progress.nodes, progress.best, *progress.bound);
        return;
      }
      if (trace && row) {
        trace->row(progress.seconds, progress.generations, progress.evaluations, progress.best);
      }
      if (log) log->search(progress.seconds, progress.generations, budget, progress.best);
    };
  }

  std::optional<TraceFile> trace;
  std::optional<ProgressLog> log;
};

// What the run writes at its end: the record or the plain lines on standard
// output and the status line on standard error first, then the solution
// file, so that a file that cannot be written loses no result. Returns the
// exit status: 1 when the solution file or a trace row could not be written
// (the message gives the system's reason), else 0.
int finishRun(const ProgramOptions& options, RunReport& report, WallClock::time_point started,
              const std::string& statusLine, const RunWatchers& watchers, std::ostream& out,
              std::ostream& err) {
  report.wallSeconds = std::chrono::duration<double>(WallClock::now() - started).count();
  report.cpuSeconds = processorSeconds();
  report.peakResidentBytes = peakResidentBytes();
  // A solution file on standard output comes first, as it always has.
  const bool fileOnStandardOutput = options.solutionFile && *options.solutionFile == "-";
  if (fileOnStandardOutput) writeOutputFile(*options.solutionFile, out, solutionFileText(report));
  if (options.json) {
    out << runRecordLine(report) << '\n';
    finishStandardOutput(out);
  } else {
    writeSolution(out, report.value, report.vertices, options.printSolution,
                  VertexListForm::kBlankSeparated, report.vertexBase);
  }
  err << statusLine;
  int status = 0;
  if (options.solutionFile && !fileOnStandardOutput) {
    try {
      writeOutputFile(*options.solutionFile, out, solutionFileText(report));
    } catch (const OutputError& error) {
      err << kProgramName << ": " << error.what() << '\n';
      status = 1;
    }
  }
  if (watchers.trace && !watchers.trace->failure().empty()) {
    err << kProgramName << ": " << watchers.trace->failure() << '\n';
    status = 1;
  }
  return status;
}

// Writes the robust MILP of the instance in LP format; nothing is searched.
int exportLp(const Graph& graph, const std::string& fileName, std::ostream& out) {
  writeOutputFile(fileName, out, [&graph](std::ostream& lp) { writeRobustLp(graph, lp); });
  return 0;
}

// The one driver: the method of the options run on the instance under the
// run control, its result written (finishRun). Returns the exit status.
int runMethod(const ProgramOptions& options, const Graph& graph, const RunSeed& seed,
              WallClock::time_point started, RunWatchers& watchers, std::ostream& out,
              std::ostream& err) {
  // The inputs' digests read the files once more (seconds for a graph of
  // 10^7 vertices): part of loading, before the clock.
  RunReport report = reportOfInputs(options, graph, seed, options.method);
  // The run's one clock starts here, when loading is done: every time limit,
  // progress line, trace row and reported second of the run reads it.
  const RunClock clock;
  SolveControl control;
  control.clock = &clock;
  control.stopFlag = &stopRequest();
  if (watchers.any()) control.observer = watchers.observer(progressBudget(options));
  const std::string statusLine = solveRun(options, graph, seed, control, report);
  const int status = finishRun(options, report, started, statusLine, watchers, out, err);
  if (options.method == kEvolution) pauseLikeTheInterpreter();
  return status;
}

// The files the run reads, as far as they are known before reading.
std::vector<RunInput> runInputs(const ProgramOptions& options) {
  std::vector<RunInput> inputs{{"the instance file", options.instance}};
  if (!options.graphInput.weights.empty()) {
    inputs.push_back({"the weights file", options.graphInput.weights});
  }
  if (!options.exportLp && !withoutCompanion(options)) {
    inputs.push_back({"the companion file", companionFile(options)});
  }
  return inputs;
}

// Every output of the run is checked before anything is read: one that names
// an input of the run (through any path or link) is refused as a usage error,
// one that cannot be written ends the run with the system's reason.
void checkOutputs(const ProgramOptions& options) {
  const std::vector<RunInput> inputs = runInputs(options);
  std::vector<std::pair<std::string, std::string>> outputs;
  if (options.solutionFile) outputs.emplace_back("--output", *options.solutionFile);
  if (options.traceFile) outputs.emplace_back("--trace", *options.traceFile);
  if (options.exportLp) outputs.emplace_back("--export-lp", *options.exportLp);
  for (const auto& [option, name] : outputs) {
    const std::string clash = outputOverInput(option, name, inputs);
    if (!clash.empty()) throw UsageError(clash);
  }
  if (options.solutionFile && options.traceFile && *options.solutionFile != "-") {
    FileIdentity solution;
    FileIdentity trace;
    if (*options.solutionFile == *options.traceFile ||
        (identifyFile(*options.solutionFile, solution) && identifyFile(*options.traceFile, trace) &&
         solution == trace)) {
      throw UsageError("--trace: " + *options.traceFile + " is also the --output file");
    }
  }
  for (const auto& output : outputs) checkOutputFile(output.second);
}

int run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
  const auto started = WallClock::now();
  const bool exact = options.method == kExact;
  checkOutputs(options);
  // The seed is taken before anything else, as the only seeding of the run.
  // One taken from the clock is shown, so that the run can be repeated.
  RunSeed seed;
  seed.fromClock = !options.seed && !exact && !options.exportLp;
  seed.value = options.seed ? *options.seed
               : exact      ? 1
                            : static_cast<std::uint32_t>(std::time(nullptr));
  seedRandomDraw(seed.value);
  if (seed.fromClock && !options.json) {
    err << kProgramName << ": seed " << seed.value << '\n';
  }
  RunWatchers watchers(options,
                       exact ? "seconds,nodes,best,bound" : "seconds,generation,evaluations,best",
                       out, err);
  Graph graph = options.graphInput.loadOrEndOnSignal(kProgramName, options.instance);
  if (options.exportLp) return exportLp(graph, *options.exportLp, out);
  prepareGraphFor(options, graph);
  installStopSignalHandlers();
  return runMethod(options, graph, seed, started, watchers, out, err);
}

// Throws UsageError "<option>: not used with <mode>" for the first of
// `unused` given on the command line, when `applies`: the options of one
// method are refused with another, as refuseUnused does for a mode's flag.
void refuseUnusedByMethod(bool applies, const std::string& mode,
                          std::initializer_list<const CLI::Option*> unused) {
  if (!applies) return;
  for (const CLI::Option* option : unused) {
    if (option->count() != 0) throw UsageError(option->get_name() + ": not used with " + mode);
  }
}

}  // namespace

int runProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  ProgramOptions options;
  std::string positionalInstance;
  std::string exportLpFile;
  std::string exactEngineText;
  std::string outputFile;
  std::string traceFile;
  bool exactFlag = false;
  return runCommandLine(kProgramName, argc, argv, out, err, [&](CLI::App& app) -> CommandBody {
    app.description(
        "Searches for an independent set of largest robust value: the smallest total\n"
        "weight over the weight scenarios of the instance. Prints the value found.\n"
        "Numbers are decimal; a FILE of - is standard output.\n");
    app.footer(
        "Methods: ea (the default) uses --budget and --fill; tabu and memetic use\n"
        "the options named after them; all three use --stagnation; --exact (or\n"
        "--method exact) uses none of these; --export-lp uses only the instance. An\n"
        "option the method or mode does not use is an error.");
    CLI::Option* instanceArgument =
        addText(app, "INSTANCE", positionalInstance, "The instance file, as --instance")
            ->type_name("");
    CLI::Option* seed = addWholeNumber(app, "--seed", options.seed, std::uint32_t{0},
                                       std::numeric_limits<std::uint32_t>::max(),
                                       "Seed of the random source, 0..4294967295\n"
                                       "(default: the clock's seconds; with --exact, 1)")
                            ->type_name("N");
    CLI::Option* budget =
        addWholeNumber(app, "--budget", options.budget, 1, std::numeric_limits<std::int32_t>::max(),
                       "Generations to run, a mutation counting as one more,\n"
                       "1..2147483647 (default 200000)")
            ->type_name("N");
    CLI::Option* instance = addText(app, "--instance", options.instance,
                                    "Instance file (default " + std::string(kDefaultInstance) + ")")
                                ->type_name("FILE");
    addGraphInput(app, options.graphInput);
    CLI::Option* solutions = addText(app, "--solutions", options.solutions,
                                     "Companion file of per-scenario solutions (default\n"
                                     "G_standard_solutions_<instance file name> beside the\n"
                                     "instance)")
                                 ->type_name("FILE");
    CLI::Option* printSolution = addFlag(app, "--print-solution", options.printSolution,
                                         "Also print the best solution's vertices, in increasing\n"
                                         "order, on a second line");
    CLI::Option* fill = addFlag(app, "--fill", options.fill,
                                "Top the initial population up to 30 distinct members\n"
                                "before the first generation");
    CLI::Option* timeLimit = addSeconds(app, "--time-limit", options.timeLimitSeconds,
                                        "Stop after S seconds (decimal; 0, the default, is\n"
                                        "none) and print the best found")
                                 ->type_name("S");
    CLI::Option* method = addText(app, "--method", options.method,
                                  "The method: ea (the evolutionary search, the default),\n"
                                  "tabu, memetic or exact")
                              ->type_name("NAME");
    CLI::Option* stagnation =
        addWholeNumber(app, "--stagnation", options.stagnation, std::int64_t{1},
                       std::numeric_limits<std::int64_t>::max(),
                       "End the run once the best has not improved for N\n"
                       "generations (tabu: iterations); ea, tabu and memetic")
            ->type_name("N");
    CLI::Option* tabuIterations =
        addWholeNumber(app, "--tabu-iterations", options.tabuIterations, std::int64_t{1},
                       std::int64_t{std::numeric_limits<std::int32_t>::max()},
                       "Iterations of the tabu method, 1..2147483647\n(default " +
                           std::to_string(kDefaultTabuIterations) +
                           "; with --time-limit, none unless given)")
            ->type_name("N");
    CLI::Option* tabuRestart =
        addWholeNumber(app, "--tabu-restart", options.tabuRestart, std::int64_t{0},
                       std::numeric_limits<std::int64_t>::max(),
                       "Restart the tabu method from the perturbed best after N\n"
                       "iterations without a better set (default " +
                           std::to_string(kDefaultTabuRestart) + "; 0: never)")
            ->type_name("N");
    CLI::Option* memeticGenerations =
        addWholeNumber(app, "--memetic-generations", options.memeticGenerations, std::int64_t{1},
                       std::int64_t{std::numeric_limits<std::int32_t>::max()},
                       "Generations of the memetic method, 1..2147483647\n(default " +
                           std::to_string(kDefaultMemeticGenerations) +
                           "; with --time-limit, none unless given)")
            ->type_name("N");
    CLI::Option* memeticRounds =
        addWholeNumber(app, "--memetic-local-search-rounds", options.memeticLocalSearchRounds,
                       std::int64_t{0}, std::numeric_limits<std::int64_t>::max(),
                       "Perturbation rounds of the local search that improves\n"
                       "each memetic child (default " +
                           std::to_string(kDefaultMemeticLocalSearchRounds) + ")")
            ->type_name("N");
    CLI::Option* memeticRestart =
        addWholeNumber(app, "--memetic-restart", options.memeticRestart, std::int64_t{0},
                       std::numeric_limits<std::int64_t>::max(),
                       "Rebuild the memetic population around the best after N\n"
                       "generations without a better set (default " +
                           std::to_string(kDefaultMemeticRestart) + "; 0: never)")
            ->type_name("N");
    CLI::Option* exact = addFlag(app, "--exact", exactFlag,
                                 "Solve exactly by branch and bound instead of searching:\n"
                                 "the proven optimum, or with --time-limit the best found\n"
                                 "and a bound (status line on standard error)");
    CLI::Option* threads = addWholeNumber(app, "--threads", options.threads, 1, kMostExactThreads,
                                          "Threads of the exact solver, 1.." +
                                              std::to_string(kMostExactThreads) + " (default 1)")
                               ->type_name("N");
    CLI::Option* engine = addExactEngine(app, exactEngineText);
    CLI::Option* exportLp = addText(app, "--export-lp", exportLpFile,
                                    "Write the robust problem as a MILP in LP format to FILE\n"
                                    "and stop")
                                ->type_name("FILE");
    CLI::Option* json = addFlag(app, "--json", options.json,
                                "Print the run record, one line of JSON, in place of the\n"
                                "value (see docs/run-record.md for its fields)");
    CLI::Option* output = addText(app, "--output", outputFile,
                                  "Write the best set to FILE as a solution file, which\n"
                                  "check-solution reads")
                              ->type_name("FILE");
    CLI::Option* trace = addText(app, "--trace", traceFile,
                                 "Write CSV rows to FILE at the start, at every\n"
                                 "improvement and at the end")
                             ->type_name("FILE");
    CLI::Option* log = addFlag(app, "--log", options.log,
                               "Progress lines on standard error, at most one a second\n"
                               "(the default when standard error is a terminal)");

    return [&, instanceArgument, seed, budget, instance, solutions, printSolution, fill, timeLimit,
            method, stagnation, tabuIterations, tabuRestart, memeticGenerations, memeticRounds,
            memeticRestart, exact, threads, engine, exportLp, json, output, trace, log] {
      if (instanceArgument->count() != 0) {
        if (instance->count() != 0) {
          throw UsageError("the instance is given twice: as INSTANCE and with --instance");
        }
        options.instance = positionalInstance;
      }
      if (exportLp->count() != 0) options.exportLp = exportLpFile;
      if (output->count() != 0) options.solutionFile = outputFile;
      if (trace->count() != 0) options.traceFile = traceFile;
      refuseUnused(*exportLp, {seed,          budget,         solutions,   printSolution,
                               fill,          timeLimit,      exact,       json,
                               output,        trace,          log,         method,
                               stagnation,    tabuIterations, tabuRestart, memeticGenerations,
                               memeticRounds, memeticRestart, threads,     engine});
      refuseUnused(*exact, {budget, fill});
      const std::string& name = options.method;
      if (name != kEvolution && name != kTabu && name != kMemetic && name != kExact) {
        throw UsageError("--method: \"" + name + "\" is not a method (ea, tabu, memetic, exact)");
      }
      if (exactFlag) {
        if (method->count() != 0 && name != kExact) {
          throw UsageError("--exact: not used with --method " + name);
        }
        options.method = kExact;
      }
      // The method's own options, and those of the others refused; --exact
      // names itself.
      const std::string mode = exactFlag ? "--exact" : "--method " + name;
      refuseUnusedByMethod(name != kEvolution, mode, {budget, fill});
      refuseUnusedByMethod(name == kExact, mode, {stagnation});
      refuseUnusedByMethod(name != kExact, mode, {threads, engine});
      if (engine->count() != 0) options.exactEngine = exactEngineNamed(exactEngineText);
      refuseUnusedByMethod(name != kTabu, mode, {tabuIterations, tabuRestart});
      refuseUnusedByMethod(name != kMemetic, mode,
                           {memeticGenerations, memeticRounds, memeticRestart});
      refuseUnused(*json, {printSolution});
      // With a time limit, a method's own budget ends the run only when given.
      if (isTimeLimit(options.timeLimitSeconds)) {
        constexpr std::int64_t kUnbounded = std::numeric_limits<std::int32_t>::max();
        if (tabuIterations->count() == 0) options.tabuIterations = kUnbounded;
        if (memeticGenerations->count() == 0) options.memeticGenerations = kUnbounded;
      }
      // The record is the one line of standard output.
      if (options.json && options.solutionFile == std::string(kStandardOutputName)) {
        throw UsageError("--output -: not used with --json (the record is standard output)");
      }
      // Progress lines go to a person: by default only when standard error is
      // a terminal.
      if (log->count() == 0 && &err == &std::cerr) options.log = isatty(STDERR_FILENO) == 1;
      return run(options, out, err);
    };
  });
}

int runProgram(int argc, const char* const* argv) {
  return runProgram(argc, argv, std::cout, std::cerr);
}

}  // namespace robust_mis
