// generate-instance: writes a uniform random instance in the instance file
// format. The same arguments give the same bytes on every machine.

#include <cstdint>
#include <limits>

#include "model/random_instance.h"
#include "tool_options.h"

namespace {

constexpr const char* kUsage =
    "usage: generate-instance --vertices N --edges M [--scenarios K] [--seed S]\n"
    "                         [--min-weight A] [--max-weight B] [--output FILE]\n"
    "\n"
    "Writes a random graph with exactly M distinct edges on N vertices (no\n"
    "self-joins), drawn uniformly, and K weight rows of N integers drawn\n"
    "uniformly from A..B, in the instance file format:\n"
    "  N M K / M lines \"e u v\" (u < v, ascending) / K lines of N weights.\n"
    "\n"
    "  --vertices N    number of vertices, 0..65536\n"
    "  --edges M       number of edges, 0..N(N-1)/2\n"
    "  --scenarios K   number of weight scenarios, at least 1 (default 1)\n"
    "  --seed S        seed of the generator, 0..2^64-1 (default 1)\n"
    "  --min-weight A  smallest weight (default 1)\n"
    "  --max-weight B  largest weight (default 100)\n"
    "  --output FILE   write to FILE instead of standard output\n"
    "\n"
    "The generator is splitmix64 with rejection sampling for bounded integers;\n"
    "edges are drawn first (Floyd's sampling of pair indices), then the weights,\n"
    "scenario by scenario.\n";

}  // namespace

int main(int argc, char** argv) {
  using robust_mis::tools::UsageError;
  return robust_mis::tools::runTool("generate-instance", kUsage, argc, argv, [&] {
    const robust_mis::tools::ToolOptions options(argc, argv,
                                                 {"--vertices", "--edges", "--scenarios", "--seed",
                                                  "--min-weight", "--max-weight", "--output"},
                                                 {});
    if (!options.has("--vertices") || !options.has("--edges")) {
      throw UsageError("--vertices and --edges are required");
    }
    using Int = std::int32_t;
    constexpr Int kMax = std::numeric_limits<Int>::max();
    constexpr Int kMin = std::numeric_limits<Int>::min();
    robust_mis::InstanceShape shape;
    shape.vertexCount = options.integer<Int>("--vertices", 0, kMax, 0);
    shape.edgeCount = options.integer<Int>("--edges", 0, kMax, 0);
    shape.scenarioCount = options.integer<Int>("--scenarios", 1, kMax, 1);
    shape.minWeight = options.integer<Int>("--min-weight", kMin, kMax, 1);
    shape.maxWeight = options.integer<Int>("--max-weight", kMin, kMax, 100);
    shape.seed = options.integer<std::uint64_t>("--seed", 0, ~std::uint64_t{0}, 1);
    try {
      robust_mis::checkInstanceShape(shape);
    } catch (const std::invalid_argument& error) {
      throw UsageError(error.what());
    }
    robust_mis::tools::writeOutput(options.text("--output", ""),
                                   robust_mis::randomInstanceText(shape));
    return 0;
  });
}
