// build-companion: writes the companion file of an instance, one line per
// scenario with an exact maximum-weight independent set of that scenario.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/exact_status_line.h"
#include "app/output_file.h"
#include "app/progress_log.h"
#include "app/stop_request.h"
#include "exact/exact_solver.h"
#include "model/graph.h"

namespace {

// Solves the scenarios of an instance one at a time and gathers a line for each in memory, so the
// output is written in a single call at the end. The command body first loads the graph and
// prepares it for the solver, then installs the signal handlers, then enters the solving loop. A
// shared stop flag ends both the solve in progress and the loop; a second loop carries on from the
// same counter and fills in the scenarios not reached. Each scenario number lands in one of two
// lists, proven or not proven, from which the closing line of marks is made.
constexpr const char* kName = "build-companion";

// The scenario numbers of `scenarios`, separated by blanks; "none" for none.
std::string numbers(const std::vector<std::int32_t>& scenarios) {
  if (scenarios.empty()) return "none";
  std::string text;
  // The blank goes before every number but the first, which is known by the text still being
  // empty: {0, 1, 3} gives "0 1 3".
  for (const std::int32_t s : scenarios) text += (text.empty() ? "" : " ") + std::to_string(s);
  return text;
}

// The companion line of scenario s: "s,v1 v2 ... ,W", each vertex followed by
// one blank.
std::string companionLine(std::int32_t s, const robust_mis::VertexList& vertices,
                          std::int64_t value) {
  // The blank follows the last vertex too, so scenario 2 with vertices 4 and 7 and weight 19 gives
  // "2,4 7 ,19", and an empty set gives "2,,0".
  std::ostringstream line;
  line << s << ',';
  for (const std::int32_t v : vertices) line << v << ' ';
  line << ',' << value << '\n';
  return line.str();
}

}  // namespace

