#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "model/graph.h"
#include "model/run_clock.h"
#include "model/run_progress.h"
#include "model/run_status.h"
#include "model/solution.h"
#include "search/operator_set.h"

namespace robust_mis {

inline constexpr std::int32_t kDefaultBudget = 200000;
inline constexpr double kReplacementTolerance = 0.01;
// A generation mutates when randomDraw() % 100 is below this.
inline constexpr std::int32_t kMutationPercent = 5;

// Time spent in each stage of the generations, filled when asked for.
struct SearchProfile {
  double selectionSeconds = 0;
  double crossoverSeconds = 0;  // the crossover's own work, without its repair
  double repairSeconds = 0;     // every repair, of the crossover and of the mutation
  double replacementSeconds = 0;
  double mutationSeconds = 0;  // the mutation's own work, without its repair
};

struct SearchOptions {
  // The run ends when the counter (one per generation, one more per mutation)
  // reaches this. The first generation always runs, unless a stop ends the
  // preparation.
  std::int32_t budget = kDefaultBudget;
  // The companion file; empty means the one named after the instance file.
  std::string standardSolutionsFile;
  // Whether the fill stage tops the seed population up before the first
  // generation.
  bool fill = false;
  // The operators the run calls; the profile, when given, times them.
  OperatorSet operators;
  // The run's clock, which the time limit and every reported second read;
  // null: one started when runSearch begins. It must outlive the run.
  const RunClock* clock = nullptr;
  // Time limit in seconds on the clock, checked during the preparation and
  // between generations; 0 for none (see isTimeLimit).
  double timeLimitSeconds = 0;
  // Polled during the preparation and between generations; the run stops when
  // it becomes true.
  const std::atomic<bool>* stopFlag = nullptr;
  SearchProfile* profile = nullptr;
  // When positive, the run also ends once this many generations have passed
  // since the one in which the best last improved (stats.bestGeneration);
  // asked after the budget, before the stop flag and the time limit. 0, the
  // default, never ends a run.
  std::int64_t stagnation = 0;
  // What a run tells its observer as it goes (RunProgress: generations,
  // evaluations and best; no nodes, no bound).
  // Called at the start, on every improvement of the best, at least every
  // quarter of a second between generations, and at the end. It only
  // watches: the run and its draws are the same with or without it.
  RunObserver observer;
};

struct SearchStats {
  std::int64_t generations = 0;
  std::int64_t mutations = 0;
  // Robust values computed by the loop: one per initial member, one per
  // non-empty child, one per mutation.
  std::int64_t evaluations = 0;
  // When the best returned was found: the generations done before it (0 for
  // the initial best) and the seconds since runSearch began.
  std::int64_t bestGeneration = 0;
  double bestSeconds = 0;
  double seconds = 0;  // the whole run
  // kComplete (the budget), kStagnation, kTimeLimit or kInterrupted (the stop
  // flag, also when the time limit fired as well).
  RunStatus status = RunStatus::kComplete;
};

// Raised when the population cannot be searched (fewer than four members).
class SearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The steady-state evolutionary search over a graph it only reads. The
// operators are those of options.operators; below, "the repair" is its
// repairHook, which every other operator of the run is given for its repairs.
// Preparation:
//   1. the seedHook builds the population from the graph and the companion
//      file (options.standardSolutionsFile, or the one named after the
//      instance file when that is empty);
//   2. when options.fill is set, fillPopulation tops it up with the repair;
//   3. the initial best is the first member of highest robust value.
// Each generation:
//   1. selectParents;  2. the crossoverHook makes the child of the two;
//   3. a non-empty child goes to findReplaceable's position, or else over
//      worstOfThreeByValue's member when strictly better;
//   4. a placed child strictly better than the best becomes the best;
//   5. when randomDraw() % 100 < 5, the member at randomDraw() % size is
//      replaced by the mutationHook's rebuild of it (whatever its value), the
//      counter grows by one more, and a strictly better result becomes the best;
//   6. the counter grows by one; the run ends when it reaches the budget,
//      or when options.stagnation generations have passed since the best's.
// With a profile, the crossoverHook, mutationHook and repairHook are wrapped in
// timers for the run; the calls and the draws stay the same.
//
// The run's stop (RunStop: the stop flag, the time limit, the stagnation
// count) is also asked during the preparation: by the seed population's
// builders before each greedy list (the seedHook's shouldStop), by the fill
// stage before each candidate, and before the evaluation of each member but
// the first. Once it has fired there, the preparation ends at that point and
// so does the run, with no generation: the result is the first member of
// highest value among those evaluated (the empty set, of value 0, when the
// population is empty), and the stats' status says why. A preparation that is
// not stopped makes the same calls and draws as without the checks.
//
// Throws SearchError when the population has fewer than four members after
// the fill stage (unless a stop ended the preparation), and passes on the
// errors of the operators (the seedHook's for an unreadable companion file).
Solution runSearch(const Graph& graph, const SearchOptions& options = {},
                   SearchStats* stats = nullptr);

}  // namespace robust_mis
