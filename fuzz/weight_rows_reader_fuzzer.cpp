// Feeds arbitrary bytes to the weights-file reader as the content of a file,
// once with the vertex count taken from the first row and once with a count
// from the first byte. Contract: the rows are read or refused with an
// InputError naming the file; rows read are at least one, all of one length
// (the count given), and written out and read back they are the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/weight_rows.h"
#include "fuzz_contract.h"
#include "model/input_error.h"

namespace {

void fuzzRows(std::string_view text, std::optional<std::int32_t> count) {
  using namespace robust_mis;
  const std::string name = "fuzzed.weights";
  std::vector<std::vector<std::int32_t>> rows;
  try {
    rows = readWeightRows(text, name, count);
  } catch (const InputError& error) {
    fuzz::requireNamesFile(error.what(), name);
    return;
  }
  fuzz::require(!rows.empty(), "no row");
  for (const auto& row : rows) {
    fuzz::require(row.size() == rows.front().size(), "rows of different lengths");
    if (count) fuzz::require(row.size() == static_cast<std::size_t>(*count), "row length");
  }
  if (rows.front().empty()) return;
  fuzz::require(readWeightRows(weightRowsText(rows), name, count) == rows,
                "the rows changed through a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzzRows(text, std::nullopt);
  if (size > 0) fuzzRows(text.substr(1), static_cast<std::int32_t>(data[0] % 8));
  return 0;
}
