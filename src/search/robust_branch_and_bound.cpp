#include "search/robust_branch_and_bound.h"

#include <algorithm>
#include <bit>

namespace robust_mis {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  std::int64_t q = a / d;
  if (a % d != 0 && a < 0) --q;
  return q;
}

std::uint64_t bitOf(std::int32_t v) { return std::uint64_t{1} << (v & 63); }

}  // namespace

RobustBranchAndBound::RobustBranchAndBound(const RobustProblem& problem,
                                           const Weightings& weightings, StopWatch& watch)
    : problem_(problem),
      weightings_(weightings),
      watch_(watch),
      words_(problem.words),
      w_(static_cast<std::size_t>(weightings.count)),
      k_(static_cast<std::size_t>(problem.scenarioCount)),
      // The kept vertices are numbered by the plain sum of the scenarios,
      // heaviest first: the order the cover wants under that weighting.
      rootWeighting_(static_cast<std::int32_t>(w_ > k_ ? k_ : 0)),
      capacity_(static_cast<std::size_t>(problem.vertexCount)),
      common_(static_cast<std::size_t>(problem.vertexCount) * problem.words),
      joined_(static_cast<std::size_t>(problem.vertexCount)) {}

void RobustBranchAndBound::ensureDepth(std::size_t depth) {
  if (frames_.size() >= depth) return;
  const std::size_t grown = std::max(depth, frames_.size() * 2);
  frames_.resize(grown);
  path_.resize(grown);
  candidates_.resize(grown * words_);
  sums_.resize(grown * w_);
}

void RobustBranchAndBound::record(std::size_t depth) {
  const std::int64_t* sums = sumRow(depth);
  std::int64_t value = sums[0];
  for (std::size_t s = 1; s < k_; ++s) value = std::min(value, sums[s]);
  if (value > best_) {
    best_ = value;
    found_ = true;
    bestSet_.assign(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(depth));
  }
}

RobustBranchAndBound::Outcome RobustBranchAndBound::search(const std::uint64_t* candidates,
                                                           const std::int64_t* baseSums,
                                                           std::int64_t floor, bool stopAtFirst) {
  best_ = floor;
  found_ = false;
  bestSet_.clear();
  ensureDepth(1);
  std::copy(candidates, candidates + words_, candidateRow(0));
  std::copy(baseSums, baseSums + w_, sumRow(0));
  record(0);
  if (stopAtFirst && found_) return {};
  frames_[0].offset = 0;
  frames_[0].weighting = rootWeighting_;
  cover(0);
  if (watch_.fired(nodes_)) return interrupted(0);

  std::size_t depth = 0;
  for (;;) {
    Frame& frame = frames_[depth];
    if (frame.pos == 0 || prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1] <= best_) {
      if (depth == 0) return {};
      --depth;
      continue;
    }
    const std::int32_t v = order_[frame.offset + static_cast<std::size_t>(--frame.pos)];
    path_[depth] = v;
    ensureDepth(depth + 2);
    std::uint64_t* row = candidateRow(depth);
    row[v >> 6] &= ~bitOf(v);
    std::uint64_t* childRow = candidateRow(depth + 1);
    const std::uint64_t* adjacent = problem_.adjacencyRow(v);
    bool any = false;
    for (std::size_t i = 0; i < words_; ++i) {
      childRow[i] = row[i] & ~adjacent[i];
      any = any || childRow[i] != 0;
    }
    const std::int64_t* sums = sumRow(depth);
    std::int64_t* childSums = sumRow(depth + 1);
    const std::int64_t* add = weightings_.of(v);
    for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
    ++nodes_;
    record(depth + 1);
    if (stopAtFirst && found_) return {};
    if ((nodes_ & 1023) == 0 && watch_.fired(nodes_)) return interrupted(depth);
    if (!any) continue;
    ++depth;
    frames_[depth].offset =
        frames_[depth - 1].offset + static_cast<std::size_t>(frames_[depth - 1].count);
    frames_[depth].weighting = frames_[depth - 1].weighting;
    cover(depth);
  }
}

std::int64_t RobustBranchAndBound::place(std::int32_t v, std::int64_t weight,
                                         std::int64_t allowed) {
  const std::size_t word = static_cast<std::size_t>(v) >> 6;
  const std::uint64_t bit = bitOf(v);
  std::size_t joins = 0;
  std::int64_t left = weight;
  for (std::size_t c = 0; c < cliques_ && left > 0; ++c) {
    if (common_[c * words_ + word] & bit) {
      joined_[joins++] = c;
      left -= capacity_[c];
    }
  }
  const std::int64_t added = std::max<std::int64_t>(left, 0);
  if (added > allowed) return -1;
  // Later candidates come later in the numbering, so only the words from v's
  // on matter in the common neighbourhoods.
  const std::uint64_t* adjacent = problem_.adjacencyRow(v);
  for (std::size_t i = 0; i < joins; ++i) {
    std::uint64_t* common = common_.data() + joined_[i] * words_;
    for (std::size_t x = word; x < words_; ++x) common[x] &= adjacent[x];
  }
  if (added > 0) {
    capacity_[cliques_] = added;
    std::copy(adjacent + word, adjacent + words_, common_.data() + cliques_ * words_ + word);
    ++cliques_;
  }
  return added;
}

void RobustBranchAndBound::cover(std::size_t depth) {
  Frame& frame = frames_[depth];
  const auto j = static_cast<std::size_t>(frame.weighting);
  const std::uint64_t* row = candidateRow(depth);
  const std::int64_t sum = sumRow(depth)[j];
  const std::int64_t divisor = weightings_.divisor[j];
  std::size_t count = 0;
  for (std::size_t i = 0; i < words_; ++i) count += static_cast<std::size_t>(std::popcount(row[i]));
  if (order_.size() < frame.offset + count) {
    order_.resize(std::max(frame.offset + count, order_.size() * 2));
    prefix_.resize(order_.size());
  }

  // 1. Cover within the budget; what does not fit is listed for branching.
  cliques_ = 0;
  const std::int64_t budget = divisor * best_ + divisor - 1 - sum;
  std::int64_t used = 0;
  std::size_t listed = frame.offset;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const auto v = static_cast<std::int32_t>(i * 64) + std::countr_zero(x);
      const std::int64_t weight = weightings_.of(v)[j];
      // Weight 0 or less costs nothing, but with a negative budget nothing
      // at all can be covered.
      if (weight <= 0 && budget >= 0) continue;
      const std::int64_t added = place(v, std::max<std::int64_t>(weight, 0), budget - used);
      if (added < 0) {
        order_[listed++] = v;
      } else {
        used += added;
      }
    }
  }

  // 2. The listed vertices on top of the cover, for the prefix bounds.
  for (std::size_t p = frame.offset; p < listed; ++p) {
    const std::int32_t v = order_[p];
    used += place(v, std::max<std::int64_t>(weightings_.of(v)[j], 0),
                  std::numeric_limits<std::int64_t>::max());
    prefix_[p] = floorDiv(sum + used, divisor);
  }
  frame.count = static_cast<std::int32_t>(listed - frame.offset);
  frame.pos = frame.count;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::interrupted(std::size_t depth) const {
  Outcome outcome{false, best_};
  for (std::size_t d = 0; d <= depth; ++d) {
    const Frame& frame = frames_[d];
    if (frame.pos > 0) {
      outcome.bound =
          std::max(outcome.bound, prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1]);
    }
  }
  return outcome;
}

}  // namespace robust_mis
