// build-companion: writes the companion file of an instance, one line per
// scenario with an exact maximum-weight independent set of that scenario.

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "model/graph.h"
#include "exact/exact_solver.h"
#include "app/tool_command_line.h"

int main(int argc, char** argv) {
  std::string instance;
  std::string output;
  double timeLimit = 0;
  return robust_mis::tools::runTool("build-companion", argc, argv, [&](CLI::App& app) {
    app.description(
        "For each scenario s of the instance, in order, solves the maximum-weight\n"
        "independent set of that scenario's weights exactly and writes the line\n"
        "  s,v1 v2 ... ,W\n"
        "(the scenario number, a comma, the vertices in ascending order each followed\n"
        "by one blank, a comma, the set's weight). Among several optimal sets the\n"
        "canonical one is written: vertices are decided in ascending order, each\n"
        "taken when some optimal set holds it together with those taken before;\n"
        "vertices of weight 0 or less are never listed.\n");
    app.footer(
        "The program expects the file named G_standard_solutions_ followed by the\n"
        "instance's file name, next to the instance.");
    app.add_option("INSTANCE", instance, "The instance file")->type_name("")->required();
    app.add_option("--output", output, "Write to FILE instead of standard output")
        ->type_name("FILE");
    robust_mis::tools::addDecimalNumber(app, "--time-limit", timeLimit, 0,
                                        "Seconds allowed per scenario (decimal; 0, the\n"
                                        "default, is none). A scenario that runs out writes\n"
                                        "the best set found; a line on standard error says\n"
                                        "so, with its bound.")
        ->type_name("S");

    return [&] {
      const robust_mis::Graph graph(instance);
      std::ostringstream text;
      for (std::int32_t s = 0; s < graph.scenarioCount; ++s) {
        robust_mis::ExactOptions exact;
        exact.scenarios = {s};
        exact.timeLimitSeconds = timeLimit;
        exact.canonicalTies = true;
        const robust_mis::ExactResult result = robust_mis::solveExact(graph, exact);
        if (result.status != robust_mis::ExactStatus::kOptimal) {
          std::cerr << "build-companion: scenario " << s << ": "
                    << robust_mis::exactStatusName(result.status) << " after " << result.seconds
                    << " s; writing the best set found, weight " << result.value
                    << ", not proven optimal (bound " << result.bound << ")\n";
        }
        text << s << ',';
        for (const std::int32_t v : result.vertices) text << v << ' ';
        text << ',' << result.value << '\n';
      }
      robust_mis::tools::writeOutput(output, text.str());
      return 0;
    };
  });
}
