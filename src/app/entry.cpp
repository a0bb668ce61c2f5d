#include "app/entry.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include <filesystem>
#include <fstream>
#include <iomanip>

#include "app/decimal_number.h"
#include "model/graph.h"
#include "model/input_error.h"
#include "model/random_draw.h"
#include "population/standard_solutions.h"
#include "exact/exact_solver.h"
#include "exact/lp_export.h"
#include "search/search_loop.h"
#include "app/stop_request.h"

namespace robust_mis {

namespace {

constexpr const char* kDefaultInstance = "v300e30000s10_1.txt";

struct ProgramOptions {
  std::optional<std::uint32_t> seed;
  std::int32_t budget = kDefaultBudget;
  std::string instance = kDefaultInstance;
  std::string solutions;
  bool printSolution = false;
  bool fill = false;
  bool exact = false;
  std::string exportLp;
  double timeLimitSeconds = 0;
};

// The value line and, when asked for, the vertices on a second line. A result
// that cannot be written is an error of the run.
void writeResult(std::ostream& out, std::int64_t value, const VertexList& vertices,
                 bool printVertices) {
  out << value << '\n';
  if (printVertices) {
    for (std::size_t i = 0; i < vertices.size(); ++i) out << (i ? " " : "") << vertices[i];
    out << '\n';
  }
  out.flush();
  if (!out) throw std::runtime_error("the result could not be written to standard output");
}

// Where the platform's command interpreter has a "pause" command, the run ends
// by waiting for a key, as it always has; elsewhere there is nothing to wait for.
void pauseLikeTheInterpreter() {
#ifdef _WIN32
  [[maybe_unused]] const int ignored = std::system("pause");
#endif
}

std::string companionFile(const ProgramOptions& options) {
  return options.solutions.empty() ? standardSolutionsFileName(options.instance)
                                   : options.solutions;
}

// Writes the robust MILP of the instance in LP format; nothing is searched.
int exportLp(const Graph& graph, const std::string& fileName) {
  std::ofstream lp(fileName);
  if (!lp) throw InputError(fileName, "cannot create the LP file");
  writeRobustLp(graph, lp);
  lp.close();
  if (!lp) throw InputError(fileName, "cannot write the LP file");
  return 0;
}

// The exact solver: the proven optimum, or at a time limit or a stop signal the
// best set found with a bound on the optimum. The companion file's lists,
// when it is there, serve as first incumbents.
int solveExactly(const ProgramOptions& options, const Graph& graph, std::ostream& out,
                 std::ostream& err) {
  ExactOptions exact;
  exact.timeLimitSeconds = options.timeLimitSeconds;
  exact.stopFlag = &stopRequest();
  exact.localSearchSeed = options.seed.value_or(1);
  const std::string companion = companionFile(options);
  std::error_code missing;
  if (!options.solutions.empty() || std::filesystem::exists(companion, missing)) {
    exact.startLists = loadStandardSolutions(graph, companion);
  }
  const ExactResult result = solveExact(graph, exact);

  writeResult(out, result.value, result.vertices, options.printSolution);
  err << "robust-mis: " << exactStatusName(result.status) << ", value " << result.value
      << ", bound " << result.bound << ", gap " << std::fixed << std::setprecision(2)
      << 100.0 * relativeGap(result) << "%, " << result.nodes << " nodes, "
      << std::setprecision(3) << result.seconds << " s\n";
  return 0;
}

int run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
  // The seed is taken before anything else, as the only seeding of the run.
  seedRandomDraw(options.seed ? *options.seed
                              : static_cast<std::uint32_t>(std::time(nullptr)));
  Graph graph(options.instance);
  if (options.fill) graph.fillSwitch = 0;
  if (!options.exportLp.empty()) return exportLp(graph, options.exportLp);
  installStopSignalHandlers();
  if (options.exact) return solveExactly(options, graph, out, err);

  SearchOptions search;
  search.budget = options.budget;
  search.standardSolutionsFile = companionFile(options);
  search.timeLimitSeconds = options.timeLimitSeconds;
  search.stopFlag = &stopRequest();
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
  }

  writeResult(out, best.value, best.vertices, options.printSolution);
  if (stats.interrupted) {
    err << "robust-mis: interrupted after " << stats.generations << " generations\n";
  } else if (stats.stoppedEarly) {
    err << "robust-mis: time limit reached after " << stats.generations << " generations\n";
  }
  pauseLikeTheInterpreter();
  return 0;
}

}  // namespace

int runProgram(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  ProgramOptions options;
  CLI::App app{
      "Searches for an independent set of largest robust value: the smallest total weight over "
      "the weight scenarios of the instance. Prints the value found.",
      "robust-mis"};
  app.set_version_flag("--version", std::string("robust-mis ") + ROBUST_MIS_VERSION);
  app.add_option("--seed", options.seed,
                 "Seed of the random source (0 to 4294967295); the clock's seconds by default");
  app.add_option("--budget", options.budget,
                 "Generations to run, a mutation counting as one more")
      ->check(CLI::Range(1, std::numeric_limits<std::int32_t>::max()))
      ->capture_default_str();
  app.add_option("--instance", options.instance, "Instance file")->capture_default_str();
  app.add_option("--solutions", options.solutions,
                 "Companion file of per-scenario solutions; by default "
                 "G_standard_solutions_<instance file name> beside the instance");
  app.add_flag("--print-solution", options.printSolution,
               "Also print the best solution's vertices on a second line");
  app.add_flag("--fill", options.fill,
               "Top the initial population up to 30 distinct members with the mutation and the "
               "neighbourhood moves before the first generation");
  app.add_flag("--exact", options.exact,
               "Solve exactly by branch and bound instead of searching: the proven optimum, or "
               "with --time-limit the best found and a bound on the optimum (status on standard "
               "error); --seed seeds its local search");
  app.add_option("--export-lp", options.exportLp,
                 "Write the robust problem as a MILP in LP format to this file and stop");
  app.add_option("--time-limit", options.timeLimitSeconds,
                 "Stop after this many seconds (the search between generations) and print the "
                 "best found")
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            const std::optional<double> seconds = finiteDecimal(text);
            if (!seconds || *seconds <= 0) {
              return "needs a positive number of seconds, not \"" + text + "\"";
            }
            return "";
          },
          "SECONDS"));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "robust-mis: " << error.what() << "\nRun with --help for more information.\n";
    return 2;
  }

  try {
    return run(options, out, err);
  } catch (const std::bad_alloc&) {
    err << "robust-mis: out of memory\n";
  } catch (const std::exception& error) {
    err << "robust-mis: " << error.what() << '\n';
  }
  return 1;
}

int runProgram(int argc, const char* const* argv) {
  return runProgram(argc, argv, std::cout, std::cerr);
}

}  // namespace robust_mis
