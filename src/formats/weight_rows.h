#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace robust_mis {

// A weights file: the weight rows of the instance format on their own, one
// scenario a line, the weights of vertices 0, 1, .. separated by white space.
// Blank lines are skipped; every other line is a row.
//
// readWeightRows returns the rows, scenario 0 first. Each row holds
// `vertexCount` weights, or, when it is not given, as many as the first row
// (which sets the vertex count). Throws InputError naming the file, the line
// and the fault: no row, a row of another length, an item that is not an
// integer, a weight outside 32 bits, more rows than kMaxScenarioCount. With
// a vertex count of 0 the file must be blank and gives one empty row.
std::vector<std::vector<std::int32_t>> readWeightRows(std::string_view text,
                                                      const std::string& fileName,
                                                      std::optional<std::int32_t> vertexCount);

// The rows as a weights file: one line per row, single blanks between.
std::string weightRowsText(const std::vector<std::vector<std::int32_t>>& rows);
// The same text handed to `out` a megabyte at a time.
void writeWeightRows(std::ostream& out, const std::vector<std::vector<std::int32_t>>& rows);

}  // namespace robust_mis
