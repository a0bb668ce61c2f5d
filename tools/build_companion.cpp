// build-companion: writes the companion file of an instance, one line per
// scenario with an exact maximum-weight independent set of that scenario.

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/exact_status_line.h"
#include "app/output_file.h"
#include "exact/exact_solver.h"
#include "model/graph.h"

int main(int argc, char** argv) {
  std::string instance;
  std::string output(robust_mis::kStandardOutputName);
  double timeLimit = 0;
  return robust_mis::runCommandLine(
      "build-companion", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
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
        robust_mis::addText(app, "INSTANCE", instance, "The instance file")
            ->type_name("")
            ->required();
        robust_mis::addText(app, "--output", output,
                            "Write to FILE; - (the default) is standard\noutput")
            ->type_name("FILE");
        robust_mis::addSeconds(app, "--time-limit", timeLimit,
                               "Seconds allowed per scenario (decimal; 0, the\n"
                               "default, is none). A scenario that runs out writes\n"
                               "the best set found; its status line on standard\n"
                               "error says so, with its bound.")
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
              std::cerr << robust_mis::exactStatusLine(
                  "build-companion: scenario " + std::to_string(s), result);
            }
            text << s << ',';
            for (const std::int32_t v : result.vertices) text << v << ' ';
            text << ',' << result.value << '\n';
          }
          robust_mis::writeOutputFile(output, std::cout, text.str());
          return 0;
        };
      });
}
