#include "methods/memetic_search.h"

#include <optional>
#include <utility>
#include <vector>

#include "construct/repair.h"
#include "exact/kept_numbering.h"
#include "exact/problem_kernel.h"
#include "exact/robust_local_search.h"
#include "exact/robust_problem.h"
#include "model/robust_value.h"
#include "model/split_mix64.h"
#include "operators/weighted_crossover.h"
#include "search/search_loop.h"
#include "search/selection.h"

namespace robust_mis {

namespace {

// The smallest population the selection can work with (a tournament of four).
constexpr std::size_t kMinimumMembers = 4;

// Up to this many vertices the local search's first descent takes the heavy
// vertices first, which gave better values on 1000 to 2000 vertices; on
// larger graphs the kernel keeps the graph's order, whose locality the
// descents' walks need (with heavy-first numbers, 10^6 vertices took seconds
// a descent).
constexpr std::int32_t kMostHeavyFirstVertices = 16384;

KeptOrder keptOrderFor(const Graph& graph) {
  return graph.vertexCount <= kMostHeavyFirstVertices ? KeptOrder::kHeaviestFirst
                                                      : KeptOrder::kGraphOrder;
}

// Improves sets by a bounded local search on the problem, each call with the
// next seed of its own stream.
class Improver {
 public:
  // The problem's set-up ends early when the run must stop; nothing is
  // improved then.
  Improver(const Graph& graph, const MemeticOptions& options, MethodRun& run)
      : problem_(makeProblemKernel(
            graph, [&run] { return run.stopRequested(); }, keptOrderFor(graph))),
        rounds_(options.localSearchRounds),
        seeds_(options.seed),
        run_(run) {
    if (problem_) {
      numbering_.emplace(graph, *problem_);
      if (keptOrderFor(graph) == KeptOrder::kHeaviestFirst) order_ = heaviestFirst(*problem_);
    }
  }

  // The improved set, unless the run must stop, when the set is returned as
  // it is (its seed is drawn all the same).
  VertexList operator()(const VertexList& set) {
    LocalSearchOptions search;
    search.rounds = rounds_;
    search.seed = seeds_.next();
    if (!problem_ || run_.stopRequested()) return set;
    search.shouldStop = [this] { return run_.stopRequested(); };
    search.sweepOrder = order_.empty() ? nullptr : &order_;
    return numbering_->toOriginal(robustLocalSearch(*problem_, {numbering_->toKept(set)}, search));
  }

 private:
  std::optional<RobustProblem> problem_;
  std::optional<KeptNumbering> numbering_;
  std::vector<std::int32_t> order_;
  std::int64_t rounds_;
  SplitMix64 seeds_;
  MethodRun& run_;
};

}  // namespace

MethodResult runMemeticSearch(const Graph& graph, Population population,
                              const MemeticOptions& options) {
  MethodRun run(options.limits);
  Improver improve(graph, options, run);
  const auto randomMember = [&graph] {
    VertexList empty;
    return repairAndComplete(graph, empty);
  };

  // 1. The first population, improved. A stop ends the set-up after the
  // first member: the run then ends with the best of those valued.
  std::vector<std::int32_t> values;
  for (VertexList& member : population) {
    if (!values.empty() && run.stopRequested()) break;
    member = improve(member);
    values.push_back(robustValue(graph, member));
  }
  population.resize(values.size());
  while (population.size() < kMinimumMembers && !run.stopRequested()) {
    population.push_back(improve(randomMember()));
    values.push_back(robustValue(graph, population.back()));
  }
  run.countEvaluations(static_cast<std::int64_t>(values.size()));
  const std::int32_t first = firstBestPosition(values);
  if (first < 0) {
    run.begin(Solution{{}, robustValue(graph, {})});
  } else {
    const auto at = static_cast<std::size_t>(first);
    run.begin(Solution{population[at], values[at]});
  }
  const auto tell = [&](MemeticPopulation::Change change, std::int64_t generation,
                        std::int32_t position) {
    if (options.onPopulation) {
      options.onPopulation({change, generation, position, &population, &values});
    }
  };
  tell(MemeticPopulation::Change::kFirst, 0, -1);
  if (run.stopRequested()) return run.finish(0);

  std::int64_t generation = 0;
  std::int64_t rebuilt = 0;
  while (generation < options.generations) {
    ++generation;
    // 2a. The rebuild around the best.
    if (options.restartAfter > 0 && generation - 1 - run.bestGeneration() >= options.restartAfter &&
        generation - 1 - rebuilt >= options.restartAfter) {
      const auto kept = static_cast<std::size_t>(firstBestPosition(values));
      for (std::size_t i = 0; i < population.size(); ++i) {
        if (i == kept) continue;
        population[i] = improve(randomMember());
        values[i] = robustValue(graph, population[i]);
        run.offer(population[i], values[i], generation);
      }
      run.countEvaluations(static_cast<std::int64_t>(population.size()) - 1);
      rebuilt = generation - 1;
      tell(MemeticPopulation::Change::kRebuilt, generation, -1);
    }

    // 2b-c. A child, improved and placed.
    const auto [a, b] = selectParentsByValue(values);
    VertexList child =
        weightedCrossover(graph, population[static_cast<std::size_t>(a)],
                          population[static_cast<std::size_t>(b)], repairAndComplete);
    if (!child.empty()) {
      child = improve(child);
      const std::int32_t value = robustValue(graph, child);
      run.countEvaluations(1);
      std::int32_t position = findReplaceableByValue(value, values, kReplacementTolerance);
      if (position < 0) {
        const std::int32_t worst = worstOfThreeByValue(values);
        if (value > values[static_cast<std::size_t>(worst)]) position = worst;
      }
      if (position >= 0) {
        run.offer(child, value, generation);
        population[static_cast<std::size_t>(position)] = std::move(child);
        values[static_cast<std::size_t>(position)] = value;
        tell(MemeticPopulation::Change::kPlaced, generation, position);
      }
    }
    if (run.endsAfter(generation)) break;
  }
  return run.finish(generation);
}

}  // namespace robust_mis
