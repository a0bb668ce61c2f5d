#include "exact/clique_cover.h"

#include <algorithm>
#include <limits>

#include "exact/floor_div.h"
#include "model/bit_row.h"

namespace robust_mis {

namespace {

// Share of the candidates' positive weights that a cover is expected to cost,
// for choosing the weighting.
constexpr double kCoverShare = 0.3;

}  // namespace

CliqueCover::CliqueCover(const RankedProblem& ranked, const Weightings& weightings)
    : ranked_(ranked),
      weightings_(weightings),
      uncovered_(ranked.words),
      clique_(ranked.words),
      residual_(ranked.size()),
      members_(ranked.size()),
      totals_(ranked.weightingCount),
      // Each clique of a cover empties the residual of at least one member,
      // and the last may be cut short by the budget: at most n + 1 cliques.
      capacity_(ranked.size() + 1),
      memberStart_(ranked.size() + 2) {}

std::size_t CliqueCover::cheapestWeighting(const std::uint64_t* row, const std::int64_t* sums) {
  const std::size_t w = ranked_.weightingCount;
  std::int64_t* totals = totals_.data();
  const std::int64_t* weights = ranked_.weights.data();
  std::fill(totals, totals + w, 0);
  bits::forEach(row, ranked_.words, [&](std::int32_t r) {
    const std::int64_t* of = weights + static_cast<std::size_t>(r) * w;
    for (std::size_t j = 0; j < w; ++j) totals[j] += std::max<std::int64_t>(of[j], 0);
  });
  std::size_t chosen = 0;
  double lowest = 0;
  for (std::size_t j = 0; j < w; ++j) {
    const double estimate =
        (static_cast<double>(sums[j]) + kCoverShare * static_cast<double>(totals_[j])) /
        static_cast<double>(weightings_.divisor[j]);
    if (j == 0 || estimate < lowest) {
      lowest = estimate;
      chosen = j;
    }
  }
  return chosen;
}

std::int64_t CliqueCover::cover(const std::uint64_t* row, std::size_t j, std::int64_t budget,
                                bool keepCliques) {
  const std::size_t words = ranked_.words;
  std::uint64_t* alive = uncovered_.data();
  std::uint64_t* clique = clique_.data();
  const std::int64_t* column = ranked_.column(j);
  std::int64_t* residual = residual_.data();
  const std::uint64_t* adjacency = ranked_.adjacency.data();
  for (std::size_t i = 0; i < words; ++i) {
    std::uint64_t word = 0;
    bits::forEachInWord(i, row[i], [&](std::int32_t r) {
      const std::int64_t weight = column[r];
      residual[r] = std::max<std::int64_t>(weight, 0);
      // With a negative budget nothing at all can be covered.
      if (weight > 0 || budget < 0) word |= bits::bitOf(r);
    });
    alive[i] = word;
  }
  std::int64_t used = 0;
  std::size_t first = 0;
  cliques_ = 0;
  memberStart_[0] = 0;
  while (budget >= 0 && used < budget) {
    while (first < words && alive[first] == 0) ++first;
    if (first == words) break;
    std::size_t size = 0;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    // The candidates to cover that are adjacent to every member so far, from
    // word `at` on (a row holds no vertex itself, so a member leaves them).
    const std::uint64_t* open = alive;
    for (std::size_t at = first; at < words;) {
      const std::int32_t r = bits::lowestVertex(at, open[at]);
      const std::uint64_t* adjacent = adjacency + static_cast<std::size_t>(r) * words;
      std::size_t next = words;
      for (std::size_t i = words; i-- > at;) {
        clique[i] = open[i] & adjacent[i];
        if (clique[i] != 0) next = i;
      }
      open = clique;
      at = next;
      members_[size++] = r;
      capacity = std::min(capacity, residual[r]);
    }
    capacity = std::min(capacity, budget - used);
    used += capacity;
    if (keepCliques) {
      const std::size_t start = memberStart_[cliques_];
      if (memberList_.size() < start + size) memberList_.resize(2 * (start + size));
      std::copy_n(members_.begin(), size, memberList_.begin() + static_cast<std::ptrdiff_t>(start));
      capacity_[cliques_++] = capacity;
      memberStart_[cliques_] = start + size;
    }
    for (std::size_t m = 0; m < size; ++m) {
      const std::int32_t r = members_[m];
      std::int64_t& left = residual[r];
      left -= capacity;
      if (left == 0) bits::clear(alive, r);
    }
  }
  return used;
}

std::int64_t CliqueCover::fullBound(const std::uint64_t* row, const std::int64_t* sums) {
  std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  for (std::size_t j = 0; j < ranked_.weightingCount; ++j) {
    const std::int64_t used = cover(row, j, std::numeric_limits<std::int64_t>::max(), false);
    bound = std::min(bound, floorDiv(sums[j] + used, weightings_.divisor[j]));
  }
  return bound;
}

}  // namespace robust_mis
