#include "search/search_loop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/random_draw.h"
#include "model/robust_value.h"
#include "population/fill_population.h"
#include "population/seed_population.h"
#include "population/standard_solutions.h"
#include "search/selection.h"

namespace robust_mis {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Adds the time of each call to `seconds`, less the time its nested repairs
// added to `repairSeconds` meanwhile, so that every repair counts once, as a
// repair.
template <class Result, class... Args>
std::function<Result(Args...)> timed(std::function<Result(Args...)> inner, double& seconds,
                                     const double& repairSeconds) {
  return [inner = std::move(inner), &seconds, &repairSeconds](Args... args) -> Result {
    const auto start = Clock::now();
    const double repairBefore = repairSeconds;
    Result result = inner(std::forward<Args>(args)...);
    seconds += secondsSince(start) - (repairSeconds - repairBefore);
    return result;
  };
}

// The operators of the run: those of the options, with every one the
// generations call wrapped in a timer when a profile is asked for.
OperatorSet runOperators(const SearchOptions& options) {
  OperatorSet operators = options.operators;
  if (SearchProfile* profile = options.profile) {
    const double& repairs = profile->repairSeconds;
    operators.crossoverHook =
        timed(std::move(operators.crossoverHook), profile->crossoverSeconds, repairs);
    operators.mutationHook =
        timed(std::move(operators.mutationHook), profile->mutationSeconds, repairs);
    static const double kNoNestedRepair = 0;
    operators.repairHook =
        timed(std::move(operators.repairHook), profile->repairSeconds, kNoNestedRepair);
  }
  return operators;
}

// Whether the preparation must end: the stop flag or the time limit, read as
// the generations read them. Once it has said yes it keeps saying so.
class PreparationStop {
 public:
  PreparationStop(const SearchOptions& options, Clock::time_point started)
      : flag_(options.stopFlag), limitSeconds_(options.timeLimitSeconds), started_(started) {}

  bool operator()() {
    if (stopped_) return true;
    if (flag_ != nullptr && flag_->load(std::memory_order_relaxed)) {
      stopped_ = interrupted_ = true;
    } else if (limitSeconds_ > 0 && secondsSince(started_) >= limitSeconds_) {
      stopped_ = true;
    }
    return stopped_;
  }
  bool stopped() const { return stopped_; }
  bool interrupted() const { return interrupted_; }

 private:
  const std::atomic<bool>* flag_;
  double limitSeconds_;
  Clock::time_point started_;
  bool stopped_ = false;
  bool interrupted_ = false;
};

// Thrown by the fill stage's repair once the preparation must end.
struct PreparationStopped {};

}  // namespace

