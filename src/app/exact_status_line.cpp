/*
 * Formats the result of an exact solve as one line of text.
 */
#include "app/exact_status_line.h"

#include <iomanip>
#include <sstream>

namespace robust_mis {

std::string exactStatusLine(std::string_view program, const ExactResult& result) {
  std::ostringstream line;
  // std::fixed stays in force for the seconds too, while the precision is set anew: a relative gap
  // of 0.0663 prints as 6.63%.
  line << program << ": " << runStatusName(result.status) << ", value " << result.value
       << ", bound " << result.bound << ", gap " << std::fixed << std::setprecision(2)
       << 100.0 * relativeGap(result) << "%, " << result.nodes << " nodes, " << std::setprecision(3)
       << result.seconds << " s\n";
  return line.str();
}

}  // namespace robust_mis
