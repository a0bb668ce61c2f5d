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
  std::fill(totals, totals + w, 0);
  bits::forEach(row, ranked_.words, [&](std::int32_t r) {
    const std::int64_t* of = ranked_.positiveWeightsOf(r);
    for (std::size_t j = 0; j < w; ++j) totals[j] += of[j];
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
  const std::int64_t* positive = ranked_.positiveColumn(j);
  const std::uint64_t* weighty = ranked_.positiveRow(j);
  std::int64_t* residual = residual_.data();
  const std::uint64_t* adjacency = ranked_.adjacency.data();
  // Words from `end` on hold nothing to cover, then or later.
  std::size_t end = 0;
  for (std::size_t i = 0; i < words; ++i) {
    bits::forEachInWord(i, row[i], [&](std::int32_t r) { residual[r] = positive[r]; });
    // With a negative budget nothing at all can be covered.
    alive[i] = budget < 0 ? row[i] : row[i] & weighty[i];
    if (alive[i] != 0) end = i + 1;
  }
  std::int64_t used = 0;
  std::size_t first = 0;
  cliques_ = 0;
  memberStart_[0] = 0;
  while (budget >= 0 && used < budget) {
    while (first < end && alive[first] == 0) ++first;
    if (first == end) break;
    while (alive[end - 1] == 0) --end;
    // Kept cliques are written in place: a clique has at most n members.
    const std::size_t start = memberStart_[cliques_];
    if (keepCliques && memberList_.size() < start + ranked_.size()) {
      memberList_.resize(2 * (start + ranked_.size()));
    }
    std::int32_t* members = keepCliques ? memberList_.data() + start : members_.data();
    std::size_t size = 0;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    // The candidates to cover that are adjacent to every member so far, from
    // word `at` on (a row holds no vertex itself, so a member leaves them).
    const std::uint64_t* open = alive;
    for (std::size_t at = first; at < end;) {
      const std::int32_t r = bits::lowestVertex(at, open[at]);
      const std::uint64_t* adjacent = adjacency + static_cast<std::size_t>(r) * words;
      std::size_t next = end;
      for (std::size_t i = end; i-- > at;) {
        clique[i] = open[i] & adjacent[i];
        if (clique[i] != 0) next = i;
      }
      open = clique;
      at = next;
      members[size++] = r;
      capacity = std::min(capacity, residual[r]);
    }
    capacity = std::min(capacity, budget - used);
    used += capacity;
    if (keepCliques) {
      capacity_[cliques_++] = capacity;
      memberStart_[cliques_] = start + size;
    }
    for (std::size_t m = 0; m < size; ++m) {
      const std::int32_t r = members[m];
      std::int64_t& left = residual[r];
      left -= capacity;
      // Without a branch: which member empties is hard to predict.
      alive[bits::wordOf(r)] &= ~(static_cast<std::uint64_t>(left == 0) << (r & 63));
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
