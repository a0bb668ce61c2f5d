#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace robust_mis {

// Appends the decimal digits of `value` (a minus sign first when negative), as
// every writer of instance and graph files prints numbers.
void appendNumber(std::string& text, std::int64_t value);

// Appends weight rows in the instance format's layout: one row a line, the
// weights separated by single blanks (an empty row is an empty line).
void appendWeightRows(std::string& text, const std::vector<std::vector<std::int32_t>>& rows);

}  // namespace robust_mis
