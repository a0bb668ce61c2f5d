#include "search/robust_branch_and_bound.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <numeric>

namespace robust_mis {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  std::int64_t q = a / d;
  if (a % d != 0 && a < 0) --q;
  return q;
}

std::uint64_t bitOf(std::int32_t v) { return std::uint64_t{1} << (v & 63); }

std::int32_t bitIndex(std::size_t word, std::uint64_t bits) {
  return static_cast<std::int32_t>(word * 64) + std::countr_zero(bits);
}

}  // namespace

RobustBranchAndBound::RobustBranchAndBound(const RobustProblem& problem,
                                           const Weightings& weightings, StopWatch& watch)
    : problem_(problem),
      weightings_(weightings),
      watch_(watch),
      words_(problem.words),
      w_(static_cast<std::size_t>(weightings.count)),
      k_(static_cast<std::size_t>(problem.scenarioCount)),
      scratch_(3 * problem.words),
      residual_(static_cast<std::size_t>(problem.vertexCount)),
      members_(static_cast<std::size_t>(problem.vertexCount)),
      totals_(w_) {
  if (const char* share = std::getenv("SHARE")) coverShare_ = std::atof(share);
  buildNumbering();
}

void RobustBranchAndBound::buildNumbering() {
  const std::int32_t n = problem_.vertexCount;
  // Fewest neighbours first, then heaviest in all scenarios together (the
  // order of the kept vertices). The cover grows its cliques from the first
  // vertices, so the vertices with many neighbours tend to be left for the
  // branching list, and branching on them leaves few candidates.
  vertexAt_.resize(static_cast<std::size_t>(n));
  std::iota(vertexAt_.begin(), vertexAt_.end(), 0);
  std::stable_sort(vertexAt_.begin(), vertexAt_.end(), [&](std::int32_t a, std::int32_t b) {
    return problem_.neighbours[static_cast<std::size_t>(a)].size() <
           problem_.neighbours[static_cast<std::size_t>(b)].size();
  });
  rankOf_.resize(static_cast<std::size_t>(n));
  for (std::int32_t r = 0; r < n; ++r) rankOf_[static_cast<std::size_t>(vertexAt_[static_cast<std::size_t>(r)])] = r;
  adjacency_.assign(static_cast<std::size_t>(n) * words_, 0);
  weights_.resize(static_cast<std::size_t>(n) * w_);
  for (std::int32_t r = 0; r < n; ++r) {
    const std::int32_t v = vertexAt_[static_cast<std::size_t>(r)];
    std::uint64_t* row = adjacency_.data() + static_cast<std::size_t>(r) * words_;
    for (const std::int32_t u : problem_.neighbours[static_cast<std::size_t>(v)]) {
      const std::int32_t rank = rankOf_[static_cast<std::size_t>(u)];
      row[rank >> 6] |= bitOf(rank);
    }
    std::copy(weightings_.of(v), weightings_.of(v) + w_,
              weights_.data() + static_cast<std::size_t>(r) * w_);
  }
}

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
  // The candidates come over the kept vertices; renumber them.
  {
    std::uint64_t* row = candidateRow(0);
    std::fill(row, row + words_, 0);
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = candidates[i]; x != 0; x &= x - 1) {
        const std::int32_t rank = rankOf_[static_cast<std::size_t>(bitIndex(i, x))];
        row[rank >> 6] |= bitOf(rank);
      }
    }
  }
  std::copy(baseSums, baseSums + w_, sumRow(0));
  record(0);
  if (stopAtFirst && found_) return {};
  frames_[0].offset = 0;
  expand(0);
  if (watch_.fired(nodes_)) return interrupted(0);

  std::size_t depth = 0;
  for (;;) {
    Frame& frame = frames_[depth];
    if (frame.pos == 0 || prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1] <= best_) {
      if (depth == 0) return {};
      --depth;
      continue;
    }
    const std::int32_t rank = order_[frame.offset + static_cast<std::size_t>(--frame.pos)];
    path_[depth] = vertexAt_[static_cast<std::size_t>(rank)];
    ensureDepth(depth + 2);
    std::uint64_t* row = candidateRow(depth);
    row[rank >> 6] &= ~bitOf(rank);
    std::uint64_t* childRow = candidateRow(depth + 1);
    const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(rank) * words_;
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < words_; ++i) {
      childRow[i] = row[i] & ~adjacent[i];
      any |= childRow[i];
    }
    const std::int64_t* sums = sumRow(depth);
    std::int64_t* childSums = sumRow(depth + 1);
    const std::int64_t* add = weights_.data() + static_cast<std::size_t>(rank) * w_;
    for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
    ++nodes_;
    record(depth + 1);
    if (stopAtFirst && found_) return {};
    if ((nodes_ & 1023) == 0 && watch_.fired(nodes_)) return interrupted(depth);
    if (any == 0) continue;
    ++depth;
    frames_[depth].offset =
        frames_[depth - 1].offset + static_cast<std::size_t>(frames_[depth - 1].count);
    expand(depth);
  }
}

