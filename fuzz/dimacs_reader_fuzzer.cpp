// Feeds arbitrary bytes to the DIMACS reader as the content of a file; see
// graph_parts_contract.h for what must hold. A graph with one weight row is
// written with its weight lines, one with none without.

#include <cstddef>
#include <cstdint>

#include "formats/dimacs.h"
#include "graph_parts_contract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  fuzz::fuzzReader(
      std::string_view(reinterpret_cast<const char*>(data), size), readDimacs,
      [](const GraphParts& parts) { return dimacsText(parts, !parts.scenarioWeights.empty()); });
  return 0;
}
