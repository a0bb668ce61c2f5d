/*
 * Maps each run status to a string literal, so the pointer stays valid and callers never free it.
 */
#include "model/run_status.h"

namespace robust_mis {

const char* runStatusName(RunStatus status) {
  switch (status) {
    case RunStatus::kRunning:
      return "running";
    case RunStatus::kComplete:
      return "complete";
    case RunStatus::kOptimal:
      return "optimal";
    case RunStatus::kTimeLimit:
      return "time limit";
    case RunStatus::kInterrupted:
      return "interrupted";
    case RunStatus::kNodeLimit:
      return "node limit";
    case RunStatus::kStagnation:
      return "stagnation";
  }
  // Reached only by a value outside the enumerators; with no default, compilers can warn of a
  // missing case.
  return "running";
}

}  // namespace robust_mis