Solution runSearch(const Graph& graph, const SearchOptions& options, SearchStats* stats) {
  SearchStats localStats;
  SearchStats& counts = stats ? *stats : localStats;
  counts = SearchStats{};
  const auto started = Clock::now();

  // Preparation 1: the seed population, which the stop can cut short between
  // its greedy lists.
  PreparationStop stop(options, started);
  const OperatorSet operators = runOperators(options);
  const std::string solutionsFile = options.standardSolutionsFile.empty()
                                        ? standardSolutionsFileName(graph.fileName)
                                        : options.standardSolutionsFile;
  Population population;
  {
    const SeedBuildingStop seedStop([&stop] { return stop(); });
    population = operators.seedHook(graph, solutionsFile);
  }

  // Preparation 2: the fill stage, when switched on; the stop ends it before
  // a repair. The generations need four distinct members, which a fill stage
  // that gave up may not reach.
  if (options.fill && !stop.stopped()) {
    const RepairHook repair = [&stop, &operators](const Graph& instance, VertexList& list) {
      if (stop()) throw PreparationStopped{};
      return operators.repairHook(instance, list);
    };
    try {
      fillPopulation(graph, population, repair);
    } catch (const PreparationStopped&) {
      // The members appended before the stop stay.
    }
  }
  if (!stop.stopped() && population.size() < 4) {
    const std::string members = "the population has " + std::to_string(population.size()) +
                                " members, but the search needs at least 4";
    if (!options.fill) {
      throw SearchError(members +
                        " (the seed population holds 3 per scenario, so an instance with one "
                        "scenario has only 3); run with --fill to top it up to 30 members");
    }
    // The fill stage gave up: every candidate its moves made was a member
    // already, so the instance has too few distinct maximal independent sets.
    throw SearchError(members + ", and the fill stage found no further distinct member in " +
                      std::to_string(kFillGiveUpAfter) +
                      " tries in a row: the instance is too small to search (too few "
                      "distinct maximal independent sets); --method exact solves it");
  }

  // Preparation 3: the initial best is the first member of highest value. Each
  // member's robust value is kept beside it, so nothing is evaluated twice.
  // The first member is always evaluated, so that a stopped preparation has a
  // member to return; the stop is asked before each further one.
  std::vector<std::int32_t> values;
  values.reserve(population.size());
  for (const VertexList& member : population) {
    if (!values.empty() && stop()) break;
    values.push_back(robustValue(graph, member));
  }
  const std::int32_t initial = firstBestPosition(values);
  Solution best = initial < 0 ? Solution{{}, robustValue(graph, {})}
                              : Solution{population[static_cast<std::size_t>(initial)],
                                         values[static_cast<std::size_t>(initial)]};
  counts.evaluations = static_cast<std::int64_t>(values.size());

  // The observer's view of the run; the clock is read for it only when there
  // is an observer or a time limit.
  Clock::time_point lastEvent = Clock::now();
  const auto tell = [&](SearchProgress::Event event, Clock::time_point now,
                        std::int64_t generation) {
    lastEvent = now;
    options.observer(SearchProgress{event, std::chrono::duration<double>(now - started).count(),
                                    generation, counts.evaluations, best.value});
  };
  // A best found in a generation counts as found in that generation, the
  // first being generation 1.
  const auto improved = [&] {
    const auto now = Clock::now();
    counts.bestGeneration = counts.generations + 1;
    counts.bestSeconds = std::chrono::duration<double>(now - started).count();
    if (options.observer) tell(SearchProgress::Event::kImprovement, now, counts.bestGeneration);
  };
  counts.bestSeconds = secondsSince(started);
  if (options.observer) tell(SearchProgress::Event::kStart, Clock::now(), 0);

  // A preparation cut short ends the run before the first generation.
  if (stop.stopped()) {
    counts.stoppedEarly = true;
    counts.interrupted = stop.interrupted();
    counts.seconds = secondsSince(started);
    if (options.observer) tell(SearchProgress::Event::kEnd, Clock::now(), 0);
    return best;
  }

  const auto size = static_cast<std::int32_t>(population.size());
  SearchProfile* profile = options.profile;
  std::int64_t counter = 0;
  for (;;) {
    // 1-2. Parents and child.
    auto stageStart = profile ? Clock::now() : Clock::time_point{};
    const auto [first, second] = selectParentsByValue(values);
    if (profile) profile->selectionSeconds += secondsSince(stageStart);
    VertexList child =
        operators.crossoverHook(graph, population[static_cast<std::size_t>(first)],
                                population[static_cast<std::size_t>(second)], operators.repairHook);

    // 3-4. Placing the child; an empty child is neither evaluated nor placed.
    if (profile) stageStart = Clock::now();
    if (!child.empty()) {
      const std::int32_t childValue = robustValue(graph, child);
      ++counts.evaluations;
      std::int32_t position = findReplaceableByValue(childValue, values, kReplacementTolerance);
      if (position < 0) {
        const std::int32_t worst = worstOfThreeByValue(values);
        if (childValue > values[static_cast<std::size_t>(worst)]) position = worst;
      }
      if (position >= 0) {
        const bool better = childValue > best.value;
        if (better) best = Solution{child, childValue};
        population[static_cast<std::size_t>(position)] = std::move(child);
        values[static_cast<std::size_t>(position)] = childValue;
        if (better) improved();
      }
    }
    if (profile) profile->replacementSeconds += secondsSince(stageStart);

    // 5. Mutation of a random member, whatever the result's value.
    if (randomDraw() % 100 < kMutationPercent) {
      const auto m = static_cast<std::size_t>(randomDraw() % size);
      population[m] = operators.mutationHook(graph, population[m], operators.repairHook);
      values[m] = robustValue(graph, population[m]);
      ++counts.evaluations;
      ++counter;
      ++counts.mutations;
      if (values[m] > best.value) {
        best = Solution{population[m], values[m]};
        improved();
      }
    }

    // 6. The budget, then the early stops.
    ++counter;
    ++counts.generations;
    if (counter >= options.budget) break;
    if (options.stagnation > 0 &&
        counts.generations - counts.bestGeneration >= options.stagnation) {
      counts.stagnated = true;
      break;
    }
    if (options.stopFlag && options.stopFlag->load(std::memory_order_relaxed)) {
      counts.stoppedEarly = counts.interrupted = true;
      break;
    }
    if (options.timeLimitSeconds > 0 || options.observer) {
      const auto now = Clock::now();
      if (options.timeLimitSeconds > 0 &&
          std::chrono::duration<double>(now - started).count() >= options.timeLimitSeconds) {
        counts.stoppedEarly = true;
        break;
      }
      if (options.observer && now - lastEvent >= std::chrono::milliseconds(250)) {
        tell(SearchProgress::Event::kTick, now, counts.generations);
      }
    }
  }
  counts.seconds = secondsSince(started);
  if (options.observer) tell(SearchProgress::Event::kEnd, Clock::now(), counts.generations);
  return best;
}

}  // namespace robust_mis
