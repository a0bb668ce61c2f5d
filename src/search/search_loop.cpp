#include "search/search_loop.h"

#include <chrono>
#include <utility>
#include <vector>

#include "construct/repair.h"
#include "model/random_draw.h"
#include "model/robust_value.h"
#include "operators/complement_rebuild.h"
#include "operators/weighted_crossover.h"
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

void installOperators(Graph& graph, const SearchOptions& options) {
  const std::string solutionsFile = options.standardSolutionsFile.empty()
                                        ? standardSolutionsFileName(graph.fileName)
                                        : options.standardSolutionsFile;
  graph.seedHook = [solutionsFile](const Graph& g) { return buildSeedPopulation(g, solutionsFile); };
  graph.crossoverHook = weightedCrossover;
  graph.repairHook = repairAndComplete;
  graph.mutationHook = complementRebuild;
  if (SearchProfile* profile = options.profile) {
    const double& repairs = profile->repairSeconds;
    graph.crossoverHook = timed(std::move(graph.crossoverHook), profile->crossoverSeconds, repairs);
    graph.mutationHook = timed(std::move(graph.mutationHook), profile->mutationSeconds, repairs);
    static const double kNoNestedRepair = 0;
    graph.repairHook = timed(std::move(graph.repairHook), profile->repairSeconds, kNoNestedRepair);
  }
}

}  // namespace

Solution runSearch(Graph& graph, const SearchOptions& options, SearchStats* stats) {
  SearchStats localStats;
  SearchStats& counts = stats ? *stats : localStats;
  counts = SearchStats{};
  const auto started = Clock::now();

  // Preparation 1-2: the operators, then the seed population.
  installOperators(graph, options);
  Population population = graph.seedHook(graph);

  // Preparation 3: the fill stage, when switched on. The generations need
  // four distinct members, which a fill stage that gave up may not reach.
  if (graph.fillSwitch >= 0) fillPopulation(graph, population);
  if (population.size() < 4) {
    throw SearchError("the population has " + std::to_string(population.size()) +
                      " members, but the search needs at least 4 (the seed population holds 3 "
                      "per scenario, so an instance with one scenario has only 3); run with "
                      "--fill to top it up to 30 members");
  }

  // Preparation 4: the initial best is the first member of highest value. Each
  // member's robust value is kept beside it, so nothing is evaluated twice.
  std::vector<std::int32_t> values = memberValues(graph, population);
  const auto initial = static_cast<std::size_t>(firstBestPosition(values));
  Solution best{population[initial], values[initial]};

  const auto size = static_cast<std::int32_t>(population.size());
  SearchProfile* profile = options.profile;
  std::int64_t counter = 0;
  for (;;) {
    // 1-2. Parents and child.
    auto stageStart = profile ? Clock::now() : Clock::time_point{};
    const auto [first, second] = selectParentsByValue(values);
    if (profile) profile->selectionSeconds += secondsSince(stageStart);
    VertexList child = graph.crossoverHook(graph, population[static_cast<std::size_t>(first)],
                                           population[static_cast<std::size_t>(second)]);

    // 3-4. Placing the child; an empty child is neither evaluated nor placed.
    if (profile) stageStart = Clock::now();
    if (!child.empty()) {
      const std::int32_t childValue = robustValue(graph, child);
      std::int32_t position = findReplaceableByValue(childValue, values, kReplacementTolerance);
      if (position < 0) {
        const std::int32_t worst = worstOfThreeByValue(values);
        if (childValue > values[static_cast<std::size_t>(worst)]) position = worst;
      }
      if (position >= 0) {
        if (childValue > best.value) best = Solution{child, childValue};
        population[static_cast<std::size_t>(position)] = std::move(child);
        values[static_cast<std::size_t>(position)] = childValue;
      }
    }
    if (profile) profile->replacementSeconds += secondsSince(stageStart);

    // 5. Mutation of a random member, whatever the result's value.
    if (randomDraw() % 100 < kMutationPercent) {
      const auto m = static_cast<std::size_t>(randomDraw() % size);
      population[m] = graph.mutationHook(graph, population[m]);
      values[m] = robustValue(graph, population[m]);
      if (values[m] > best.value) best = Solution{population[m], values[m]};
      ++counter;
      ++counts.mutations;
    }

    // 6. The budget, then the early stops.
    ++counter;
    ++counts.generations;
    if (counter >= options.budget) break;
    if (options.stopFlag && options.stopFlag->load(std::memory_order_relaxed)) {
      counts.stoppedEarly = counts.interrupted = true;
      break;
    }
    if (options.timeLimitSeconds > 0 && secondsSince(started) >= options.timeLimitSeconds) {
      counts.stoppedEarly = true;
      break;
    }
  }
  return best;
}

}  // namespace robust_mis
