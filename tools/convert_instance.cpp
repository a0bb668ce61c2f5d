// convert-instance: writes a graph file in another format, the instance
// format, DIMACS, METIS or an edge list, so that instances can go to other
// tools and come back unchanged.

#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/output_file.h"
#include "formats/dimacs.h"
#include "formats/edge_list.h"
#include "formats/graph_format.h"
#include "formats/graph_parts.h"
#include "formats/metis.h"
#include "formats/weight_rows.h"
#include "model/input_error.h"
#include "model/random_instance.h"
#include "model/text_file.h"

namespace {

// The same name goes to runCommandLine and heads the note that readInput prints, so both kinds of
// message carry one prefix.
constexpr const char* kName = "convert-instance";

// A format name that graphFormatNamed knows wins over the file name; without one, graphFormatOf
// decides from the file name. Both ends of the conversion use this: IN with how.format, OUT with
// the value of --to.
robust_mis::GraphFormat formatOf(const std::string& name, const std::string& fileName) {
  const std::optional<robust_mis::GraphFormat> named = robust_mis::graphFormatNamed(name);
  return named ? *named : robust_mis::graphFormatOf(fileName);
}

// The graph of the input file, with the weights file's rows when one is
// named. An instance's records joining a vertex to itself bar nothing and are
// left out, repeated records kept once; a note says so.
robust_mis::GraphParts readInput(const std::string& input, const robust_mis::GraphInput& how) {
  const robust_mis::GraphFormat format = formatOf(how.format, input);
  robust_mis::GraphParts parts;
  // An instance goes through the loader and is then taken apart again by partsOf, while the other
  // formats are read straight into parts. This branch does not look at how.weights itself; it
  // hands the whole of how to load.
  if (format == robust_mis::GraphFormat::kInstance) {
    const robust_mis::Graph graph = how.load(input);
    std::int32_t selfJoined = 0;
    parts = robust_mis::partsOf(graph, &selfJoined);
    // A difference in the counts is the sign that records were dropped. An instance with 5
    // records, one of them a self-join and one a repeat, comes out with 3 edges and gets the note.
    // It goes to standard error, so an OUT written to standard output is not mixed with it.
    if (static_cast<std::size_t>(graph.edgeCount) != parts.edges.size()) {
      std::cerr << kName << ": note: " << input << " holds " << graph.edgeCount
                << " edge records, written as " << parts.edges.size()
                << " distinct edges (records joining a vertex to itself, " << selfJoined
                << " vertices here, bar nothing; repeats are kept once)\n";
    }
    return parts;
  }
  // Here the edges come from the graph file's own text, and they stay as read even when a weights
  // file replaces the weights below.
  parts = robust_mis::readGraphParts(robust_mis::readTextFile(input), format, input);
  if (!how.weights.empty()) {
    // The reader's checks of the weights, the 32-bit limit among them.
    parts.scenarioWeights = how.load(input).scenarioWeights;
    // The length of the first row becomes the vertex count: rows of 7 weights give 7 vertices,
    // whatever count the graph file led to. front() needs at least one row, so this line relies on
    // the load above giving one.
    parts.vertexCount = static_cast<std::int32_t>(parts.scenarioWeights.front().size());
  } else if (!parts.scenarioWeights.empty()) {
    // Reached when the weights stand in the graph file itself and no weights file is named. The
    // call's return value is not used; what goes back to the caller is parts. A graph without
    // weights skips this step.
    robust_mis::assembleGraph(parts, input);
  }
  return parts;
}

}  // namespace

