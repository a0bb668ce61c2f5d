#pragma once

#include "model/run_status.h"

namespace robust_mis {

// How an exact solve ended: kOptimal (the set's value is proven to be the
// largest), kTimeLimit, kInterrupted or kNodeLimit, of the run's one status
// type.
using ExactStatus = RunStatus;

// "optimal", "time limit", "interrupted" or "node limit" (runStatusName).
inline const char* exactStatusName(ExactStatus status) { return runStatusName(status); }

}  // namespace robust_mis
