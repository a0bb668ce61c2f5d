#pragma once

#include <cstdint>
#include <string>

#include "model/solution.h"

namespace robust_mis {

// Why a heuristic method's run ended.
enum class MethodStatus {
  kComplete,     // its own budget (generations or iterations) was spent
  kTimeLimit,    // the time limit
  kInterrupted,  // the stop flag (also when the time limit fired as well)
  kStagnation,   // the best had not improved for the stagnation count
};

// The name the run record and the progress lines use: "complete", "time
// limit", "interrupted" or "stagnation".
std::string methodStatusName(MethodStatus status);

// What a run of the tabu or the memetic method gives back.
struct MethodResult {
  // The best set met (original vertex numbers, increasing) and its robust
  // value on the graph.
  Solution best;
  // The memetic method's generations, or the tabu method's iterations: the
  // unit in which the stagnation count and bestGeneration are measured.
  std::int64_t generations = 0;
  // The sets whose robust value the method computed (each method says which).
  std::int64_t evaluations = 0;
  // When the best was found: its generation or iteration (0: before the
  // first, from the start sets) and the seconds since the run began.
  std::int64_t bestGeneration = 0;
  double bestSeconds = 0;
  double seconds = 0;  // the whole run
  MethodStatus status = MethodStatus::kComplete;
};

}  // namespace robust_mis
