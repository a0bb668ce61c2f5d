// generate-instance: writes a uniform random instance in the instance file
// format. The same arguments give the same bytes on every machine.

#include <cstdint>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/output_file.h"
#include "model/random_instance.h"

int main(int argc, char** argv) {
  using robust_mis::addWholeNumber;
  robust_mis::InstanceShape shape;
  std::string output(robust_mis::kStandardOutputName);
  return robust_mis::runCommandLine(
      "generate-instance", argc, argv, std::cout, std::cerr,
      [&](CLI::App& app) -> robust_mis::CommandBody {
        app.description(
            "Writes a random graph with exactly M distinct edges on N vertices (no\n"
            "self-joins), drawn uniformly, and K weight rows of N integers drawn\n"
            "uniformly from A..B, in the instance file format:\n"
            "  N M K / M lines \"e u v\" (u < v, ascending) / K lines of N weights.\n"
            "Numbers are decimal.\n");
        app.footer(
            "The generator is splitmix64 with rejection sampling for bounded integers;\n"
            "edges are drawn first (Floyd's sampling of pair indices), then the weights,\n"
            "scenario by scenario.");
        using Int = std::int32_t;
        constexpr Int kMax = std::numeric_limits<Int>::max();
        constexpr Int kMin = std::numeric_limits<Int>::min();
        addWholeNumber(app, "--vertices", shape.vertexCount, 0, kMax,
                       "Number of vertices, 0..65536")
            ->type_name("N")
            ->required();
        addWholeNumber(app, "--edges", shape.edgeCount, 0, kMax, "Number of edges, 0..N(N-1)/2")
            ->type_name("M")
            ->required();
        addWholeNumber(app, "--scenarios", shape.scenarioCount, 1, kMax,
                       "Number of weight scenarios, at least 1 (default 1)")
            ->type_name("K");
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
        robust_mis::addText(app, "--output", output,
                            "Write to FILE; - (the default) is standard\noutput")
            ->type_name("FILE");

        return [&] {
          try {
            robust_mis::checkInstanceShape(shape);
          } catch (const std::invalid_argument& error) {
            throw robust_mis::UsageError(error.what());
          }
          robust_mis::writeOutputFile(output, std::cout, robust_mis::randomInstanceText(shape));
          return 0;
        };
      });
}
