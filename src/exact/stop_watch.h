#pragma once

#include "model/run_stop.h"

namespace robust_mis {

// The exact solver's searches poll the run's one stop (RunStop) under this
// name: a deadline on the run's clock, the stop flag, the node limit.
using StopWatch = RunStop;

}  // namespace robust_mis
