#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "model/graph.h"

namespace robust_mis {

// The instance as the exact solver and its local search see it: the graph
// restricted to the vertices that can help, renumbered, with 64-bit weights
// for a chosen subset of the scenarios.
//
// Reductions, both safe for the max-min objective:
//   - a vertex whose weight is 0 or less in every chosen scenario is dropped:
//     leaving it out of any set lowers no scenario's sum;
//   - a vertex without neighbours whose weights are all 0 or more (and not all
//     0) is fixed: adding it to any set raises no sum's rival and lowers none.
// A record that joins a vertex to itself is ignored, as everywhere in the
// system: the independence of a set concerns pairs of distinct vertices.
//
// The remaining vertices are numbered 0..vertexCount-1 by total weight over
// the chosen scenarios, heaviest first (ties: lower original number first),
// unless the builder is asked for the graph's order (KeptOrder).
struct RobustProblem {
  std::int32_t vertexCount = 0;
  std::int32_t scenarioCount = 0;
  // The neighbours of v among the kept vertices (never v itself), ascending:
  // neighbourTargets[neighbourOffsets[v] .. neighbourOffsets[v + 1]).
  std::vector<std::int64_t> neighbourOffsets{0};
  std::vector<std::int32_t> neighbourTargets;
  // The same as bit rows, one per kept vertex of `words` 64-bit words, when
  // they were asked for (BitRows::kBuild); otherwise `adjacency` is empty.
  // They take vertexCount^2 / 8 bytes: only the dense exact path asks.
  std::size_t words = 0;
  std::vector<std::uint64_t> adjacency;

  bool hasBitRows() const { return vertexCount == 0 || !adjacency.empty(); }
  std::span<const std::int32_t> neighboursOf(std::int32_t v) const {
    const auto index = static_cast<std::size_t>(v);
    return {neighbourTargets.data() + neighbourOffsets[index],
            static_cast<std::size_t>(neighbourOffsets[index + 1] - neighbourOffsets[index])};
  }
  std::int32_t degreeOf(std::int32_t v) const {
    const auto index = static_cast<std::size_t>(v);
    return static_cast<std::int32_t>(neighbourOffsets[index + 1] - neighbourOffsets[index]);
  }
  // weights[v * scenarioCount + s]: weight of kept vertex v in chosen scenario s.
  std::vector<std::int64_t> weights;
  // The original number of each kept vertex.
  std::vector<std::int32_t> originalVertex;
  // Original numbers of the fixed vertices, ascending, and their sums per
  // chosen scenario.
  std::vector<std::int32_t> fixedVertices;
  std::vector<std::int64_t> fixedSums;

  const std::uint64_t* adjacencyRow(std::int32_t v) const {
    return adjacency.data() + static_cast<std::size_t>(v) * words;
  }
  const std::int64_t* weightsOf(std::int32_t v) const {
    return weights.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(scenarioCount);
  }
};

// The scenarios a problem is built for: `scenarios` itself (each in
// 0..graph.scenarioCount-1, in the order given), or all of them in order when
// it is empty. Throws std::invalid_argument for a scenario number out of range
// or repeated.
std::vector<std::int32_t> chosenScenarios(const Graph& graph,
                                          const std::vector<std::int32_t>& scenarios);

// Whether a problem carries bit rows beside its neighbour arrays.
enum class BitRows : bool { kNone, kBuild };
// How the kept vertices are numbered: heaviest total first (ties: lower
// original number first), or in the graph's order, which keeps the graph's
// locality for searches that walk neighbourhoods of large graphs.
enum class KeptOrder : bool { kHeaviestFirst, kGraphOrder };

// Builds the problem for the scenarios of chosenScenarios(graph, scenarios),
// throwing as it does, from the graph's adjacency arrays (graph.neighbours;
// the bit matrix is not read). Costs a pass over the weights of the chosen
// scenarios and O(m log d) for the neighbour rows, plus, with bit rows, their
// vertexCount^2 / 8 bytes.
RobustProblem makeRobustProblem(const Graph& graph, const std::vector<std::int32_t>& scenarios,
                                BitRows rows = BitRows::kBuild,
                                KeptOrder order = KeptOrder::kHeaviestFirst);

// The same problem, built while `shouldStop` says no: it is asked before every
// 64th vertex of each of its three passes (the weights, the reductions, the
// adjacency rows), and once it says yes the building ends and the result is
// empty. The scenarios are checked first, as above.
std::optional<RobustProblem> makeRobustProblem(const Graph& graph,
                                               const std::vector<std::int32_t>& scenarios,
                                               const std::function<bool()>& shouldStop,
                                               BitRows rows = BitRows::kBuild,
                                               KeptOrder order = KeptOrder::kHeaviestFirst);

// The original vertex numbers of a set of kept vertices together with the
// fixed vertices, ascending.
VertexList originalSet(const RobustProblem& problem, const std::vector<std::int32_t>& kept);

}  // namespace robust_mis
