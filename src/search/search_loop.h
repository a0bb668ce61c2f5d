#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "model/graph.h"
#include "model/solution.h"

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
  double mutationSeconds = 0;   // the mutation's own work, without its repair
};

struct SearchOptions {
  // The run ends when the counter (one per generation, one more per mutation)
  // reaches this. The first generation always runs.
  std::int32_t budget = kDefaultBudget;
  // The companion file; empty means the one named after the instance file.
  std::string standardSolutionsFile;
  // Wall-clock limit in seconds, checked between generations; 0 for none.
  double timeLimitSeconds = 0;
  // Polled between generations; the run stops when it becomes true.
  const std::atomic<bool>* stopFlag = nullptr;
  SearchProfile* profile = nullptr;
};

struct SearchStats {
  std::int64_t generations = 0;
  std::int64_t mutations = 0;
  bool stoppedEarly = false;  // by the time limit or the stop flag
  bool interrupted = false;   // by the stop flag
};

// Raised when the population cannot be searched (fewer than four members).
class SearchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The steady-state evolutionary search.
// Preparation:
//   1. install buildSeedPopulation, weightedCrossover, repairAndComplete and
//      complementRebuild in the graph's four slots;
//   2. the seed slot builds the population;
//   3. when graph.fillSwitch >= 0 the fill stage tops it up;
//   4. the initial best is the first member of highest robust value.
// Each generation:
//   1. selectParents;  2. the crossover slot makes the child;
//   3. a non-empty child goes to findReplaceable's position, or else over
//      worstOfThree's member when strictly better;
//   4. a placed child strictly better than the best becomes the best;
//   5. when randomDraw() % 100 < 5, the member at randomDraw() % size is
//      replaced by the mutation slot's rebuild of it (whatever its value), the
//      counter grows by one more, and a strictly better result becomes the best;
//   6. the counter grows by one; the run ends when it reaches the budget.
// Throws SearchError when the population has fewer than four members after
// the fill stage, and
// passes on the errors of the seed slot (an unreadable companion file).
Solution runSearch(Graph& graph, const SearchOptions& options = {}, SearchStats* stats = nullptr);

}  // namespace robust_mis
