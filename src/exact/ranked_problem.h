#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/robust_problem.h"
#include "exact/weightings.h"

namespace robust_mis {

// The kept vertices in the branch and bound's own numbering (ranks), with
// what its nodes read: bit rows of neighbours and the weights under every
// weighting, in rank order.
//
// Ranks: fewest neighbours first, then in the problem's order (heaviest over
// all scenarios first). The cliques of a cover grow from the first ranks, so
// vertices with many neighbours tend to be left for branching, and branching
// on them leaves few candidates.
struct RankedProblem {
  std::size_t words = 0;
  std::size_t weightingCount = 0;
  std::vector<std::int32_t> vertexAt;  // the kept vertex of each rank
  std::vector<std::int32_t> rankOf;    // the rank of each kept vertex
  // Row r: the ranks of r's neighbours (never r itself), `words` words.
  std::vector<std::uint64_t> adjacency;
  // By rank, then weighting: weights[r * weightingCount + j].
  std::vector<std::int64_t> weights;
  // By weighting, then rank: columns[j * size() + r].
  std::vector<std::int64_t> columns;
  // The weights with negatives as 0, which is all that a cover pays for, so
  // that the bound's inner loops take no maximum: by rank, then weighting
  // (positiveWeights, laid out as weights) and by weighting, then rank
  // (positiveColumns, laid out as columns).
  std::vector<std::int64_t> positiveWeights;
  std::vector<std::int64_t> positiveColumns;
  // Row j: the ranks of positive weight under weighting j, `words` words.
  std::vector<std::uint64_t> positiveRows;
  // No negative weight in any scenario.
  std::vector<char> harmless;

  std::size_t size() const { return vertexAt.size(); }
  const std::uint64_t* row(std::int32_t rank) const {
    return adjacency.data() + static_cast<std::size_t>(rank) * words;
  }
  const std::int64_t* weightsOf(std::int32_t rank) const {
    return weights.data() + static_cast<std::size_t>(rank) * weightingCount;
  }
  const std::int64_t* column(std::size_t j) const { return columns.data() + j * size(); }
  const std::int64_t* positiveWeightsOf(std::int32_t rank) const {
    return positiveWeights.data() + static_cast<std::size_t>(rank) * weightingCount;
  }
  const std::int64_t* positiveColumn(std::size_t j) const {
    return positiveColumns.data() + j * size();
  }
  const std::uint64_t* positiveRow(std::size_t j) const { return positiveRows.data() + j * words; }
  // A bit row of kept vertices as a bit row of their ranks, `words` words
  // each.
  void toRanks(const std::uint64_t* kept, std::uint64_t* ranks) const;
};

RankedProblem rankProblem(const RobustProblem& problem, const Weightings& weightings);

}  // namespace robust_mis
