#include "search/robust_branch_and_bound.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace robust_mis {

namespace {

constexpr std::size_t kNumberingMemory = std::size_t{64} << 20;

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
      scratch_(3 * problem.words),
      closed_(w_),
      cliqueMax_(w_) {
  buildNumberings();
}

void RobustBranchAndBound::buildNumberings() {
  const std::int32_t n = problem_.vertexCount;
  const std::size_t perNumbering =
      static_cast<std::size_t>(n) * (words_ * sizeof(std::uint64_t) + w_ * sizeof(std::int64_t));
  // The root uses the plain sum of the scenarios (row k), or the one scenario.
  const auto rootRow = static_cast<std::int32_t>(w_ > k_ ? k_ : 0);
  std::vector<std::int32_t> rows;
  if (perNumbering * w_ <= kNumberingMemory) {
    for (std::size_t j = 0; j < w_; ++j) rows.push_back(static_cast<std::int32_t>(j));
    numberingOf_ = rows;
    rootNumbering_ = rootRow;
  } else {
    rows.push_back(rootRow);
    numberingOf_.assign(w_, 0);
    rootNumbering_ = 0;
  }
  for (const std::int32_t j : rows) {
    Numbering numbering;
    numbering.vertexAt.resize(static_cast<std::size_t>(n));
    std::iota(numbering.vertexAt.begin(), numbering.vertexAt.end(), 0);
    std::stable_sort(numbering.vertexAt.begin(), numbering.vertexAt.end(),
                     [&](std::int32_t a, std::int32_t b) {
                       return weightings_.of(a)[j] > weightings_.of(b)[j];
                     });
    numbering.rankOf.resize(static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r) {
      numbering.rankOf[static_cast<std::size_t>(numbering.vertexAt[static_cast<std::size_t>(r)])] = r;
    }
    numbering.adjacency.assign(static_cast<std::size_t>(n) * words_, 0);
    numbering.weights.resize(static_cast<std::size_t>(n) * w_);
    for (std::int32_t r = 0; r < n; ++r) {
      const std::int32_t v = numbering.vertexAt[static_cast<std::size_t>(r)];
      std::uint64_t* row = numbering.adjacency.data() + static_cast<std::size_t>(r) * words_;
      for (const std::int32_t u : problem_.neighbours[static_cast<std::size_t>(v)]) {
        const std::int32_t rank = numbering.rankOf[static_cast<std::size_t>(u)];
        row[rank >> 6] |= bitOf(rank);
      }
      std::copy(weightings_.of(v), weightings_.of(v) + w_,
                numbering.weights.data() + static_cast<std::size_t>(r) * w_);
    }
    numberings_.push_back(std::move(numbering));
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

bool RobustBranchAndBound::translate(const std::uint64_t* row, std::int32_t from, std::int32_t to,
                                     std::uint64_t* out) {
  const std::vector<std::int32_t>& vertexAt = numberings_[static_cast<std::size_t>(from)].vertexAt;
  const std::vector<std::int32_t>& rankOf = numberings_[static_cast<std::size_t>(to)].rankOf;
  std::fill(out, out + words_, 0);
  bool any = false;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const auto r = static_cast<std::int32_t>(i * 64) + std::countr_zero(x);
      const std::int32_t rank = rankOf[static_cast<std::size_t>(vertexAt[static_cast<std::size_t>(r)])];
      out[rank >> 6] |= bitOf(rank);
      any = true;
    }
  }
  return any;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::search(const std::uint64_t* candidates,
                                                           const std::int64_t* baseSums,
                                                           std::int64_t floor, bool stopAtFirst) {
  best_ = floor;
  found_ = false;
  bestSet_.clear();
  ensureDepth(1);
  // The candidates come over the kept vertices, which is numbering "identity";
  // move them into the root numbering.
  {
    const std::vector<std::int32_t>& rankOf =
        numberings_[static_cast<std::size_t>(rootNumbering_)].rankOf;
    std::uint64_t* row = candidateRow(0);
    std::fill(row, row + words_, 0);
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = candidates[i]; x != 0; x &= x - 1) {
        const auto v = static_cast<std::int32_t>(i * 64) + std::countr_zero(x);
        const std::int32_t rank = rankOf[static_cast<std::size_t>(v)];
        row[rank >> 6] |= bitOf(rank);
      }
    }
  }
  std::copy(baseSums, baseSums + w_, sumRow(0));
  record(0);
  if (stopAtFirst && found_) return {};
  frames_[0].offset = 0;
  frames_[0].numbering = rootNumbering_;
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
    const std::size_t at = frame.offset + static_cast<std::size_t>(--frame.pos);
    const std::int32_t rank = order_[at];
    const Numbering& numbering = numberings_[static_cast<std::size_t>(frame.numbering)];
    const std::int32_t v = numbering.vertexAt[static_cast<std::size_t>(rank)];
    path_[depth] = v;
    ensureDepth(depth + 2);
    std::uint64_t* row = candidateRow(depth);
    row[rank >> 6] &= ~bitOf(rank);

