// Benchmarks of the exact solver on instances of the generator (seed 1,
// weights 1..100): whole proofs of the two quickest instances of the
// comparison in compare_cbc_results.md, and the tabu search of a
// time-limited solve on the 1000-vertex one, for a fixed number of
// iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "model/graph.h"
#include "model/random_instance.h"
#include "exact/exact_solver.h"
#include "exact/robust_problem.h"
#include "exact/robust_tabu_search.h"

namespace robust_mis {
namespace {

const Graph& generated(std::int32_t vertices, std::int32_t edges, std::int32_t scenarios) {
  static std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, Graph> graphs;
  const auto key = std::make_tuple(vertices, edges, scenarios);
  auto found = graphs.find(key);
  if (found == graphs.end()) {
    const std::string text = randomInstanceText({vertices, edges, scenarios, 1, 100, 1});
    found = graphs.emplace(key, Graph::fromText(text, "generated")).first;
  }
  return found->second;
}

void BM_ExactProof(benchmark::State& state) {
  const Graph& graph = generated(static_cast<std::int32_t>(state.range(0)),
                                 static_cast<std::int32_t>(state.range(1)),
                                 static_cast<std::int32_t>(state.range(2)));
  ExactResult result;
  for (auto _ : state) {
    result = solveExact(graph, ExactOptions{});
    benchmark::DoNotOptimize(result.value);
  }
  state.counters["value"] = static_cast<double>(result.value);
  state.counters["nodes"] = static_cast<double>(result.nodes);
}
BENCHMARK(BM_ExactProof)
    ->Args({300, 30000, 10})
    ->Args({300, 20000, 10})
    ->Unit(benchmark::kMillisecond);

void BM_TabuSearch(benchmark::State& state) {
  const Graph& graph = generated(1000, 100000, 10);
  const RobustProblem problem = makeRobustProblem(graph, {});
  TabuSearchOptions options;
  options.iterations = state.range(0);
  std::int64_t value = 0;
  for (auto _ : state) {
    const auto set = robustTabuSearch(problem, {}, options);
    value = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
      std::int64_t sum = problem.fixedSums[static_cast<std::size_t>(s)];
      for (const std::int32_t v : set) sum += problem.weightsOf(v)[s];
      value = std::min(value, sum);
    }
  }
  state.counters["value"] = static_cast<double>(value);
  state.counters["iterations_per_s"] = benchmark::Counter(
      static_cast<double>(options.iterations), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TabuSearch)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace robust_mis
