/*
 * Renumbers the kept vertices by ascending degree and rewrites adjacency and weights in that
 * numbering, so that the search can work on whole bit rows. rankProblem settles the order and its
 * inverse first, then fills one rank at a time, storing each weight both by rank and by weighting.
 * toRanks later carries candidate sets over through the same inverse.
 */
#include "exact/ranked_problem.h"

#include <algorithm>
#include <numeric>

#include "model/bit_row.h"

namespace robust_mis {

void RankedProblem::toRanks(const std::uint64_t* kept, std::uint64_t* ranks) const {
  // The target is cleared before the source is read, so the two rows must not overlap.
  std::fill(ranks, ranks + words, 0);
  bits::forEach(kept, words,
                [&](std::int32_t v) { bits::set(ranks, rankOf[static_cast<std::size_t>(v)]); });
}

RankedProblem rankProblem(const RobustProblem& problem, const Weightings& weightings) {
  RankedProblem ranked;
  const std::int32_t n = problem.vertexCount;
  const auto size = static_cast<std::size_t>(n);
  const auto w = static_cast<std::size_t>(weightings.count);
  ranked.words = problem.words;
  ranked.weightingCount = w;
  ranked.vertexAt.resize(size);
  std::iota(ranked.vertexAt.begin(), ranked.vertexAt.end(), 0);
  // The kept vertices come heaviest first, which settles ties.
  std::stable_sort(ranked.vertexAt.begin(), ranked.vertexAt.end(),
                   [&](std::int32_t a, std::int32_t b) {
                     return problem.neighboursOf(a).size() < problem.neighboursOf(b).size();
                   });
  ranked.rankOf.resize(size);
  // The inverse must be complete before any row is filled, since a neighbour may have a later
  // rank.
  for (std::int32_t r = 0; r < n; ++r) {
    ranked.rankOf[static_cast<std::size_t>(ranked.vertexAt[static_cast<std::size_t>(r)])] = r;
  }
  ranked.adjacency.assign(size * ranked.words, 0);
  ranked.weights.resize(size * w);
  ranked.columns.resize(size * w);
  ranked.positiveWeights.resize(size * w);
  ranked.positiveColumns.resize(size * w);
  ranked.positiveRows.assign(w * ranked.words, 0);
  ranked.harmless.assign(size, 1);
  for (std::int32_t r = 0; r < n; ++r) {
    const std::int32_t v = ranked.vertexAt[static_cast<std::size_t>(r)];
    std::uint64_t* row = ranked.adjacency.data() + static_cast<std::size_t>(r) * ranked.words;
    for (const std::int32_t u : problem.neighboursOf(v)) {
      bits::set(row, ranked.rankOf[static_cast<std::size_t>(u)]);
    }
    const std::int64_t* of = weightings.of(v);
    std::copy(of, of + w, ranked.weights.data() + static_cast<std::size_t>(r) * w);
    // With 4 vertices and 3 weightings, rank 2 under weighting 1 lies at 2 * 3 + 1 = 7 in weights
    // and at 1 * 4 + 2 = 6 in columns.
    for (std::size_t j = 0; j < w; ++j) {
      const std::int64_t positive = std::max<std::int64_t>(of[j], 0);
      ranked.columns[j * size + static_cast<std::size_t>(r)] = of[j];
      ranked.positiveWeights[static_cast<std::size_t>(r) * w + j] = positive;
      ranked.positiveColumns[j * size + static_cast<std::size_t>(r)] = positive;
      if (positive > 0) bits::set(ranked.positiveRows.data() + j * ranked.words, r);
    }
    // Scenario weights decide here, not weightings: weights 5 and -1 may mix to something
    // positive, yet the vertex lowers one scenario.
    for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
      if (problem.weightsOf(v)[s] < 0) ranked.harmless[static_cast<std::size_t>(r)] = 0;
    }
  }
  return ranked;
}

}  // namespace robust_mis
