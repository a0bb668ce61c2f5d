// solve-exact: runs the exact robust solver on an instance file and prints
// the value, optionally the set, and a line on how the solve ended.

#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "app/command_line.h"
#include "app/exact_engine_option.h"
#include "app/exact_status_line.h"
#include "app/output_file.h"
#include "app/solution_output.h"
#include "app/stop_request.h"
#include "exact/exact_solver.h"
#include "exact/lp_export.h"
#include "model/graph.h"

// Options are parsed into these variables, and the returned body either exports the model or
// solves the instance. Both paths share the loading and the bit matrix; the export returns before
// signal handlers are installed or a status line is printed.
int main(int argc, char** argv) {
  using robust_mis::addFlag;
  using robust_mis::addWholeNumber;
  std::string instance;
  robust_mis::GraphInput graphInput;
  robust_mis::ExactOptions options;
  // 0 stands for no time limit, as the help of --time-limit says.
  options.timeLimitSeconds = 0;
  options.localSearchSeed = 1;
  // -1 lies outside the range --rounds accepts, so it can only mean that the option was not given;
  // the help says the size then decides.
  options.localSearchRounds = -1;
  std::int32_t scenario = 0;
  bool printSolution = false;
  std::string exportLp;
  // Kept as text and turned into an engine in the body, only if the option was given.
  std::string engineText;
  return robust_mis::runCommandLine(
      "solve-exact", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Maximises the smallest scenario weight over the independent sets of the\n"
            "instance. Standard output: the value; with --print-solution a second line\n"
            "with the set, ascending, each vertex followed by a blank. Standard error:\n"
            "  solve-exact: <status>, value V, bound B, gap G%, N nodes, T s\n"
            "where status is \"optimal\", \"time limit\" or \"interrupted\" (SIGINT/SIGTERM).\n"
            "With --export-lp FILE it writes the model to FILE instead and stops; the\n"
            "options of the solve are then refused. Numbers are decimal.\n");
        robust_mis::addText(app, "INSTANCE", instance, "The instance file")
            ->type_name("")
            ->required();
        robust_mis::addGraphInput(app, graphInput);
        CLI::Option* timeLimit =
            robust_mis::addSeconds(app, "--time-limit", options.timeLimitSeconds,
                                   "Stop after S seconds (decimal; 0, the default, is\n"
                                   "none)")
                ->type_name("S");
        CLI::Option* scenarioOption =
            addWholeNumber(app, "--scenario", scenario, 0, std::numeric_limits<std::int32_t>::max(),
                           "Solve scenario S alone (a maximum-weight\nindependent set)")
                ->type_name("S");
        CLI::Option* seed = addWholeNumber(app, "--seed", options.localSearchSeed, std::uint64_t{0},
                                           std::numeric_limits<std::uint64_t>::max(),
                                           "Seed of the local search, 0..2^64-1 (default 1)")
                                ->type_name("N");
        CLI::Option* rounds =
            addWholeNumber(app, "--rounds", options.localSearchRounds, std::int64_t{0},
                           std::numeric_limits<std::int64_t>::max(),
                           "Local search rounds (default: chosen by the size)")
                ->type_name("N");
        CLI::Option* threads =
            addWholeNumber(app, "--threads", options.threads, 1, robust_mis::kMostExactThreads,
                           "Threads of the branch and bound, 1.." +
                               std::to_string(robust_mis::kMostExactThreads) + " (default 1)")
                ->type_name("N");
        CLI::Option* engine = robust_mis::addExactEngine(app, engineText);
        CLI::Option* print = addFlag(app, "--print-solution", printSolution, "Print the set");
        CLI::Option* canonical = addFlag(app, "--canonical", options.canonicalTies,
                                         "Among optimal sets, print the canonical one");
        CLI::Option* exportOption =
            robust_mis::addText(app, "--export-lp", exportLp,
                                "Write the robust MILP in LP format to FILE (- is\n"
                                "standard output) and stop")
                ->type_name("FILE");

        // The pointers are locals of the lambda that declares the options and are gone when this
        // body runs, so they are copied. The variables of main outlive the body and are taken by
        // reference.
        return [&, timeLimit, scenarioOption, seed, rounds, threads, engine, print, canonical,
                exportOption] {
          // Comes before the instance is loaded, so a wrong mix of options is reported without
          // waiting for a large file to be read.
          robust_mis::refuseUnused(*exportOption, {timeLimit, scenarioOption, seed, rounds, threads,
                                                   engine, print, canonical});
          // Without the option, options.engine keeps its default and chooseExactEngine works from
          // that.
          if (engine->count() != 0) options.engine = robust_mis::exactEngineNamed(engineText);
          // Scenario 0 is a valid choice and also the variable's starting value, so the count, not
          // the value, tells whether one was asked for. Without the option nothing is added to the
          // list.
          if (scenarioOption->count() != 0) options.scenarios.push_back(scenario);
          // Not const, because the bit matrix may be added to the graph below. Signals during the
          // load are left to this call; the handlers for the solve come later.
          robust_mis::Graph graph = graphInput.loadOrEndOnSignal("solve-exact", instance);
          // The bit matrix only for the search that works on it (and the LP).
          if (exportOption->count() != 0 ||
              robust_mis::chooseExactEngine(graph, options) == robust_mis::ExactEngine::kBitSet) {
            robust_mis::buildAdjacencyMatrix(graph, "the exact solver");
          }
          if (exportOption->count() != 0) {
            robust_mis::writeOutputFile(exportLp, std::cout, [&graph](std::ostream& lp) {
              robust_mis::writeRobustLp(graph, lp);
            });
            return 0;
          }
          // The handlers go in before the solve starts and after the load, so that a stop request
          // reaches the solver through stopFlag. The solver then returns a result with its own
          // status, and the lines below print it as they would a finished one.
          robust_mis::installStopSignalHandlers();
          options.stopFlag = &robust_mis::stopRequest();
          const robust_mis::ExactResult result = robust_mis::solveExact(graph, options);
          // The graph's vertexBase goes along so that the set can be printed in the numbering of
          // the file it was read from.
          robust_mis::writeSolution(std::cout, result.value, result.vertices, printSolution,
                                    robust_mis::VertexListForm::kBlankTerminated, graph.vertexBase);
          // The status goes to standard error, which leaves standard output with the value and the
          // set for other programs to read. The exit code is 0 for a time limit or an interruption
          // too; this line is where the difference shows.
          std::cerr << robust_mis::exactStatusLine("solve-exact", result);
          return 0;
        };
      });
}
