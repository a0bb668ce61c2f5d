#include "exact/robust_branch_and_bound.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <numeric>

namespace robust_mis {

namespace {

// Share of the candidates' positive weights that a cover is expected to cost,
// for choosing the weighting.
constexpr double kCoverShare = 0.3;

// Refining the bound when a search is cut short: at most this many complete
// bounds plus one per 64 nodes searched (at most kRefineMost), and, unless a
// node limit ended the search, at most this many seconds or this share of
// the time searched.
constexpr std::uint64_t kRefineCovers = 4096;
constexpr std::uint64_t kRefineMost = 65536;
constexpr double kRefineSeconds = 2.0;
constexpr double kRefineShare = 0.05;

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
                                           const Weightings& weightings, bool absorbConflicts)
    : problem_(problem),
      weightings_(weightings),
      words_(problem.words),
      w_(static_cast<std::size_t>(weightings.count)),
      k_(static_cast<std::size_t>(problem.scenarioCount)),
      absorbConflicts_(absorbConflicts) {
  const auto n = static_cast<std::size_t>(problem.vertexCount);
  scratch_.resize(2 * words_);
  residual_.resize(n);
  members_.resize(n);
  totals_.resize(w_);
  // Each clique of a cover empties the residual of at least one member, and
  // the last may be cut short by the budget: at most n + 1 cliques.
  cliqueCapacity_.resize(n + 1);
  memberStart_.resize(n + 2);
  cliqueOfStart_.resize(n);
  cliqueOfEnd_.resize(n);
  cliqueMarks_.resize(n + 1);
  vertexMark_.assign(n, 0);
  queue_.resize(n + 1);
  chain_.resize(n + 2);
  buildNumbering();
}

void RobustBranchAndBound::buildNumbering() {
  const std::int32_t n = problem_.vertexCount;
  vertexAt_.resize(static_cast<std::size_t>(n));
  std::iota(vertexAt_.begin(), vertexAt_.end(), 0);
  // The kept vertices come heaviest first, which settles ties.
  std::stable_sort(vertexAt_.begin(), vertexAt_.end(), [&](std::int32_t a, std::int32_t b) {
    return problem_.neighbours[static_cast<std::size_t>(a)].size() <
           problem_.neighbours[static_cast<std::size_t>(b)].size();
  });
  rankOf_.resize(static_cast<std::size_t>(n));
  for (std::int32_t r = 0; r < n; ++r) {
    rankOf_[static_cast<std::size_t>(vertexAt_[static_cast<std::size_t>(r)])] = r;
  }
  adjacency_.assign(static_cast<std::size_t>(n) * words_, 0);
  weights_.resize(static_cast<std::size_t>(n) * w_);
  harmless_.assign(static_cast<std::size_t>(n), 1);
  columns_.resize(static_cast<std::size_t>(n) * w_);
  for (std::int32_t r = 0; r < n; ++r) {
    const std::int32_t v = vertexAt_[static_cast<std::size_t>(r)];
    std::uint64_t* row = adjacency_.data() + static_cast<std::size_t>(r) * words_;
    for (const std::int32_t u : problem_.neighbours[static_cast<std::size_t>(v)]) {
      const std::int32_t rank = rankOf_[static_cast<std::size_t>(u)];
      row[rank >> 6] |= bitOf(rank);
    }
    std::copy(weightings_.of(v), weightings_.of(v) + w_,
              weights_.data() + static_cast<std::size_t>(r) * w_);
    for (std::size_t j = 0; j < w_; ++j) {
      columns_[j * static_cast<std::size_t>(n) + static_cast<std::size_t>(r)] =
          weightings_.of(v)[j];
    }
    for (std::size_t s = 0; s < k_; ++s) {
      if (problem_.weightsOf(v)[s] < 0) harmless_[static_cast<std::size_t>(r)] = 0;
    }
  }
}

void RobustBranchAndBound::ensureDepth(std::size_t depth) {
  if (frames_.size() >= depth) return;
  const std::size_t grown = std::max(depth, frames_.size() * 2);
  frames_.resize(grown);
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
    bestSet_.assign(chosen_.begin(),
                    chosen_.begin() + static_cast<std::ptrdiff_t>(frames_[depth].chosen));
  }
}

