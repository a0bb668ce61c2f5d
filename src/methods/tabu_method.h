#pragma once

#include <cstdint>
#include <functional>

#include "methods/method_result.h"
#include "methods/method_run.h"
#include "model/graph.h"

namespace robust_mis {

inline constexpr std::int64_t kDefaultTabuIterations = 3000000;
inline constexpr std::int64_t kDefaultTabuRestart = 20000;
// Vertices forced into the best set when the method restarts from it.
inline constexpr std::int32_t kTabuRestartForced = 4;
// The tabu search's tenure and stall (TabuSearchOptions) in this method:
// shorter than the exact solver's, as measured on 1000 vertices, where the
// default settings left one seed in six below the best value found.
inline constexpr std::int64_t kTabuMethodTenure = 4;
inline constexpr std::int64_t kTabuMethodStall = 500;

struct TabuMethodOptions {
  // Iterations to run at most, over all restarts.
  std::int64_t iterations = kDefaultTabuIterations;
  // A restart follows this many iterations without a better set in the
  // current tabu search (see step 3 below); 0 for none.
  std::int64_t restartAfter = kDefaultTabuRestart;
  // Seed of the method's own SplitMix64 stream (randomDraw is not touched).
  std::uint64_t seed = 1;
  MethodLimits limits;
  // Called at each restart (step 3) with the iterations done, over the whole
  // run, when the next search starts. It only watches: the run is the same
  // with or without it.
  std::function<void(std::int64_t iterations)> onRestart;
};

// The robust tabu search as a method of its own, anytime, with restarts.
//
//   1. The start is the first member of highest robust value of `seeds` (the
//      seed population: buildSeedPopulation), or the empty set when it is
//      better (strictly) or there is no member; it is the best of iteration 0.
//   2. robustTabuSearch runs on the problem kernel (makeProblemKernel: the
//      RobustProblem of every scenario, reduced) from the start (its kept
//      vertices), seeded by the next number of the method's stream, with
//      kTabuMethodTenure and kTabuMethodStall. Iterations are numbered 1, 2,
//      ... over the whole run; every set the search finds better than the
//      run's best (in original numbers, with the fixed vertices) becomes the
//      best, with the iteration it was found in. As that costs a pass over the
//      graph, a better set is handed to the run once a sixteenth of the
//      kernel's vertices in iterations have passed since the last one, and
//      at once before the search ends, the run ends or its stagnation count
//      would fire.
//   3. When the search has gone restartAfter iterations past its last better
//      set of its own (past its first iteration when it has found none), it
//      ends, and the next search starts from the run's best
//      with kTabuRestartForced vertices, drawn from the stream, forced in
//      (their set neighbours out; a vertex drawn inside stays).
// The run ends after options.iterations, or earlier by its limits (asked
// after every iteration).
//
// The same graph, seeds and options give the same result. Evaluations: the
// seed members valued, then every move the searches scored (each the value of
// a neighbouring set). Throws what makeRobustProblem throws.
MethodResult runTabuMethod(const Graph& graph, const Population& seeds,
                           const TabuMethodOptions& options);

}  // namespace robust_mis
