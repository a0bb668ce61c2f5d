/*
 * Turns the command line into one run of the search and its outcome into text and an exit status.
 * The options are parsed first; then the random source is seeded, the graph loaded, the stop
 * handlers installed and the search run, in that order. Results go to `out` and messages to `err`.
 * Failures inside the run travel as exceptions to runProgram, which returns 1 for them, 2 for a
 * command line it cannot parse and 0 otherwise.
 */
#include "model/entry.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "model/graph.h"
#include "model/random_draw.h"
#include "population/standard_solutions.h"
#include "search/search_loop.h"
#include "search/stop_request.h"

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
  double timeLimitSeconds = 0;
};

// A best value of 12 with vertices 3 and 7 prints "12" and then "3 7"; an empty set prints an
// empty second line. The flush pushes buffered text out, so that a failed write shows in the
// stream's state when the caller tests it.
void writeSolution(std::ostream& out, const Solution& best, bool printVertices) {
  out << best.value << '\n';
  if (printVertices) {
    for (std::size_t i = 0; i < best.vertices.size(); ++i) {
      out << (i ? " " : "") << best.vertices[i];
    }
    out << '\n';
  }
  out.flush();
}

// Where the platform's command interpreter has a "pause" command, the run ends
// by waiting for a key, as it always has; elsewhere there is nothing to wait for.
void pauseLikeTheInterpreter() {
#ifdef _WIN32
  [[maybe_unused]] const int ignored = std::system("pause");
#endif
}

int run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
  // The seed is taken before anything else, as the only seeding of the run.
  seedRandomDraw(options.seed ? *options.seed
                              : static_cast<std::uint32_t>(std::time(nullptr)));
  Graph graph(options.instance);
  // Without the flag the switch keeps the value the graph was loaded with.
  if (options.fill) graph.fillSwitch = 0;

  SearchOptions search;
  search.budget = options.budget;
  search.standardSolutionsFile = options.solutions.empty()
                                     ? standardSolutionsFileName(options.instance)
                                     : options.solutions;
  search.timeLimitSeconds = options.timeLimitSeconds;
  // The handlers go in before the search starts, so a signal during it can set the flag the search
  // is given.
  installStopSignalHandlers();
  search.stopFlag = &stopRequest();
  SearchStats stats;
  const Solution best = runSearch(graph, search, &stats);

  writeSolution(out, best, options.printSolution);
  if (!out) throw std::runtime_error("the result could not be written to standard output");
  // Both early ends still print the best set found and return 0; only the note on `err` tells them
  // apart. An interruption is named first when both marks are set.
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
  // The seed is optional rather than defaulted, so that an explicit 0 differs from no seed at all.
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
  // The check refuses 0, so the default of 0 remains only when the option is left out.
  app.add_option("--time-limit", options.timeLimitSeconds,
                 "Stop after this many seconds, checked between generations")
      ->check(CLI::PositiveNumber);

  // The help and version requests derive from ParseError in CLI11, so their handlers must come
  // before the general one, or they would end as errors with status 2.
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

  // bad_alloc is also a std::exception and needs the earlier handler to get its own message. Both
  // handlers fall through to the status 1 below.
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