RobustBranchAndBound::Outcome RobustBranchAndBound::search(const std::uint64_t* candidates,
                                                           const std::int64_t* baseSums,
                                                           std::int64_t floor, bool stopAtFirst,
                                                           StopWatch& watch) {
  best_ = floor;
  found_ = false;
  bestSet_.clear();
  paused_ = false;
  ensureDepth(2);
  secondsSearched_ = watch.seconds();
  std::uint64_t* root = candidateRow(0);
  std::fill(root, root + words_, 0);
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = candidates[i]; x != 0; x &= x - 1) {
      const std::int32_t rank = rankOf_[static_cast<std::size_t>(bitIndex(i, x))];
      root[rank >> 6] |= bitOf(rank);
    }
  }
  std::copy(baseSums, baseSums + w_, sumRow(0));
  chosen_.clear();
  frames_[0].chosen = 0;
  frames_[0].offset = 0;
  record(0);
  if (stopAtFirst && found_) return {};
  expand(0);
  if (stopAtFirst && found_) return {};
  if (watch.fired(nodes_)) {
    secondsSearched_ = watch.seconds();
    pause(0, true, stopAtFirst);
    return interrupted(0, true, watch.status() != ExactStatus::kNodeLimit);
  }
  return explore(0, stopAtFirst, watch);
}

RobustBranchAndBound::Outcome RobustBranchAndBound::resume(std::int64_t floor, StopWatch& watch) {
  if (!paused_) return {};
  paused_ = false;
  best_ = std::max(best_, floor);
  found_ = false;
  bestSet_.clear();
  secondsSearched_ = watch.seconds();
  // A node left unexpanded was counted and recorded already.
  if (!pausedExpanded_) expand(pausedDepth_);
  return explore(pausedDepth_, pausedStopAtFirst_, watch);
}

void RobustBranchAndBound::pause(std::size_t depth, bool expanded, bool stopAtFirst) {
  paused_ = true;
  pausedDepth_ = depth;
  pausedExpanded_ = expanded;
  pausedStopAtFirst_ = stopAtFirst;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::explore(std::size_t depth, bool stopAtFirst,
                                                            StopWatch& watch) {
  for (;;) {
    Frame& frame = frames_[depth];
    if (frame.pos == 0 ||
        prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1] <= best_) {
      if (depth == 0) return {};
      --depth;
      continue;
    }
    const std::int32_t rank = order_[frame.offset + static_cast<std::size_t>(--frame.pos)];
    chosen_.resize(frame.chosen);
    chosen_.push_back(vertexAt_[static_cast<std::size_t>(rank)]);
    ensureDepth(depth + 2);
    Frame& child = frames_[depth + 1];
    child.chosen = frames_[depth].chosen + 1;
    child.offset = frames_[depth].offset + static_cast<std::size_t>(frames_[depth].count);
    child.count = 0;
    child.pos = 0;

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
    if ((nodes_ & 1023) == 0 && watch.fired(nodes_)) {
      secondsSearched_ = watch.seconds();
      pause(depth + 1, false, stopAtFirst);
      return interrupted(depth + 1, false, watch.status() != ExactStatus::kNodeLimit);
    }
    if (any == 0) continue;
    ++depth;
    expand(depth);
    if (stopAtFirst && found_) return {};
  }
}

void RobustBranchAndBound::takeIsolated(std::size_t depth) {
  std::uint64_t* row = candidateRow(depth);
  std::int64_t* sums = sumRow(depth);
  Frame& frame = frames_[depth];
  bool taken = false;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      if (!harmless_[static_cast<std::size_t>(r)]) continue;
      const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(r) * words_;
      std::uint64_t meets = 0;
      for (std::size_t y = 0; y < words_; ++y) meets |= adjacent[y] & row[y];
      if (meets != 0) continue;
      row[i] &= ~bitOf(r);
      chosen_.resize(frame.chosen);
      chosen_.push_back(vertexAt_[static_cast<std::size_t>(r)]);
      ++frame.chosen;
      const std::int64_t* add = weights_.data() + static_cast<std::size_t>(r) * w_;
      for (std::size_t j = 0; j < w_; ++j) sums[j] += add[j];
      taken = true;
    }
  }
  if (taken) record(depth);
}

