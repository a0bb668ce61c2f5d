#pragma once

#include <cstdint>

#include "model/run_status.h"
#include "model/solution.h"

namespace robust_mis {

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
  // Why a heuristic method's run ended: kComplete (its own budget of
  // generations or iterations was spent), kTimeLimit, kInterrupted (the stop
  // flag, also when the time limit fired as well) or kStagnation, of the run's
  // one status type (runStatusName names them).
  RunStatus status = RunStatus::kComplete;
};

}  // namespace robust_mis
