// Benchmarks of the exact solver on instances of the generator (seed 1,
// weights 1..100): whole proofs of the two quickest instances of the
// comparison in compare_cbc_results.md and of a sparse one (where conflict
// absorption is on), the tabu search of a time-limited solve on the
// 1000-vertex one, for a fixed number of iterations, and the eigenvalue
// bound's certificate at its largest size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "exact/exact_solver.h"
#include "exact/robust_problem.h"
#include "exact/robust_tabu_search.h"
#include "exact/spectral_bound.h"
#include "model/graph.h"
#include "model/random_instance.h"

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
    ->Args({180, 2500, 5})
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

// The eigenvalue bound without subgradient steps: one Lanczos run, then the
// certificate, five to nine Cholesky factorisations of a dense matrix of
// kSpectralMaxVertices rows.
void BM_SpectralCertificate(benchmark::State& state) {
  const Graph& graph = generated(kSpectralMaxVertices, 200000, 1);
  const RobustProblem problem = makeRobustProblem(graph, {});
  std::vector<double> weights;
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    weights.push_back(static_cast<double>(problem.weightsOf(v)[0]));
  }
  std::int64_t bound = 0;
  for (auto _ : state) bound = spectralWeightBound(problem, weights, 0).value_or(-1);
  state.counters["bound"] = static_cast<double>(bound);
}
BENCHMARK(BM_SpectralCertificate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace robust_mis