std::size_t RobustBranchAndBound::chooseWeighting(const std::uint64_t* row,
                                                  const std::int64_t* sums) {
  std::fill(totals_.begin(), totals_.end(), 0);
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int64_t* of = weights_.data() + static_cast<std::size_t>(bitIndex(i, x)) * w_;
      for (std::size_t j = 0; j < w_; ++j) totals_[j] += std::max<std::int64_t>(of[j], 0);
    }
  }
  std::size_t chosen = 0;
  double lowest = 0;
  for (std::size_t j = 0; j < w_; ++j) {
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

std::int64_t RobustBranchAndBound::coverWithin(const std::uint64_t* row, std::size_t j,
                                               std::int64_t budget, std::uint64_t* alive,
                                               bool keepCliques) {
  std::uint64_t* clique = scratch_.data() + words_;
  const std::int64_t* column = columns_.data() + j * residual_.size();
  for (std::size_t i = 0; i < words_; ++i) {
    alive[i] = 0;
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t weight = column[r];
      residual_[static_cast<std::size_t>(r)] = std::max<std::int64_t>(weight, 0);
      // With a negative budget nothing at all can be covered.
      if (weight > 0 || budget < 0) alive[i] |= bitOf(r);
    }
  }
  std::int64_t used = 0;
  std::size_t first = 0;
  cliques_ = 0;
  memberStart_[0] = 0;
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
    if (keepCliques) {
      const std::size_t start = memberStart_[cliques_];
      if (memberList_.size() < start + size) memberList_.resize(2 * (start + size));
      std::copy_n(members_.begin(), size, memberList_.begin() + static_cast<std::ptrdiff_t>(start));
      cliqueCapacity_[cliques_++] = capacity;
      memberStart_[cliques_] = start + size;
    }
    for (std::size_t m = 0; m < size; ++m) {
      const std::int32_t r = members_[m];
      std::int64_t& left = residual_[static_cast<std::size_t>(r)];
      left -= capacity;
      if (left == 0) alive[static_cast<std::size_t>(r) >> 6] &= ~bitOf(r);
    }
  }
  return used;
}

void RobustBranchAndBound::expand(std::size_t depth) {
  takeIsolated(depth);
  const std::size_t j = chooseWeighting(candidateRow(depth), sumRow(depth));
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

  // Step 3: the largest capacity that keeps floor((sum + used) / D) <= best.
  const std::int64_t budget = divisor * best_ + divisor - 1 - sum;
  std::uint64_t* alive = scratch_.data();
  std::int64_t used = coverWithin(row, j, budget, alive, absorbConflicts_);

  // Step 4.
  std::uint64_t left = 0;
  for (std::size_t i = 0; i < words_; ++i) left |= alive[i];
  if (absorbConflicts_ && budget >= 0 && cliques_ > 0 && left != 0) {
    indexCliques(row);
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) {
        const std::int32_t r = bitIndex(i, x);
        if (absorb(r, row)) alive[i] &= ~bitOf(r);
      }
    }
  }

  // Step 5: insertion sort, as the list is short.
  std::size_t listed = frame.offset;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t residual = residual_[static_cast<std::size_t>(r)];
      std::size_t p = listed++;
      while (p > frame.offset && residual_[static_cast<std::size_t>(order_[p - 1])] > residual) {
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
}

void RobustBranchAndBound::indexCliques(const std::uint64_t* row) {
  // The cliques of each candidate: cliqueOf_[cliqueOfStart_[r] ..
  // cliqueOfEnd_[r]), from the members of each clique.
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      cliqueOfEnd_[static_cast<std::size_t>(bitIndex(i, x))] = 0;
    }
  }
  for (std::size_t m = 0; m < memberStart_[cliques_]; ++m) {
    ++cliqueOfEnd_[static_cast<std::size_t>(memberList_[m])];
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const auto r = static_cast<std::size_t>(bitIndex(i, x));
      cliqueOfStart_[r] = start;
      start += cliqueOfEnd_[r];
      cliqueOfEnd_[r] = cliqueOfStart_[r];
    }
  }
  if (cliqueOf_.size() < start) cliqueOf_.resize(2 * start);
  for (std::size_t c = 0; c < cliques_; ++c) {
    for (std::size_t m = memberStart_[c]; m < memberStart_[c + 1]; ++m) {
      cliqueOf_[cliqueOfEnd_[static_cast<std::size_t>(memberList_[m])]++] = c;
    }
  }
}

