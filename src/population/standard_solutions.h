#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/graph.h"

namespace robust_mis {

// The companion file of precomputed solutions, one line per scenario:
//   <lead field>,<list field>,<tail field>
// Only the list field counts: tokens each followed by exactly one blank
// ("3 17 8 "); text after the last blank is dropped; lead and tail fields are
// ignored. A line without a comma is a list field as a whole. Line ends may be
// LF or CRLF. Only the first scenarioCount lines are read; missing lines give
// empty lists.
//
// A token is converted like std::stoi in base 10: leading white space, an
// optional sign and digits, stopping at the first other character ("12a" gives
// 12).

inline constexpr const char* kStandardSolutionsPrefix = "G_standard_solutions_";

// "G_standard_solutions_" followed by the instance file's own name, in the
// instance file's directory. For an instance named without a directory part
// this is the prefix followed by the whole name.
std::string standardSolutionsFileName(const std::string& instanceFileName);

// Reads the lists of the companion text; `fileName` is used in messages.
// Throws InputError naming the file, the line and the token when a token holds
// no number or a number outside the 32-bit range (two blanks in a row make an
// empty token). Returns scenarioCount lists (none for scenarioCount <= 0).
Population parseStandardSolutions(std::string_view text, std::int32_t scenarioCount,
                                  const std::string& fileName);

// Throws InputError naming the file, the line and the vertices when a list
// holds a vertex outside 0..n-1, the same vertex twice, or two adjacent
// vertices: such a list is no independent set, yet could become the best.
void checkStandardSolutions(const Graph& graph, const Population& lists,
                            const std::string& fileName);

// Reads and checks the companion file at `fileName`. Throws InputError with
// "Ne mogu otvoriti datoteku" when it cannot be opened.
Population loadStandardSolutions(const Graph& graph, const std::string& fileName);

// The same for the companion file named after the graph's instance file.
Population loadStandardSolutions(const Graph& graph);

}  // namespace robust_mis