// The first lambda declares the options and returns the body that does the conversion. The body
// reads these variables by reference after that lambda has returned, so they must belong to main
// and not to the lambda.
int main(int argc, char** argv) {
  std::string input;
  std::string output;
  robust_mis::GraphInput how;
  std::string to;
  std::string weightsOutput;
  return robust_mis::runCommandLine(
      kName, argc, argv, std::cout, std::cerr, [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Writes the graph and weights of IN to OUT in another format. Formats:\n"
            "  instance   the instance file format (needs weights)\n"
            "  dimacs     \"p edge N M\", \"e u v\" lines from 1, and \"n v w\" lines\n"
            "             for a single scenario's weights\n"
            "  metis      \"N M 10 K\", then per vertex its K weights and its\n"
            "             neighbours from 1\n"
            "  edge-list  \"u v\" lines from 0, no weights\n"
            "Edges are written once each, u < v, in ascending order. A file written\n"
            "and read back gives the same graph and weights. Vertex v of a file numbered\n"
            "from 0 is v + 1 in one numbered from 1; the program and check-solution\n"
            "number a set as its instance file does.\n");
        app.footer(
            "DIMACS holds one scenario and an edge list none: the weights of such a\n"
            "conversion go to --weights-output, which the program and the tools read\n"
            "back with --weights. OUT - is standard output.");
        robust_mis::addText(app, "IN", input, "The graph file to read")->type_name("")->required();
        robust_mis::addText(app, "OUT", output, "The file to write")->type_name("")->required();
        robust_mis::addGraphInput(app, how);
        robust_mis::addText(app, "--to", to,
                            "Format of OUT (default: by its extension, as\n--format; - is the "
                            "instance format)")
            ->type_name("NAME")
            ->check(robust_mis::graphFormatCheck());
        robust_mis::addText(app, "--weights-output", weightsOutput,
                            "Write the weights to FILE, one scenario a line (the\n"
                            "layout --weights reads); a DIMACS OUT then holds\nno weight lines")
            ->type_name("FILE");

        return [&] {
          // The target is settled before IN is read, since it depends on the arguments alone.
          const robust_mis::GraphFormat target = formatOf(to, output);
          const robust_mis::GraphParts parts = readInput(input, how);
          const std::size_t k = parts.scenarioWeights.size();
          const bool separate = !weightsOutput.empty();
          // refuse throws and does not come back, so the code after a call to it can rely on the
          // refused condition being false.
          const auto refuse = [&](const std::string& what) {
            throw robust_mis::InputError(input, what);
          };
          // The switch only chooses a writer; nothing is written until all the refusals, the one
          // for --weights-output included, are behind. The writers hold references to locals of
          // this body, which is enough because they are called before it returns.
          std::function<void(std::ostream&)> write;
          switch (target) {
            case robust_mis::GraphFormat::kInstance:
              // Naming a --weights-output file does not lift this need: the instance writer puts
              // out the weights in either case.
              if (k == 0)
                refuse(
                    "the graph holds no weights, which the instance format needs; "
                    "give them with --weights FILE");
              write = [&](std::ostream& out) {
                robust_mis::writeInstance(out, parts.vertexCount, parts.edges,
                                          parts.scenarioWeights);
              };
              break;
            case robust_mis::GraphFormat::kDimacs:
              // With k = 0 or 1 a DIMACS file is possible as it is; with k = 3 it takes a separate
              // weights file. The writer's last argument is true for exactly one scenario that is
              // not going elsewhere, so k = 0 gives no weight lines.
              if (k > 1 && !separate) {
                refuse("DIMACS holds one scenario's weights, the graph has " + std::to_string(k) +
                       "; name a --weights-output file for them, or convert to METIS");
              }
              write = [&](std::ostream& out) {
                robust_mis::writeDimacs(out, parts, k == 1 && !separate);
              };
              break;
            case robust_mis::GraphFormat::kMetis:
              // No count of scenarios is refused here, not even 0. The parts go over whole, so
              // --weights-output does not keep the weights out of this file.
              write = [&](std::ostream& out) { robust_mis::writeMetis(out, parts); };
              break;
            case robust_mis::GraphFormat::kEdgeList:
              // Stricter than DIMACS by one: a single scenario is already too many, because the
              // format has no place for weights.
              if (k > 0 && !separate) {
                refuse("an edge list holds no weights, the graph has " + std::to_string(k) +
                       " scenario" + (k == 1 ? "" : "s") +
                       "; name a --weights-output file for them");
              }
              write = [&](std::ostream& out) { robust_mis::writeEdgeList(out, parts); };
              break;
          }
          if (separate) {
            // This refusal has to come before the call below, or a weights file would be opened
            // for a graph that has none.
            if (k == 0) refuse("the graph holds no weights for --weights-output");
            robust_mis::writeOutputFile(weightsOutput, std::cout, [&](std::ostream& out) {
              robust_mis::writeWeightRows(out, parts.scenarioWeights);
            });
          }
          robust_mis::writeOutputFile(output, std::cout, write);
          return 0;
        };
      });
}
