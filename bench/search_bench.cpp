// Benchmarks of the search on the bundled default instance (300 vertices,
// 30000 edges, 10 scenarios): the whole default run, the same run with the
// time of each stage of a generation, and the operators one at a time.
#include <benchmark/benchmark.h>

#include <string>

#include "construct/repair.h"
#include "model/graph.h"
#include "model/random_draw.h"
#include "operators/complement_rebuild.h"
#include "operators/weighted_crossover.h"
#include "population/seed_population.h"
#include "search/search_loop.h"
#include "search/selection.h"

namespace robust_mis {
namespace {

// The directory comes from a macro that the build must define as a string literal, otherwise this
// line does not compile.
const std::string kInstance = std::string(ROBUST_MIS_DATA_DIR) + "/v300e30000s10_1.txt";

const Graph& defaultGraph() {
  // Loaded once, on the first call, and shared by the benchmarks here. Each calls this before its
  // timing loop, so reading the file is not counted.
  static const Graph graph(kInstance);
  return graph;
}

void BM_FullDefaultRun(benchmark::State& state) {
  const Graph& graph = defaultGraph();
  std::int32_t value = 0;
  for (auto _ : state) {
    // Reseeding inside the loop makes each iteration repeat the same draws, so the timings are of
    // one and the same run and the last value stands for them all.
    seedRandomDraw(static_cast<std::uint32_t>(state.range(0)));
    value = runSearch(graph).value;
    benchmark::DoNotOptimize(value);
  }
  state.counters["value"] = value;
}
// The argument is the seed, read back through range(0).
BENCHMARK(BM_FullDefaultRun)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same run, with the seconds spent in each stage of the generations.
void BM_FullDefaultRunByStage(benchmark::State& state) {
  const Graph& graph = defaultGraph();
  SearchProfile total;
  for (auto _ : state) {
    seedRandomDraw(1);
    // A fresh profile per run keeps the sums below from counting an earlier run's seconds twice.
    SearchProfile profile;
    SearchOptions options;
    options.profile = &profile;
    benchmark::DoNotOptimize(runSearch(graph, options).value);
    total.selectionSeconds += profile.selectionSeconds;
    total.crossoverSeconds += profile.crossoverSeconds;
    total.repairSeconds += profile.repairSeconds;
    total.replacementSeconds += profile.replacementSeconds;
    total.mutationSeconds += profile.mutationSeconds;
  }
  const auto perRun = [&](double seconds) {
    // Called after the loop, when iterations() is the number of finished runs: 6 s summed over 4
    // runs is shown as 1.5.
    return benchmark::Counter(seconds / static_cast<double>(state.iterations()));
  };
  state.counters["selection_s"] = perRun(total.selectionSeconds);
  state.counters["crossover_s"] = perRun(total.crossoverSeconds);
  state.counters["repair_s"] = perRun(total.repairSeconds);
  state.counters["replacement_s"] = perRun(total.replacementSeconds);
  state.counters["mutation_s"] = perRun(total.mutationSeconds);
}
BENCHMARK(BM_FullDefaultRunByStage)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Repair(benchmark::State& state) {
  const Graph& graph = defaultGraph();
  const Population seeds = seedsByWeight(graph);
  // Seeded after the lists are built and only once, so the loop starts from a fixed state but its
  // draws go on from one iteration to the next.
  seedRandomDraw(3);
  for (auto _ : state) {
    // A new copy each time, so that every iteration starts from the same list; the copy is part of
    // the measured time.
    VertexList list = seeds[0];
    benchmark::DoNotOptimize(repairAndComplete(graph, list));
  }
}
BENCHMARK(BM_Repair);

void BM_Crossover(benchmark::State& state) {
  const Graph& graph = defaultGraph();
  // The hook is built outside the loop, so its construction is not timed.
  const RepairHook repair = repairAndComplete;
  const Population seeds = seedsByWeight(graph);
  seedRandomDraw(3);
  for (auto _ : state)
    benchmark::DoNotOptimize(weightedCrossover(graph, seeds[0], seeds[1], repair));
}
BENCHMARK(BM_Crossover);

void BM_ComplementRebuild(benchmark::State& state) {
  const Graph& graph = defaultGraph();
  const RepairHook repair = repairAndComplete;
  const Population seeds = seedsByWeight(graph);
  seedRandomDraw(3);
  // The same starting list is used each time, so iterations differ only through the random draws.
  for (auto _ : state) benchmark::DoNotOptimize(complementRebuild(graph, seeds[0], repair));
}
BENCHMARK(BM_ComplementRebuild);

}  // namespace
}  // namespace robust_mis
