#pragma once

#include <string>
#include <string_view>

#include "exact/exact_solver.h"

namespace robust_mis {

// How an exact solve ended, as the program's --exact and solve-exact write it
// on standard error: one line,
//   <program>: <status>, value V, bound B, gap G%, N nodes, T s
// with the status of runStatusName ("optimal", "time limit", "interrupted",
// "node limit"), the gap of relativeGap in percent with two decimals and the
// seconds with three; it ends in a line end.
std::string exactStatusLine(std::string_view program, const ExactResult& result);

}  // namespace robust_mis