bool RobustBranchAndBound::absorb(std::int32_t b, const std::uint64_t* row) {
  const std::int64_t need = residual_[static_cast<std::size_t>(b)];
  const std::uint64_t epoch = ++epoch_;
  // Local views, so that the loops keep them in registers.
  CliqueMark* marks = cliqueMarks_.data();
  std::uint64_t* vertexMark = vertexMark_.data();
  const std::size_t* memberStart = memberStart_.data();
  const std::int32_t* memberList = memberList_.data();
  const std::size_t* cliqueOf = cliqueOf_.data();
  const std::size_t* cliqueOfStart = cliqueOfStart_.data();
  const std::size_t* cliqueOfEnd = cliqueOfEnd_.data();
  const std::int64_t* capacity = cliqueCapacity_.data();
  std::size_t* queue = queue_.data();
  const std::uint64_t* adjacency = adjacency_.data();
  const std::size_t words = words_;
  // Unstamped, a clique has all its members live and is open when its
  // capacity can pay for b's residual.
  auto mark = [&](std::size_t c) -> CliqueMark& {
    CliqueMark& m = marks[c];
    if (m.stamp != epoch) {
      m.stamp = epoch;
      m.live = static_cast<std::int32_t>(memberStart[c + 1] - memberStart[c]);
      m.state = capacity[c] >= need ? kOpen : kOutOfPlay;
    }
    return m;
  };
  std::size_t chained = 0;
  std::size_t queued = 0;
  std::size_t next = 0;
  std::size_t conflict = kNoClique;
  // Takes r: its cliques hold; its candidate neighbours are excluded, which
  // may leave a clique with one live member (queued) or none (conflict).
  auto take = [&](std::int32_t r) {
    const auto index = static_cast<std::size_t>(r);
    vertexMark[index] = epoch;
    for (std::size_t m = cliqueOfStart[index]; m < cliqueOfEnd[index]; ++m) {
      CliqueMark& of = mark(cliqueOf[m]);
      if (of.state == kOpen) of.state = kOutOfPlay;
    }
    const std::uint64_t* adjacent = adjacency + index * words;
    for (std::size_t i = 0; i < words; ++i) {
      for (std::uint64_t x = adjacent[i] & row[i]; x != 0; x &= x - 1) {
        const auto out = static_cast<std::size_t>(bitIndex(i, x));
        if (vertexMark[out] == epoch) continue;
        vertexMark[out] = epoch;
        for (std::size_t m = cliqueOfStart[out]; m < cliqueOfEnd[out]; ++m) {
          const std::size_t c = cliqueOf[m];
          CliqueMark& of = mark(c);
          if (of.state != kOpen) continue;
          if (--of.live == 0) {
            conflict = c;
            return;
          }
          if (of.live == 1) queue[queued++] = c;
        }
      }
    }
  };
  take(b);
  while (conflict == kNoClique && next < queued) {
    const std::size_t c = queue[next++];
    CliqueMark& of = mark(c);
    if (of.state != kOpen) continue;
    std::int32_t unit = -1;
    for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      if (vertexMark[static_cast<std::size_t>(memberList[m])] != epoch) {
        unit = memberList[m];
        break;
      }
    }
    of.state = kChained;
    chain_[chained++] = c;
    take(unit);
  }
  if (conflict == kNoClique) return false;
  chain_[chained++] = conflict;
  for (std::size_t m = 0; m < chained; ++m) cliqueCapacity_[chain_[m]] -= need;
  residual_[static_cast<std::size_t>(b)] = 0;
  return true;
}

std::int64_t RobustBranchAndBound::fullBound(const std::uint64_t* row, const std::int64_t* sums) {
  std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  for (std::size_t j = 0; j < w_; ++j) {
    const std::int64_t cover =
        coverWithin(row, j, std::numeric_limits<std::int64_t>::max(), scratch_.data(), false);
    bound = std::min(bound, floorDiv(sums[j] + cover, weightings_.divisor[j]));
  }
  return bound;
}

void RobustBranchAndBound::addOpen(const std::uint64_t* row, const std::int64_t* sums) {
  const std::int64_t bound = fullBound(row, sums);
  ++refinements_;
  if (bound <= best_) return;
  const std::size_t slot = openBound_.size();
  openBound_.push_back(bound);
  openRows_.insert(openRows_.end(), row, row + words_);
  openSums_.insert(openSums_.end(), sums, sums + w_);
  openHeap_.push_back(slot);
  std::push_heap(openHeap_.begin(), openHeap_.end(),
                 [&](std::size_t a, std::size_t b) { return openBound_[a] < openBound_[b]; });
}