std::size_t RobustBranchAndBound::chooseWeighting(std::size_t depth) {
  const std::uint64_t* row = candidateRow(depth);
  const std::int64_t* sums = sumRow(depth);
  const std::int64_t* weights = weights_.data();
  std::fill(totals_.begin(), totals_.end(), 0);
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int64_t* of = weights + static_cast<std::size_t>(bitIndex(i, x)) * w_;
      for (std::size_t j = 0; j < w_; ++j) totals_[j] += std::max<std::int64_t>(of[j], 0);
    }
  }
  std::size_t chosen = 0;
  double lowest = 0;
  for (std::size_t j = 0; j < w_; ++j) {
    const double estimate =
        (static_cast<double>(sums[j]) + coverShare_ * static_cast<double>(totals_[j])) /
        static_cast<double>(weightings_.divisor[j]);
    if (j == 0 || estimate < lowest) {
      lowest = estimate;
      chosen = j;
    }
  }
  return chosen;
}

void RobustBranchAndBound::expand(std::size_t depth) {
  // 1. The weighting.
  const std::size_t j = chooseWeighting(depth);
  Frame& frame = frames_[depth];
  const std::uint64_t* row = candidateRow(depth);
  const std::int64_t sum = sumRow(depth)[j];
  const std::int64_t divisor = weightings_.divisor[j];
  std::size_t count = 0;
  for (std::size_t i = 0; i < words_; ++i) count += static_cast<std::size_t>(std::popcount(row[i]));
  if (order_.size() < frame.offset + count) {
    order_.resize(std::max(frame.offset + count, order_.size() * 2));
    prefix_.resize(order_.size());
  }

  // The candidates still to cover: those of positive weight, or all of them
  // when the budget is negative (then nothing at all can be covered).
  const std::int64_t budget = divisor * best_ + divisor - 1 - sum;
  std::uint64_t* alive = scratch_.data();
  std::uint64_t* clique = scratch_.data() + words_;
  for (std::size_t i = 0; i < words_; ++i) {
    alive[i] = 0;
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t weight = weights_[static_cast<std::size_t>(r) * w_ + j];
      residual_[static_cast<std::size_t>(r)] = std::max<std::int64_t>(weight, 0);
      if (weight > 0 || budget < 0) alive[i] |= bitOf(r);
    }
  }

  // 2. Cliques within the budget.
  std::int64_t used = 0;
  std::size_t first = 0;
  while (budget >= 0 && used < budget) {
    while (first < words_ && alive[first] == 0) ++first;
    if (first == words_) break;
    for (std::size_t i = first; i < words_; ++i) clique[i] = alive[i];
    std::size_t size = 0;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    for (std::size_t at = first;;) {
      while (at < words_ && clique[at] == 0) ++at;
      if (at == words_) break;
      const std::int32_t r = bitIndex(at, clique[at]);
      const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(r) * words_;
      clique[at] &= ~bitOf(r);
      for (std::size_t i = at; i < words_; ++i) clique[i] &= adjacent[i];
      members_[size++] = r;
      capacity = std::min(capacity, residual_[static_cast<std::size_t>(r)]);
    }
    capacity = std::min(capacity, budget - used);
    used += capacity;
    for (std::size_t m = 0; m < size; ++m) {
      const std::int32_t r = members_[m];
      std::int64_t& left = residual_[static_cast<std::size_t>(r)];
      left -= capacity;
      if (left == 0) alive[static_cast<std::size_t>(r) >> 6] &= ~bitOf(r);
    }
  }

  // 3. The branching list, smallest residual first (insertion sort: the list
  // is short), with the bounds of its prefixes.
  std::size_t listed = frame.offset;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t left = residual_[static_cast<std::size_t>(r)];
      std::size_t p = listed++;
      while (p > frame.offset && residual_[static_cast<std::size_t>(order_[p - 1])] > left) {
        order_[p] = order_[p - 1];
        --p;
      }
      order_[p] = r;
    }
  }
  for (std::size_t p = frame.offset; p < listed; ++p) {
    used += residual_[static_cast<std::size_t>(order_[p])];
    prefix_[p] = floorDiv(sum + used, divisor);
  }
  frame.count = static_cast<std::int32_t>(listed - frame.offset);
  frame.pos = frame.count;
  static long ex=0, emptyB=0, hist[8]={0}; ++ex; if (frame.count==0) ++emptyB; hist[std::min<long>(7,frame.count)]++;
  if (std::getenv("STATS") && ex % 50000 == 0) { fprintf(stderr,"expands %ld emptyB %ld |B| hist:",ex,emptyB); for(int q=0;q<8;++q) fprintf(stderr," %ld",hist[q]); fprintf(stderr," j=%zu\n", j); }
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
