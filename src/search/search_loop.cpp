#include "search/search_loop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/random_draw.h"
#include "model/robust_value.h"
#include "model/run_clock.h"
#include "model/run_stop.h"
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

// The observer's ticks come at most this often.
constexpr double kTickSeconds = 0.25;

}  // namespace

Solution runSearch(const Graph& graph, const SearchOptions& options, SearchStats* stats) {
  SearchStats localStats;
  SearchStats& counts = stats ? *stats : localStats;
  counts = SearchStats{};
  // The run's one stop: the flag, the time limit and the stagnation count on
  // the run's clock (one of its own when none is given).
  const RunClock ownClock;
  RunLimits limits;
  limits.timeLimitSeconds = options.timeLimitSeconds;
  limits.stopFlag = options.stopFlag;
  limits.stagnation = options.stagnation;
  RunStop stop(options.clock != nullptr ? *options.clock : ownClock, limits);
  const auto stopped = [&stop] { return stop.fired(); };

  // Preparation 1: the seed population, which the stop can cut short between
  // its greedy lists.
  const OperatorSet operators = runOperators(options);
  const std::string solutionsFile = options.standardSolutionsFile.empty()
                                        ? standardSolutionsFileName(graph.fileName)
                                        : options.standardSolutionsFile;
  Population population = operators.seedHook(graph, solutionsFile, stopped);

  // Preparation 2: the fill stage, when switched on; the stop ends it before
  // a candidate. The generations need four distinct members, which a fill
  // stage that gave up may not reach.
  const auto running = [&stop] { return stop.status() == RunStatus::kRunning; };
  if (options.fill && running()) {
    fillPopulation(graph, population, operators.repairHook, stopped);
  }
  if (running() && population.size() < 4) {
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
    if (!values.empty() && stop.fired()) break;
    values.push_back(robustValue(graph, member));
  }
  const std::int32_t initial = firstBestPosition(values);
  Solution best = initial < 0 ? Solution{{}, robustValue(graph, {})}
                              : Solution{population[static_cast<std::size_t>(initial)],
                                         values[static_cast<std::size_t>(initial)]};
  counts.evaluations = static_cast<std::int64_t>(values.size());

  // The observer's view of the run, in seconds on the run's clock.
  double lastEvent = stop.seconds();
  const auto tell = [&](RunProgress::Event event, double now, std::int64_t generation) {
    lastEvent = now;
    RunProgress progress;
    progress.event = event;
    progress.seconds = now;
    progress.generations = generation;
    progress.evaluations = counts.evaluations;
    progress.best = best.value;
    options.observer(progress);
  };
  // A best found in a generation counts as found in that generation, the
  // first being generation 1.
  const auto improved = [&] {
    counts.bestGeneration = counts.generations + 1;
    counts.bestSeconds = stop.seconds();
    if (options.observer) {
      tell(RunProgress::Event::kImprovement, counts.bestSeconds, counts.bestGeneration);
    }
  };
  counts.bestSeconds = stop.seconds();
  if (options.observer) tell(RunProgress::Event::kStart, stop.seconds(), 0);

  // A preparation cut short ends the run before the first generation.
  if (!running()) {
    counts.status = stop.status();
    counts.seconds = stop.seconds();
    if (options.observer) tell(RunProgress::Event::kEnd, counts.seconds, 0);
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
    if (stop.stagnated(counts.generations, counts.bestGeneration) || stop.fired()) break;
    if (options.observer) {
      const double now = stop.seconds();
      if (now - lastEvent >= kTickSeconds) tell(RunProgress::Event::kTick, now, counts.generations);
    }
  }
  counts.status = running() ? RunStatus::kComplete : stop.status();
  counts.seconds = stop.seconds();
  if (options.observer) tell(RunProgress::Event::kEnd, counts.seconds, counts.generations);
  return best;
}

}  // namespace robust_mis
