// Feeds arbitrary bytes to the edge-list reader as the content of a file;
// see graph_parts_contract.h for what must hold. An edge list holds no
// weights, and the largest vertex named sets the vertex count.

#include <cstddef>
#include <cstdint>

#include "formats/edge_list.h"
#include "graph_parts_contract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  fuzz::fuzzReader(std::string_view(reinterpret_cast<const char*>(data), size), readEdgeList,
                   edgeListText);
  return 0;
}
