/*
 * One pass over the vertices builds each clique and at once adds its largest weights to k + 1
 * running totals, so no clique is kept. The totals start from the fixed sums, and the result is
 * the smallest bound they give.
 */
#include "exact/clique_partition_bound.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "exact/floor_div.h"
#include "model/bit_row.h"

namespace robust_mis {

std::optional<std::int64_t> cliquePartitionBound(const RobustProblem& problem,
                                                 const std::function<bool()>& shouldStop) {
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  // Without this return, the minimum below would read an empty range and the average would divide
  // by zero.
  if (k == 0) return 0;
  const std::int32_t n = problem.vertexCount;
  // Per scenario, then the sum over the scenarios at position k.
  std::vector<std::int64_t> totals(problem.fixedSums);
  totals.push_back(0);
  for (const std::int64_t sum : problem.fixedSums) totals[k] += sum;

  std::vector<char> placed(static_cast<std::size_t>(n), 0);
  std::vector<std::int32_t> members;
  std::vector<std::int64_t> largest(k + 1);
  for (std::int32_t v = 0; v < n; ++v) {
    if ((v & 63) == 0 && shouldStop()) return std::nullopt;
    if (placed[static_cast<std::size_t>(v)] != 0) continue;
    placed[static_cast<std::size_t>(v)] = 1;
    members.assign(1, v);
    for (const std::int32_t u : problem.neighboursOf(v)) {
      // A neighbour that fails the test below stays unplaced and joins or opens a later clique, so
      // every vertex ends in exactly one.
      if (placed[static_cast<std::size_t>(u)] != 0) continue;
      const std::uint64_t* row = problem.adjacencyRow(u);
      const bool joined = std::all_of(members.begin(), members.end(),
                                      [row](std::int32_t m) { return bits::test(row, m); });
      if (!joined) continue;
      placed[static_cast<std::size_t>(u)] = 1;
      members.push_back(u);
    }
    // Starting from 0 lets a clique of only negative weights add nothing, since a set may skip it.
    std::fill(largest.begin(), largest.end(), 0);
    for (const std::int32_t m : members) {
      const std::int64_t* weights = problem.weightsOf(m);
      std::int64_t sum = 0;
      for (std::size_t s = 0; s < k; ++s) {
        largest[s] = std::max(largest[s], weights[s]);
        sum += weights[s];
      }
      // The largest member sum, not the sum of the maxima: members (5, 1) and (2, 6) give 8, not 5
      // + 6 = 11.
      largest[k] = std::max(largest[k], sum);
    }
    for (std::size_t s = 0; s <= k; ++s) totals[s] += largest[s];
  }
  const std::int64_t weakest =
      *std::min_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(k));
  return std::min(weakest, floorDiv(totals[k], static_cast<std::int64_t>(k)));
}

}  // namespace robust_mis
