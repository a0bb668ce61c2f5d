// Benchmarks of the branch and reduce's bounds on a grid with diagonals
// (every 2 x 2 block a clique of four; seed 1, weights 1..100), the graph
// where they differ most: the split clique cover, the edge relaxation and
// the clique relaxation of 200 rounds, each on the whole graph. The `bound`
// counter shows what each buys for its time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/graph.h"
#include "model/graph_families.h"
#include "model/random_instance.h"
#include "reduce/clique_lp_bound.h"
#include "reduce/edge_lp_bound.h"
#include "reduce/reducible_graph.h"
#include "reduce/split_clique_cover.h"

namespace robust_mis {
namespace {

const Graph& grid(std::int32_t side) {
  static std::map<std::int32_t, Graph> graphs;
  auto found = graphs.find(side);
  if (found == graphs.end()) {
    InstanceModel model;
    model.grid = GridShape{side, side};
    const std::string text = randomInstanceText({side * side, 0, 1, 1, 100, 1}, model);
    found = graphs.emplace(side, Graph::fromText(text, "grid")).first;
  }
  return found->second;
}

enum class Bound { kSplitCover, kEdgeRelaxation, kCliqueRelaxation };

void BM_GridBound(benchmark::State& state) {
  const ReducibleGraph graph(grid(static_cast<std::int32_t>(state.range(0))), {0});
  std::vector<std::int32_t> vertices;
  std::vector<std::int64_t> y;
  for (std::int32_t v = 0; v < graph.size(); ++v) {
    vertices.push_back(v);
    y.push_back(graph.weightsOf(v)[0]);
  }
  SplitCliqueCover cover(graph.size());
  EdgeLpBound edges;
  CliqueLpBound cliques;
  std::int64_t bound = 0;
  for (auto _ : state) {
    switch (static_cast<Bound>(state.range(1))) {
      case Bound::kSplitCover:
        bound = cover.bound(graph, vertices, y);
        break;
      case Bound::kEdgeRelaxation:
        bound = edges.twiceBound(graph, vertices, y) / 2;
        break;
      case Bound::kCliqueRelaxation:
        bound = cliques.bound(graph, vertices, y, 200);
        break;
    }
    benchmark::DoNotOptimize(bound);
  }
  state.counters["bound"] = static_cast<double>(bound);
}
BENCHMARK(BM_GridBound)
    ->ArgsProduct({{100, 316}, {0, 1, 2}})
    ->ArgNames({"side", "bound"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace robust_mis
