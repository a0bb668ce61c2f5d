// generate-instance: writes a random instance in the instance file format:
// a graph by edge count, density, average degree, a random geometric graph,
// a grid, a planar road-like graph or a graph read from a file, and weight
// scenarios from one of four models. The same arguments give the same bytes
// on every machine; the output is streamed, in memory proportional to n + m.

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/output_file.h"
#include "formats/graph_format.h"
#include "formats/graph_parts.h"
#include "model/random_instance.h"
#include "model/text_file.h"

namespace {

// Adds an option whose value is a decimal number (digits with at most one
// point, the grammar of seconds) in 0..max.
CLI::Option* addDecimal(CLI::App& app, const std::string& name, std::optional<double>& target,
                        double max, const std::string& help) {
  // The text is read twice: the validator judges it and the callback further down reads it again
  // for the value. CLI11 runs validators before the callback, so the callback sees only text that
  // passed. A validator reports success with an empty string and a failure with the message to
  // show.
  CLI::Validator check(
      [max](const std::string& text) -> std::string {
        // readSeconds is used for its grammar and nothing here is a time; sharing it keeps the
        // decimal options alike.
        const auto reading = robust_mis::readSeconds(text);
        const std::string quoted = "\"" + text + "\"";
        if (reading.fault == robust_mis::NumberFault::kMalformed) {
          return quoted + " is not a decimal number (digits, at most one point)";
        }
        // A negative number is a fault of its own in the reading, yet it gets the range message
        // rather than the malformed one. With max 1, both "-1" and "1.5" are reported as out of
        // range 0..1.
        if (reading.fault == robust_mis::NumberFault::kNegative || reading.value > max) {
          // A stream prints a bound of 1 as "1", where std::to_string would give "1.000000".
          std::ostringstream range;
          range << max;
          return quoted + " is out of range 0.." + range.str();
        }
        return "";
      },
      "");
  // The target stays empty unless the option is given, which lets the body tell an absent option
  // from a value of 0. It is held by reference, so it must outlive the parse; the callers pass
  // variables of main. The Throw policy makes a repeated option an error instead of letting one
  // value win.
  return app
      .add_option_function<std::string>(
          name,
          [&target](const std::string& text) { target = robust_mis::readSeconds(text).value; },
          help)
      ->check(check)
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

}  // namespace

// The options are parsed into these variables first; the returned body then does the work in a
// fixed order. It settles the graph family, refuses options the family or weight model would not
// use, reads a --graph file, turns a density or degree into an edge count, builds the
// RandomInstance and at last opens the output. Later steps dereference optionals and cast numbers
// on the strength of the earlier checks, so the order matters.
int main(int argc, char** argv) {
  using robust_mis::addWholeNumber;
  using robust_mis::UsageError;
  robust_mis::InstanceShape shape;
  robust_mis::InstanceModel model;
  std::optional<double> density;
  std::optional<double> averageDegree;
  std::optional<double> radius;
  std::string graphFile;
  robust_mis::GraphInput graphInput;
  std::string modelName = "uniform";
  // Empty means that no family was named; the body then picks one by whether --radius was given.
  std::string familyName;
  robust_mis::GridShape grid;
  // Kept as text and parsed in the body, and then only for a grid.
  std::string neighbours = "8";
  std::string output(robust_mis::kStandardOutputName);
  return robust_mis::runCommandLine(
      "generate-instance", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Writes a random instance in the instance file format:\n"
            "  N M K / M lines \"e u v\" (u < v, ascending) / K lines of N weights.\n"
            "The graph, one of:\n"
            "  --edges M            exactly M distinct edges, drawn uniformly\n"
            "  --density D          round(D N(N-1)/2) edges, drawn uniformly\n"
            "  --average-degree D   round(D N/2) edges, drawn uniformly\n"
            "  --radius R           a random geometric graph: N points in the unit\n"
            "                       square, joined when at most R apart\n"
            "  --graph FILE         the graph of FILE (any --format; its weights, if\n"
            "                       any, are not used), in place of --vertices\n"
            "or a sparse family (--family):\n"
            "  geometric            --radius R, or --average-degree D: the radius\n"
            "                       whose expected average degree is D\n"
            "  grid                 --rows R --columns C (in place of --vertices),\n"
            "                       each vertex joined to its --neighbours: 8 (the\n"
            "                       default), 4, 6 (4 and the diagonal) or a list of\n"
            "                       row, column, diagonal, anti-diagonal\n"
            "  road                 a planar road-like graph: a lattice triangulated\n"
            "                       by random diagonals, thinned to a random spanning\n"
            "                       tree and further edges up to --average-degree D\n"
            "                       (default 2.5)\n"
            "The weights (--model), P the --deviation, [A, B] --min/--max-weight:\n"
            "  uniform      each weight uniform in A..B (the default)\n"
            "  deviation    a nominal weight c per vertex, uniform in A..B; each\n"
            "               scenario c + trunc(c d/100), d uniform in -P..P\n"
            "  correlated   nominal c as above; per scenario a common f in -P..P;\n"
            "               each weight c + trunc(c (f + e)/200), e in -P..P\n"
            "  clusters     each weight from the high range --high-min..--high-max\n"
            "               with probability --high-share percent, else from A..B\n"
            "Numbers are decimal.\n");
        app.footer(
            "The generator is splitmix64 with rejection sampling for bounded integers;\n"
            "the graph is drawn first (Floyd's sampling of pair indices, or the points\n"
            "on a 2^20 x 2^20 grid, x then y per vertex), then the weights, scenario by\n"
            "scenario. The absolute weights must sum to at most 2^31 - 1, the instance\n"
            "reader's limit: a draw beyond it is refused, saying by how much.\n"
            "Up to 2^31 - 1 vertices are written; robust-mis itself loads at most\n"
            "65536 vertices today, so the larger instances are for tools and\n"
            "programs that read sparse graphs.");
        using Int = std::int32_t;
        // These bounds serve the 32-bit options as the widest range the parser lets through.
        // Limits that depend on several options together, such as M against N(N-1)/2, cannot be
        // judged while one option is parsed.
        constexpr Int kMax = std::numeric_limits<Int>::max();
        constexpr Int kMin = std::numeric_limits<Int>::min();
        CLI::Option* vertices = addWholeNumber(app, "--vertices", shape.vertexCount, 0, kMax,
                                               "Number of vertices, 0..2147483647")
                                    ->type_name("N");
        CLI::Option* edges =
            addWholeNumber(app, "--edges", shape.edgeCount, 0, kMax, "Number of edges, 0..N(N-1)/2")
                ->type_name("M");
        CLI::Option* densityOption =
            addDecimal(app, "--density", density, 1, "Share of the vertex pairs joined, 0..1")
                ->type_name("D");
        // The upper limit N-1 named in the help depends on the vertex count, so the parser checks
        // only against kMax. The body compares the resulting edge count with the number of pairs
        // instead.
        CLI::Option* degreeOption =
            addDecimal(app, "--average-degree", averageDegree, kMax, "Average degree, 0..N-1")
                ->type_name("D");
        CLI::Option* radiusOption =
            addDecimal(app, "--radius", radius, 2, "Radius of a random geometric graph, 0..2")
                ->type_name("R");
        CLI::Option* graphOption =
            robust_mis::addText(app, "--graph", graphFile, "Take the graph of FILE")
                ->type_name("FILE");
        robust_mis::addText(app, "--family", familyName,
                            "Graph family: uniform (the default), geometric,\ngrid or road")
            ->type_name("NAME");
        CLI::Option* rowsOption =
            addWholeNumber(app, "--rows", grid.rows, 0, kMax, "Rows of a grid")->type_name("R");
        CLI::Option* columnsOption =
            addWholeNumber(app, "--columns", grid.columns, 0, kMax, "Columns of a grid")
                ->type_name("C");
        CLI::Option* neighboursOption =
            robust_mis::addText(app, "--neighbours", neighbours,
                                "Links of a grid: 8, 4, 6 or a list (default 8)")
                ->type_name("SET");
        robust_mis::addText(app, "--format", graphInput.format,
                            "Format of the --graph file (default: by its\nextension)")
            ->type_name("NAME")
            ->check(robust_mis::graphFormatCheck());
        addWholeNumber(app, "--scenarios", shape.scenarioCount, 1, kMax,
                       "Number of weight scenarios, 1..65536 (default 1)")
            ->type_name("K");
        // The zero is spelt as a 64-bit unsigned value so that both bounds have the type of the
        // maximum beside it.
        addWholeNumber(app, "--seed", shape.seed, std::uint64_t{0},
                       std::numeric_limits<std::uint64_t>::max(),
                       "Seed of the generator, 0..2^64-1 (default 1)")
            ->type_name("S");
        addWholeNumber(app, "--min-weight", shape.minWeight, kMin, kMax,
                       "Smallest weight (default 1)")
            ->type_name("A");
        addWholeNumber(app, "--max-weight", shape.maxWeight, kMin, kMax,
                       "Largest weight (default 100)")
            ->type_name("B");
        robust_mis::addText(app, "--model", modelName,
                            "Weight model: uniform, deviation, correlated or\nclusters "
                            "(default uniform)")
            ->type_name("NAME");
        CLI::Option* deviation =
            addWholeNumber(app, "--deviation", model.deviationPercent, 0, 100,
                           "Largest deviation from the nominal weight, in\npercent (default 10)")
                ->type_name("P");
        CLI::Option* highMin = addWholeNumber(app, "--high-min", model.highMinWeight, kMin, kMax,
                                              "Smallest weight of the high cluster")
                                   ->type_name("C");
        CLI::Option* highMax = addWholeNumber(app, "--high-max", model.highMaxWeight, kMin, kMax,
                                              "Largest weight of the high cluster")
                                   ->type_name("D");
        CLI::Option* highShare =
            addWholeNumber(app, "--high-share", model.highSharePercent, 0, 100,
                           "Percent of weights from the high cluster (default 50)")
                ->type_name("P");
        robust_mis::addText(app, "--output", output,
                            "Write to FILE; - (the default) is standard\noutput")
            ->type_name("FILE");

        // The option pointers are locals of the enclosing lambda, which has returned by the time
        // this body runs, so they are copied; capturing them by reference would leave them
        // dangling. The other names are variables of main and can be taken by reference. The
        // pointers are kept for count(), which tells a given option from one left at its default.
        return [&, vertices, edges, densityOption, degreeOption, radiusOption, graphOption,
                deviation, highMin, highMax, highShare, rowsOption, columnsOption,
                neighboursOption] {
          // --radius alone implies the geometric family, so --vertices 100 --radius 0.1 needs no
          // --family. Without a radius the default is uniform. From here on familyName is not
          // empty, and the messages below can quote it.
          if (familyName.empty()) familyName = radiusOption->count() != 0 ? "geometric" : "uniform";
          const bool geometric = familyName == "geometric";
          const bool gridFamily = familyName == "grid";
          const bool road = familyName == "road";
          if (!geometric && !gridFamily && !road && familyName != "uniform") {
            throw UsageError("--family: \"" + familyName +
                             "\" is not a graph family (uniform, geometric, grid, road)");
          }
          // An option that would have no effect is refused rather than ignored; the same holds for
          // the checks that follow.
          if (!gridFamily) {
            for (const CLI::Option* option : {rowsOption, columnsOption, neighboursOption}) {
              if (option->count() != 0) {
                throw UsageError(option->get_name() + ": used only with --family grid");
              }
            }
          }
          // These families make their own edges, so an edge count, a density or a graph file would
          // contradict them. --average-degree is left out of the list because geometric and road
          // accept it.
          if (geometric || gridFamily || road) {
            for (const CLI::Option* option : {edges, densityOption, graphOption}) {
              if (option->count() != 0) {
                throw UsageError(option->get_name() + ": not used with --family " + familyName);
              }
            }
            if (!geometric && radiusOption->count() != 0) {
              throw UsageError("--radius: used only with --family geometric");
            }
            if (gridFamily && degreeOption->count() != 0) {
              throw UsageError("--average-degree: not used with --family grid");
            }
            // A repeated option has already failed in the parser, so each count is 0 or 1 and the
            // sum is 0, 1 or 2. Only 1 passes. The code below that picks the geometric radius
            // relies on this: with no radius given, averageDegree holds a value.
            if (geometric && radiusOption->count() + degreeOption->count() != 1) {
              throw UsageError("--family geometric needs one of --radius and --average-degree");
            }
          } else if (radiusOption->count() != 0) {
            throw UsageError("--radius: used only with --family geometric");
          }
          if (gridFamily) {
            if (vertices->count() != 0) {
              throw UsageError(
                  "--vertices: not used with --family grid, whose --rows and "
                  "--columns give the vertices");
            }
            if (rowsOption->count() == 0 || columnsOption->count() == 0) {
              throw UsageError("--family grid needs --rows and --columns");
            }
            // The product is formed in 64 bits, since two 32-bit sides can overflow: 65536 x 65536
            // is 4294967296. The comparison must come before the cast to 32 bits further down.
            const std::int64_t cells = std::int64_t{grid.rows} * grid.columns;
            if (cells > robust_mis::kMaxGeneratedVertexCount) {
              throw UsageError("the grid of " + std::to_string(grid.rows) + " x " +
                               std::to_string(grid.columns) + " has " + std::to_string(cells) +
                               " vertices, beyond 2147483647 (32-bit vertex numbers)");
            }
            // Cleared first because the bits are only ever added below; a starting value in
            // GridShape would otherwise stay in the set.
            grid.links = 0;
            // The numeric shorthands are spelt out as lists so that one loop parses both forms.
            // "6" becomes row, column and diagonal; text that is no shorthand goes through
            // unchanged.
            const std::string set = neighbours == "8"   ? "row,column,diagonal,anti-diagonal"
                                    : neighbours == "4" ? "row,column"
                                    : neighbours == "6" ? "row,column,diagonal"
                                                        : neighbours;
            std::stringstream items(set);
            std::string item;
            // Items are compared exactly, without trimming: "row, column" fails on " column" and
            // "row,,column" on the empty item. Naming a link twice sets the same bit again and
            // changes nothing. A single trailing comma passes, since getline yields no further
            // item after it.
            while (std::getline(items, item, ',')) {
              if (item == "row") {
                grid.links |= robust_mis::kGridRow;
              } else if (item == "column") {
                grid.links |= robust_mis::kGridColumn;
              } else if (item == "diagonal") {
                grid.links |= robust_mis::kGridDiagonal;
              } else if (item == "anti-diagonal") {
                grid.links |= robust_mis::kGridAntiDiagonal;
              } else {
                throw UsageError("--neighbours: \"" + item +
                                 "\" is not a grid link (8, 4, 6, or a list of row, column, "
                                 "diagonal, anti-diagonal)");
              }
            }
            // The vertex count of a grid comes from its sides alone; --vertices was refused above,
            // so no given value is overwritten here.
            shape.vertexCount = static_cast<std::int32_t>(cells);
            model.grid = grid;
          } else if (geometric || road) {
            if (vertices->count() == 0) throw UsageError("--vertices is required");
          }
          // The named families count as one source of edges, as their own options were checked
          // above. For uniform the options given are added up: --edges with --density makes 2 and
          // is refused, none at all makes 0 and gets the other message.
          const std::size_t families = (geometric || gridFamily || road)
                                           ? 1
                                           : edges->count() + densityOption->count() +
                                                 degreeOption->count() + graphOption->count();
          if (families != 1) {
            throw UsageError(
                families == 0
                    ? "one of --edges, --density, --average-degree, --radius or --graph is required"
                    : "give only one of --edges, --density, --average-degree, --radius and "
                      "--graph");
          }
          if (graphOption->count() != 0 && vertices->count() != 0) {
            throw UsageError("--vertices: not used with --graph, whose file gives the vertices");
          }
          // Geometric and road were checked for --vertices earlier, so this catches the uniform
          // family with --edges, --density or --average-degree.
          if (graphOption->count() == 0 && !gridFamily && vertices->count() == 0) {
            throw UsageError("--vertices is required");
          }
          if (graphOption->count() == 0 && !graphInput.format.empty()) {
            throw UsageError("--format: used only with --graph");
          }
          // The model name is matched here rather than by a validator, so a wrong one is reported
          // after the faults of the graph options.
          if (modelName == "uniform") {
            model.weightModel = robust_mis::WeightModel::kUniform;
          } else if (modelName == "deviation") {
            model.weightModel = robust_mis::WeightModel::kDeviation;
          } else if (modelName == "correlated") {
            model.weightModel = robust_mis::WeightModel::kCorrelated;
          } else if (modelName == "clusters") {
            model.weightModel = robust_mis::WeightModel::kClusters;
          } else {
            throw UsageError("--model: \"" + modelName +
                             "\" is not a weight model (uniform, deviation, correlated, clusters)");
          }
          const bool deviates = model.weightModel == robust_mis::WeightModel::kDeviation ||
                                model.weightModel == robust_mis::WeightModel::kCorrelated;
          const bool clusters = model.weightModel == robust_mis::WeightModel::kClusters;
          // Tested by count() and not by value: --deviation 10 equals the default but is still
          // refused with a model that does not use it.
          if (!deviates && deviation->count() != 0) {
            throw UsageError("--deviation: used only with --model deviation or correlated");
          }
          for (const CLI::Option* option : {highMin, highMax, highShare}) {
            if (!clusters && option->count() != 0) {
              throw UsageError(option->get_name() + ": used only with --model clusters");
            }
          }
          // The two bounds of the high range must be given, while --high-share may be left at its
          // default and is not asked for.
          if (clusters && (highMin->count() == 0 || highMax->count() == 0)) {
            throw UsageError("--model clusters needs --high-min and --high-max");
          }
          // Holds a value exactly when --graph was given; the construction below uses that to
          // choose between given and drawn edges.
          std::optional<robust_mis::GraphParts> parts;
          if (graphOption->count() != 0) {
            const std::optional<robust_mis::GraphFormat> named =
                robust_mis::graphFormatNamed(graphInput.format);
            // This runs outside the try block below, so a fault in the graph file is not turned
            // into a usage error there.
            parts = robust_mis::readGraphParts(
                robust_mis::readTextFile(graphFile),
                named ? *named : robust_mis::graphFormatOf(graphFile), graphFile);
            // Of the file, only the vertex count and the edges are used. The count is set before n
            // is taken from it below.
            shape.vertexCount = parts->vertexCount;
          }
          // The edge count of a density or an average degree, checked below
          // against the pairs there are.
          const double n = shape.vertexCount;
          // Filled in only now, after the checks that go by the option's count, so the default is
          // not mistaken for an option the user gave.
          if (road && !averageDegree) averageDegree = 2.5;
          // -1 means that no count is to be derived, and shape.edgeCount stays as it was, for
          // example as --edges set it. A geometric graph falls there too, because its average
          // degree is turned into a radius instead. Density 0.5 with 10 vertices wants 22.5 edges,
          // degree 3 with 5 vertices wants 7.5.
          const double wanted = density                       ? *density * n * (n - 1) / 2
                                : averageDegree && !geometric ? *averageDegree * n / 2
                                                              : -1;
          if (wanted >= 0) {
            const double pairs = n * (n - 1) / 2;
            // llround takes halves away from zero, so 22.5 becomes 23 and 7.5 becomes 8. A degree
            // that is too high is cut to one more than the pairs there are, not to the pairs
            // themselves: degree 10 with 5 vertices wants 25 edges and becomes 11 where 10 exist.
            // The excess thus stays visible to the later check instead of being quietly trimmed.
            shape.edgeCount = static_cast<std::int32_t>(std::llround(std::min(wanted, pairs + 1)));
          }
          model.road = road;
          // A shape refused, or weights drawn beyond the reader's limit, are
          // the arguments' fault; all of it is found before the output is opened.
          std::optional<robust_mis::RandomInstance> instance;
          try {
            // The radius in the unit square is scaled to whole steps of the point grid; on the
            // side of 2^20 that the footer gives, 0.5 becomes 524288. The earlier checks let a
            // radius through for the geometric family alone, so the other families set neither
            // radius.
            if (radius) {
              model.geometricRadius = std::llround(*radius * robust_mis::kGeometricGrid);
            } else if (geometric) {
              model.geometricRadius =
                  robust_mis::geometricRadiusForDegree(shape.vertexCount, *averageDegree);
            }
            if (parts) {
              // The edges are moved out to spare a copy of a large graph, so parts->edges must not
              // be read after this line.
              instance.emplace(shape, model, std::move(parts->edges));
            } else {
              instance.emplace(shape, model);
            }
          } catch (const std::invalid_argument& error) {
            // Only std::invalid_argument is turned into a usage error; other exceptions leave the
            // block unchanged.
            throw UsageError(error.what());
          }
          // The lambda refers to the optional itself, which has a value here because each failed
          // construction has left by an exception.
          robust_mis::writeOutputFile(output, std::cout,
                                      [&instance](std::ostream& out) { instance->write(out); });
          return 0;
        };
      });
}
