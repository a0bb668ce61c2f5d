// solve-exact: runs the exact robust solver on an instance file and prints
// the value, optionally the set, and a line on how the solve ended.

#include <atomic>
#include <csignal>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

#include "model/graph.h"
#include "search/exact_solver.h"
#include "search/lp_export.h"
#include "tool_options.h"

namespace {

constexpr const char* kUsage =
    "usage: solve-exact INSTANCE [--time-limit S] [--scenario S] [--seed N]\n"
    "                   [--rounds N] [--print-solution] [--canonical]\n"
    "       solve-exact INSTANCE --export-lp FILE\n"
    "\n"
    "Maximises the smallest scenario weight over the independent sets of the\n"
    "instance. Standard output: the value; with --print-solution a second line\n"
    "with the set, ascending, each vertex followed by a blank. Standard error:\n"
    "  <status>: value V, bound B, gap G%, N nodes, T s\n"
    "where status is \"optimal\", \"time limit\" or \"interrupted\" (SIGINT/SIGTERM).\n"
    "\n"
    "  --time-limit S    stop after S seconds (decimal; 0, the default, is none)\n"
    "  --scenario S      solve scenario S alone (a maximum-weight independent set)\n"
    "  --seed N          seed of the local search (default 1)\n"
    "  --rounds N        local search rounds (default: chosen by the size)\n"
    "  --print-solution  print the set\n"
    "  --canonical       among optimal sets, print the canonical one\n"
    "  --export-lp FILE  write the robust MILP in LP format to FILE and stop\n";

std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
  return robust_mis::tools::runTool("solve-exact", kUsage, argc, argv, [&] {
    const std::string instance = robust_mis::tools::leadingInstance(argc, argv);
    const robust_mis::tools::ToolOptions parsed(
        argc - 1, argv + 1, {"--time-limit", "--scenario", "--seed", "--rounds", "--export-lp"},
        {"--print-solution", "--canonical"});
    robust_mis::ExactOptions options;
    options.timeLimitSeconds = parsed.number("--time-limit", 0, 0);
    if (parsed.has("--scenario")) {
      options.scenarios.push_back(parsed.integer<std::int32_t>(
          "--scenario", 0, std::numeric_limits<std::int32_t>::max(), 0));
    }
    options.localSearchSeed = parsed.integer<std::uint64_t>("--seed", 0, ~std::uint64_t{0}, 1);
    options.localSearchRounds =
        parsed.integer<std::int64_t>("--rounds", 0, std::numeric_limits<std::int64_t>::max(), -1);
    options.canonicalTies = parsed.has("--canonical");

    const robust_mis::Graph graph(instance);
    if (parsed.has("--export-lp")) {
      std::ostringstream lp;
      robust_mis::writeRobustLp(graph, lp);
      robust_mis::tools::writeOutput(parsed.text("--export-lp", ""), lp.str());
      return 0;
    }
    options.stopFlag = &stopRequested;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    const robust_mis::ExactResult result = robust_mis::solveExact(graph, options);
    std::cout << result.value << '\n';
    if (parsed.has("--print-solution")) {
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
  });
}