bool RobustBranchAndBound::addBranches(const std::uint64_t* row, const std::int64_t* sums,
                                       const std::int32_t* listed, std::size_t count,
                                       StopWatch::Clock::time_point deadline) {
  // Every better set left holds a listed vertex; with b_i as its last listed
  // vertex it holds none of b_(i+1) .. b_count.
  std::vector<std::uint64_t> rest(row, row + words_);
  std::vector<std::uint64_t> child(words_);
  std::vector<std::int64_t> childSums(w_);
  for (std::size_t i = count; i-- > 0;) {
    if (StopWatch::Clock::now() >= deadline) return false;
    const std::int32_t b = listed[i];
    rest[static_cast<std::size_t>(b) >> 6] &= ~bitOf(b);
    const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(b) * words_;
    for (std::size_t x = 0; x < words_; ++x) child[x] = rest[x] & ~adjacent[x];
    const std::int64_t* add = weights_.data() + static_cast<std::size_t>(b) * w_;
    for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
    addOpen(child.data(), childSums.data());
  }
  return true;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::interrupted(std::size_t depth,
                                                                bool deepestExpanded, bool timed) {
  openBound_.clear();
  openRows_.clear();
  openSums_.clear();
  openHeap_.clear();
  refinements_ = 0;
  const auto started = StopWatch::Clock::now();
  const auto deadline =
      timed ? started + std::chrono::duration_cast<StopWatch::Clock::duration>(
                            std::chrono::duration<double>(
                                std::min(kRefineSeconds, kRefineShare * secondsSearched_)))
            : StopWatch::Clock::time_point::max();
  const std::uint64_t covers = std::min(kRefineCovers + nodes_ / 64, kRefineMost);

  // 1. The open parts of the path, deepest first: of an expanded node its
  // remaining branches, or the node as a whole when time is short; the
  // deepest node itself when not expanded.
  std::int64_t settled = best_;
  for (std::size_t d = depth + 1; d-- > 0;) {
    const Frame& frame = frames_[d];
    const bool expanded = d < depth || deepestExpanded;
    if (!expanded || !addBranches(candidateRow(d), sumRow(d), order_.data() + frame.offset,
                                  static_cast<std::size_t>(frame.pos), deadline)) {
      addOpen(candidateRow(d), sumRow(d));
    }
  }

  // 2. Best first, a part of the largest bound is replaced by its branches
  // (its set alone counts as settled) while the budget lasts; a part whose
  // branches the deadline cuts short stays as it was.
  auto less = [&](std::size_t a, std::size_t b) { return openBound_[a] < openBound_[b]; };
  std::vector<std::uint64_t> row(words_);
  std::vector<std::int64_t> sums(w_);
  std::vector<std::int32_t> listed;
  while (!openHeap_.empty() && refinements_ < covers && StopWatch::Clock::now() < deadline) {
    std::pop_heap(openHeap_.begin(), openHeap_.end(), less);
    const std::size_t slot = openHeap_.back();
    openHeap_.pop_back();
    std::copy_n(openRows_.begin() + static_cast<std::ptrdiff_t>(slot * words_), words_,
                row.begin());
    std::copy_n(openSums_.begin() + static_cast<std::ptrdiff_t>(slot * w_), w_, sums.begin());
    const std::size_t j = chooseWeighting(row.data(), sums.data());
    const std::int64_t divisor = weightings_.divisor[j];
    std::uint64_t* alive = scratch_.data();
    coverWithin(row.data(), j, divisor * best_ + divisor - 1 - sums[j], alive, false);
    listed.clear();
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) listed.push_back(bitIndex(i, x));
    }
    if (!addBranches(row.data(), sums.data(), listed.data(), listed.size(), deadline)) {
      openHeap_.push_back(slot);
      std::push_heap(openHeap_.begin(), openHeap_.end(), less);
      break;
    }
    std::int64_t value = sums[0];
    for (std::size_t s = 1; s < k_; ++s) value = std::min(value, sums[s]);
    settled = std::max(settled, value);
  }
  Outcome outcome{false, settled};
  if (!openHeap_.empty()) outcome.bound = std::max(outcome.bound, openBound_[openHeap_.front()]);
  return outcome;
}

}  // namespace robust_mis
