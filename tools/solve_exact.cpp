// solve-exact: runs the exact robust solver on an instance file and prints
// the value, optionally the set, and a line on how the solve ended.

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "model/graph.h"
#include "exact/exact_solver.h"
#include "exact/lp_export.h"
#include "app/stop_request.h"
#include "app/tool_command_line.h"

int main(int argc, char** argv) {
  std::string instance;
  robust_mis::ExactOptions options;
  options.timeLimitSeconds = 0;
  options.localSearchSeed = 1;
  options.localSearchRounds = -1;
  std::int32_t scenario = 0;
  bool printSolution = false;
  std::string exportLp;
  return robust_mis::tools::runTool("solve-exact", argc, argv, [&](CLI::App& app) {
    app.description(
        "Maximises the smallest scenario weight over the independent sets of the\n"
        "instance. Standard output: the value; with --print-solution a second line\n"
        "with the set, ascending, each vertex followed by a blank. Standard error:\n"
        "  <status>: value V, bound B, gap G%, N nodes, T s\n"
        "where status is \"optimal\", \"time limit\" or \"interrupted\" (SIGINT/SIGTERM).\n"
        "With --export-lp FILE it writes the model to FILE instead and stops.\n");
    app.add_option("INSTANCE", instance, "The instance file")->type_name("")->required();
    using robust_mis::tools::addWholeNumber;
    robust_mis::tools::addDecimalNumber(app, "--time-limit", options.timeLimitSeconds, 0,
                                        "Stop after S seconds (decimal; 0, the default, is\n"
                                        "none)")
        ->type_name("S");
    CLI::Option* scenarioOption =
        addWholeNumber(app, "--scenario", scenario, 0, std::numeric_limits<std::int32_t>::max(),
                       "Solve scenario S alone (a maximum-weight\nindependent set)")
            ->type_name("S");
    addWholeNumber(app, "--seed", options.localSearchSeed, std::uint64_t{0}, ~std::uint64_t{0},
                   "Seed of the local search (default 1)")
        ->type_name("N");
    addWholeNumber(app, "--rounds", options.localSearchRounds, std::int64_t{0},
                   std::numeric_limits<std::int64_t>::max(),
                   "Local search rounds (default: chosen by the size)")
        ->type_name("N");
    robust_mis::tools::addFlag(app, "--print-solution", printSolution, "Print the set");
    robust_mis::tools::addFlag(app, "--canonical", options.canonicalTies,
                               "Among optimal sets, print the canonical one");
    CLI::Option* exportOption =
        app.add_option("--export-lp", exportLp,
                       "Write the robust MILP in LP format to FILE and stop")
            ->type_name("FILE");

    return [&, scenarioOption, exportOption] {
      if (scenarioOption->count() != 0) options.scenarios.push_back(scenario);
      const robust_mis::Graph graph(instance);
      if (exportOption->count() != 0) {
        std::ostringstream lp;
        robust_mis::writeRobustLp(graph, lp);
        robust_mis::tools::writeOutput(exportLp, lp.str());
        return 0;
      }
      robust_mis::installStopSignalHandlers();
      options.stopFlag = &robust_mis::stopRequest();
      const robust_mis::ExactResult result = robust_mis::solveExact(graph, options);
      std::cout << result.value << '\n';
      if (printSolution) {
        for (const std::int32_t v : result.vertices) std::cout << v << ' ';
        std::cout << '\n';
      }
      std::ostringstream line;
      line << robust_mis::exactStatusName(result.status) << ": value " << result.value << ", bound "
           << result.bound << ", gap " << std::fixed << std::setprecision(2)
           << 100 * robust_mis::relativeGap(result) << "%, " << result.nodes << " nodes, "
           << std::setprecision(3) << result.seconds << " s\n";
      std::cerr << line.str();
      return 0;
    };
  });
}
