// generate-instance: writes a uniform random instance in the instance file
// format. The same arguments give the same bytes on every machine.

#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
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
  using robust_mis::tools::ToolOptions;
  using robust_mis::tools::UsageError;
  robust_mis::InstanceShape shape;
  std::string output;
  try {
    const ToolOptions options(argc, argv,
                              {"--vertices", "--edges", "--scenarios", "--seed", "--min-weight",
                               "--max-weight", "--output"},
                              {"--help"});
    if (options.has("--help")) {
      std::cout << kUsage;
      return 0;
    }
    if (!options.has("--vertices") || !options.has("--edges")) {
      throw UsageError("--vertices and --edges are required");
    }
    using Int = std::int32_t;
    constexpr Int kMax = std::numeric_limits<Int>::max();
    constexpr Int kMin = std::numeric_limits<Int>::min();
    shape.vertexCount = options.integer<Int>("--vertices", 0, kMax, 0);
    shape.edgeCount = options.integer<Int>("--edges", 0, kMax, 0);
    shape.scenarioCount = options.integer<Int>("--scenarios", 1, kMax, 1);
    shape.minWeight = options.integer<Int>("--min-weight", kMin, kMax, 1);
    shape.maxWeight = options.integer<Int>("--max-weight", kMin, kMax, 100);
    shape.seed = options.integer<std::uint64_t>("--seed", 0, ~std::uint64_t{0}, 1);
    output = options.text("--output", "");
    robust_mis::checkInstanceShape(shape);
  } catch (const UsageError& error) {
    std::cerr << "generate-instance: " << error.what() << "\n\n" << kUsage;
    return 2;
  } catch (const std::invalid_argument& error) {
    std::cerr << "generate-instance: " << error.what() << '\n';
    return 2;
  }

  const std::string text = robust_mis::randomInstanceText(shape);
  if (output.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "generate-instance: cannot write to standard output\n";
      return 1;
    }
    return 0;
  }
  std::ofstream file(output, std::ios::binary);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    std::cerr << "generate-instance: " << output << ": cannot write the file\n";
    return 1;
  }
  return 0;
}
