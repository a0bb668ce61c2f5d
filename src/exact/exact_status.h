#pragma once

namespace robust_mis {

// How an exact solve ended.
enum class ExactStatus {
  kOptimal,      // the set's value is proven to be the largest
  kTimeLimit,    // the time limit ran out first
  kInterrupted,  // the stop flag was raised first
  kNodeLimit,    // the node limit was reached first
};

// "optimal", "time limit", "interrupted" or "node limit".
const char* exactStatusName(ExactStatus status);

}  // namespace robust_mis
