#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/graph_families.h"
#include "model/split_mix64.h"

namespace robust_mis {

// How the weights of a random instance are drawn (see randomWeights).
enum class WeightModel { kUniform, kDeviation, kClusters, kCorrelated };

// The side of the grid on which the points of a random geometric graph lie:
// coordinates are whole numbers 0..kGeometricGrid - 1, the unit square's side
// being kGeometricGrid, so that distances are compared exactly.
inline constexpr std::int64_t kGeometricGrid = std::int64_t{1} << 20;

// The shape of a random instance.
struct InstanceShape {
  std::int32_t vertexCount = 0;
  std::int32_t edgeCount = 0;
  std::int32_t scenarioCount = 1;
  std::int32_t minWeight = 1;
  std::int32_t maxWeight = 100;
  std::uint64_t seed = 1;
};

// How the graph and the weights of a random instance are drawn; the default
// is the uniform instance: edgeCount uniform edges, uniform weights. At most
// one of geometricRadius, grid and road is given.
struct InstanceModel {
  // A random geometric graph, points joined within this distance in grid
  // units, in place of edgeCount uniform edges.
  std::optional<std::int64_t> geometricRadius;
  // A grid (its rows x columns being the vertex count), in place of uniform
  // edges; it takes no draws.
  std::optional<GridShape> grid;
  // The planar road-like graph of edgeCount edges (RoadGraph), in place of
  // uniform edges.
  bool road = false;
  WeightModel weightModel = WeightModel::kUniform;
  // kDeviation and kCorrelated: the largest deviation from the nominal
  // weight, in percent of it, 0..100.
  std::int32_t deviationPercent = 10;
  // kClusters: the high range, and the share of weights drawn from it, in
  // percent, 0..100 (the others come from minWeight..maxWeight).
  std::int32_t highMinWeight = 0;
  std::int32_t highMaxWeight = 0;
  std::int32_t highSharePercent = 50;
};

// Throws std::invalid_argument with a sentence naming the value when the shape
// cannot be made into an instance: a vertex count outside
// 0..kMaxGeneratedVertexCount (what 32-bit vertex numbers allow; the
// program itself loads up to kMaxVertexCount today), an edge count outside
// 0..n(n-1)/2 (for uniform edges) or outside RoadGraph::edgeRange (road), a
// grid whose rows x columns is not the vertex count, a geometric radius below
// 0, more than one graph family, a scenario count outside
// 1..kMaxScenarioCount, an empty weight range, a deviation or share outside
// 0..100, or weights whose absolute values, each the smallest the model can
// draw, already sum beyond 2^31 - 1 (the instance reader's limit, so that
// every sum of weights fits in 32 bits; the message says by how much).
void checkInstanceShape(const InstanceShape& shape, const InstanceModel& model = {});

// Draws the edges {u, v}, u < v, in ascending order of (u, v), from `random`:
//  - uniform (no geometricRadius): exactly edgeCount distinct edges by
//    Floyd's sampling of pair indices out of N = n(n-1)/2: for j = N - m ..
//    N - 1, t = below(j + 1); take t, or j when t is taken already. Pair index
//    p stands for the pair (u, v), u < v, at position p of the row-major list
//    (0,1), (0,2), .., (0,n-1), (1,2), ..;
//  - geometric: for each vertex in turn its point (x, y) = (below(G),
//    below(G)), G = kGeometricGrid; u and v are joined when
//    (xu - xv)^2 + (yu - yv)^2 <= radius^2 (GeometricGraph). Throws
//    std::invalid_argument when the graph has more than kMaxEdgeCount edges;
//  - grid: forEachGridRow, no draws; road: RoadGraph.
std::vector<std::pair<std::int32_t, std::int32_t>> randomEdges(const InstanceShape& shape,
                                                               const InstanceModel& model,
                                                               SplitMix64& random);

// Draws shape.scenarioCount rows (the shape's weight range, the model's
// other parameters) of `vertexCount` weights from `random`,
// scenario 0 first and vertex 0 first within a scenario; U(a, b) stands for
// a + below(b - a + 1), and [A, B] for [minWeight, maxWeight]:
//  - kUniform: each weight U(A, B);
//  - kDeviation: first a nominal weight c(v) = U(A, B) for every vertex; then
//    each weight c(v) + trunc(c(v) * d / 100), d = U(-P, P), P the deviation;
//  - kCorrelated: nominal weights as for kDeviation; then per scenario a
//    common factor f = U(-P, P), and each weight c(v) + trunc(c(v) * (f + e)
//    / 200), e = U(-P, P): within P percent of c(v), half of it shared;
//  - kClusters: each weight from the high range, U(highMin, highMax), when
//    below(100) < the high share, else U(A, B).
// Throws std::invalid_argument when the absolute values drawn sum beyond
// 2^31 - 1, the loader's limit, saying by how much.
std::vector<std::vector<std::int32_t>> randomWeights(const InstanceShape& shape,
                                                     const InstanceModel& model,
                                                     std::int32_t vertexCount, SplitMix64& random);

// The text of an instance in the instance file format: "n m k\n", then m
// lines "e u v\n", then k lines of n weights separated by single blanks;
// writeInstance hands it to `out` a megabyte at a time.
void writeInstance(std::ostream& out, std::int32_t vertexCount,
                   const std::vector<std::pair<std::int32_t, std::int32_t>>& edges,
                   const std::vector<std::vector<std::int32_t>>& scenarioWeights);
std::string instanceText(std::int32_t vertexCount,
                         const std::vector<std::pair<std::int32_t, std::int32_t>>& edges,
                         const std::vector<std::vector<std::int32_t>>& scenarioWeights);

// The text of a random instance: the shape checked, then from one SplitMix64
// seeded with `seed` the edges (randomEdges), then the weights
// (randomWeights). The same shape gives the same bytes on every machine.
std::string randomInstanceText(const InstanceShape& shape, const InstanceModel& model = {});

// A random instance ready to be written, streaming: the text of
// randomInstanceText (or, given the edges, of instanceText with the weights
// of randomWeights) without the whole text or the weight rows in memory; the
// grid is made as it is written, the geometric and road families keep compact
// rows (GeometricGraph, RoadGraph), uniform edges their list. Every check, and the
// draw of the graph and of the weights (the weights drawn once to check their
// sum, and again as they are written), is done by the constructor, so that
// write() cannot fail but for the stream.
class RandomInstance {
 public:
  // Throws std::invalid_argument as checkInstanceShape, randomEdges and
  // randomWeights do; a geometric graph beyond kMaxEdgeCount edges is
  // refused.
  RandomInstance(const InstanceShape& shape, const InstanceModel& model);
  // The given edges (u < v, ascending) with random weights; shape.edgeCount
  // is not used.
  RandomInstance(const InstanceShape& shape, const InstanceModel& model,
                 std::vector<std::pair<std::int32_t, std::int32_t>> edges);

  std::int64_t edgeCount() const { return edgeCount_; }

  // Writes the instance text to `out` in blocks of about a megabyte.
  void write(std::ostream& out) const;

 private:
  using EdgeList = std::vector<std::pair<std::int32_t, std::int32_t>>;
  InstanceShape shape_;
  InstanceModel model_;
  std::variant<EdgeList, GridShape, GeometricGraph, RoadGraph> graph_;
  std::int64_t edgeCount_ = 0;
  SplitMix64 weightDraws_;  // the generator as the weights begin
};

}  // namespace robust_mis
