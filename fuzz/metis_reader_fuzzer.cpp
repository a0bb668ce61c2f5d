// Feeds arbitrary bytes to the METIS reader as the content of a file; see
// graph_parts_contract.h for what must hold.

#include <cstddef>
#include <cstdint>

#include "formats/metis.h"
#include "graph_parts_contract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace robust_mis;
  fuzz::fuzzReader(std::string_view(reinterpret_cast<const char*>(data), size), readMetis,
                   metisText);
  return 0;
}
