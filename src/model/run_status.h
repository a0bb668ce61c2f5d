#pragma once

namespace robust_mis {

// How a run of any method stands or ended.
enum class RunStatus {
  kRunning,      // not ended yet (a stop that has not fired)
  kComplete,     // a heuristic method spent its own budget
  kOptimal,      // the exact solver proved its set the best
  kTimeLimit,    // the time limit
  kInterrupted,  // a stop signal (also when the time limit fired as well)
  kNodeLimit,    // the exact solver's node limit
  kStagnation,   // the best had not improved for the stagnation count
};

// The name the run record, the status lines and the progress use:
// "running", "complete", "optimal", "time limit", "interrupted", "node limit"
// or "stagnation".
const char* runStatusName(RunStatus status);

}  // namespace robust_mis