// The option variables live here because the options are bound to them by reference and the
// returned command body reads them after the lambda that registered the options has ended.
int main(int argc, char** argv) {
  std::string instance;
  robust_mis::GraphInput graphInput;
  std::string output(robust_mis::kStandardOutputName);
  double timeLimit = 0;
  std::int32_t threads = 1;
  bool log = false;
  bool markProven = false;
  return robust_mis::runCommandLine(
      kName, argc, argv, std::cout, std::cerr, [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "For each scenario s of the instance, in order, solves the maximum-weight\n"
            "independent set of that scenario's weights exactly and writes the line\n"
            "  s,v1 v2 ... ,W\n"
            "(the scenario number, a comma, the vertices in ascending order each followed\n"
            "by one blank, a comma, the set's weight). Among several optimal sets the\n"
            "canonical one is written: vertices are decided in ascending order, each\n"
            "taken when some optimal set holds it together with those taken before;\n"
            "vertices of weight 0 or less are never listed.\n"
            "SIGINT or SIGTERM stops the scenario being solved: its best set so far is\n"
            "written, the scenarios after it get empty lines (s,,0), and the file ends\n"
            "with the line of marks (see --mark-proven); the status is 0.\n");
        app.footer(
            "The program expects the file named G_standard_solutions_ followed by the\n"
            "instance's file name, next to the instance. It reads the first line per\n"
            "scenario only, so the line of marks does not change what it reads.");
        robust_mis::addText(app, "INSTANCE", instance, "The instance file")
            ->type_name("")
            ->required();
        robust_mis::addGraphInput(app, graphInput);
        robust_mis::addText(app, "--output", output,
                            "Write to FILE; - (the default) is standard\noutput")
            ->type_name("FILE");
        robust_mis::addSeconds(app, "--time-limit", timeLimit,
                               "Seconds allowed per scenario (decimal; 0, the\n"
                               "default, is none). A scenario that runs out writes\n"
                               "the best set found; its status line on standard\n"
                               "error says so, with its bound.")
            ->type_name("S");
        robust_mis::addWholeNumber(app, "--threads", threads, 1, robust_mis::kMostExactThreads,
                                   "Threads of each solve, 1.." +
                                       std::to_string(robust_mis::kMostExactThreads) +
                                       " (default 1);\nthe file is the same for any number")
            ->type_name("N");
        CLI::Option* logOption =
            robust_mis::addFlag(app, "--log", log,
                                "Progress lines on standard error, at most one a\n"
                                "second (the default when standard error is a\n"
                                "terminal)");
        robust_mis::addFlag(app, "--mark-proven", markProven,
                            "End the file with a line after the last scenario's:\n"
                            "  # proven optimal: 0 1 3; not proven: 2\n"
                            "(also written when a signal stopped the run)");

        // logOption is copied, as it is a local of the enclosing lambda and a reference to it
        // would dangle once the body runs.
        return [&, logOption] {
          // Progress lines go to a person: by default only when standard error
          // is a terminal.
          if (logOption->count() == 0) log = isatty(STDERR_FILENO) == 1;
          robust_mis::Graph graph = graphInput.loadOrEndOnSignal(kName, instance);
          robust_mis::buildAdjacencyMatrix(graph, "the exact solver");
          // Neither the loading nor the matrix step above is handed the stop flag; it is first
          // looked at in the loop below.
          robust_mis::installStopSignalHandlers();
          const std::atomic<bool>& stop = robust_mis::stopRequest();
          std::ostringstream text;
          std::vector<std::int32_t> proven;
          std::vector<std::int32_t> notProven;
          // Declared outside the loop because the filling loop further down goes on from where
          // this one ends.
          std::int32_t s = 0;
          for (; s < graph.scenarioCount && !stop.load(); ++s) {
            const std::string scenario = std::string(kName) + ": scenario " + std::to_string(s);
            robust_mis::ExactOptions exact;
            // One scenario per solve: the optimum is for that scenario's weights alone, and the
            // time limit starts afresh with each.
            exact.scenarios = {s};
            exact.timeLimitSeconds = timeLimit;
            exact.canonicalTies = true;
            exact.threads = threads;
            exact.stopFlag = &stop;
            // Declared outside the if so that it outlives the solve: the observer holds a
            // reference to it.
            std::optional<robust_mis::ProgressLog> progress;
            if (log) {
              progress.emplace(std::cerr, scenario);
              exact.observer = [&progress](const robust_mis::RunProgress& at) {
                progress->exact(at.seconds, at.nodes, at.best, *at.bound);
              };
            }
            const robust_mis::ExactResult result = robust_mis::solveExact(graph, exact);
            // Any other status, whether from the time limit or a signal, counts as not proven, yet
            // the set found is still written below.
            if (result.status == robust_mis::RunStatus::kOptimal) {
              proven.push_back(s);
            } else {
              notProven.push_back(s);
              std::cerr << robust_mis::exactStatusLine(scenario, result);
            }
            text << companionLine(s, result.vertices, result.value);
          }
          // The scenarios a signal left unsolved: the empty set, of weight 0.
          const std::int32_t firstSkipped = s;
          // With 5 scenarios and a signal during scenario 2, that one keeps its line, s is 3 here,
          // and 3 and 4 get empty ones. The file thus has a line for every scenario, and both
          // lists stay in ascending order.
          for (; s < graph.scenarioCount; ++s) {
            notProven.push_back(s);
            text << companionLine(s, {}, 0);
          }
          // Read once, so that the marks and the message below agree even if a signal arrives
          // between them. A signal during the last solve counts as well, though no scenario was
          // skipped.
          const bool stopped = stop.load();
          if (markProven || stopped) {
            text << "# proven optimal: " << numbers(proven)
                 << "; not proven: " << numbers(notProven) << '\n';
          }
          if (stopped) {
            const std::int32_t last = graph.scenarioCount - 1;
            std::cerr << kName << ": interrupted; ";
            // With 4 scenarios last is 3: firstSkipped 4 means none was skipped, 3 only the last,
            // and 1 gives "scenarios 1 to 3".
            if (firstSkipped > last) {
              std::cerr << "every scenario was solved or begun\n";
            } else if (firstSkipped == last) {
              std::cerr << "scenario " << last << " not solved, written as an empty list\n";
            } else {
              std::cerr << "scenarios " << firstSkipped << " to " << last
                        << " not solved, written as empty lists\n";
            }
          }
          // The output is first touched here, so a failure during loading or solving leaves an
          // existing file as it was.
          robust_mis::writeOutputFile(output, std::cout, text.str());
          return 0;
        };
      });
}