    // The child's candidates: the parent's that are not adjacent to v.
    const std::int32_t childNumbering = numberingOf_[static_cast<std::size_t>(binding_[at])];
    std::uint64_t* childRow = candidateRow(depth + 1);
    const std::uint64_t* adjacent = numbering.adjacency.data() + static_cast<std::size_t>(rank) * words_;
    bool any = false;
    if (childNumbering == frame.numbering) {
      for (std::size_t i = 0; i < words_; ++i) {
        childRow[i] = row[i] & ~adjacent[i];
        any = any || childRow[i] != 0;
      }
    } else {
      std::uint64_t* rest = scratch_.data() + 2 * words_;
      for (std::size_t i = 0; i < words_; ++i) rest[i] = row[i] & ~adjacent[i];
      any = translate(rest, frame.numbering, childNumbering, childRow);
    }
    const std::int64_t* sums = sumRow(depth);
    std::int64_t* childSums = sumRow(depth + 1);
    const std::int64_t* add = numbering.weights.data() + static_cast<std::size_t>(rank) * w_;
    for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
    ++nodes_;
    record(depth + 1);
    if (stopAtFirst && found_) return {};
    if ((nodes_ & 1023) == 0 && watch_.fired(nodes_)) return interrupted(depth);
    if (!any) continue;
    ++depth;
    frames_[depth].offset = frames_[depth - 1].offset + static_cast<std::size_t>(frames_[depth - 1].count);
    frames_[depth].numbering = childNumbering;
    cover(depth);
  }
}

void RobustBranchAndBound::cover(std::size_t depth) {
  Frame& frame = frames_[depth];
  const Numbering& numbering = numberings_[static_cast<std::size_t>(frame.numbering)];
  const std::uint64_t* row = candidateRow(depth);
  std::uint64_t* left = scratch_.data();
  std::uint64_t* clique = scratch_.data() + words_;
  std::size_t count = 0;
  for (std::size_t i = 0; i < words_; ++i) count += static_cast<std::size_t>(std::popcount(row[i]));
  if (order_.size() < frame.offset + count) {
    order_.resize(std::max(frame.offset + count, order_.size() * 2));
    prefix_.resize(order_.size());
    binding_.resize(order_.size());
  }
  std::copy(row, row + words_, left);
  std::fill(closed_.begin(), closed_.end(), 0);
  const std::int64_t* sums = sumRow(depth);
  const std::int64_t* divisor = weightings_.divisor.data();
  std::size_t position = frame.offset;
  std::size_t first = 0;
  for (;;) {
    while (first < words_ && left[first] == 0) ++first;
    if (first == words_) break;
    std::copy(left + first, left + words_, clique + first);
    std::fill(cliqueMax_.begin(), cliqueMax_.end(), 0);
    std::size_t at = first;
    for (;;) {
      while (at < words_ && clique[at] == 0) ++at;
      if (at == words_) break;
      const auto r = static_cast<std::int32_t>(at * 64) + std::countr_zero(clique[at]);
      const std::uint64_t* adjacent = numbering.adjacency.data() + static_cast<std::size_t>(r) * words_;
      for (std::size_t i = at; i < words_; ++i) clique[i] &= adjacent[i];
      left[at] &= ~bitOf(r);
      const std::int64_t* weights = numbering.weights.data() + static_cast<std::size_t>(r) * w_;
      std::int64_t bound = std::numeric_limits<std::int64_t>::max();
      std::int32_t binding = 0;
      for (std::size_t j = 0; j < w_; ++j) {
        cliqueMax_[j] = std::max(cliqueMax_[j], weights[j]);
        const std::int64_t total = sums[j] + closed_[j] + cliqueMax_[j];
        const std::int64_t value = divisor[j] == 1 ? total : floorDiv(total, divisor[j]);
        if (value < bound) {
          bound = value;
          binding = static_cast<std::int32_t>(j);
        }
      }
      order_[position] = r;
      prefix_[position] = bound;
      binding_[position] = binding;
      ++position;
    }
    for (std::size_t j = 0; j < w_; ++j) closed_[j] += cliqueMax_[j];
  }
  frame.count = static_cast<std::int32_t>(count);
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
