/*
 * Searches depth first for the independent set with the largest smallest scenario sum, and bounds
 * what is left when it stops early. Each node is a frame of path_ with a candidate row and one sum
 * per weighting; expand() covers most candidates at a cost that cannot beat the incumbent and
 * lists the others as branches, which explore() takes from the last to the first. A search that
 * stops leaves path_ intact and its place in pause_, from which resume() goes on, giveBranch()
 * hands work out and interrupted() derives an upper bound. Candidate rows are in ranks, chosen
 * sets in kept vertices.
 */
#include "exact/robust_branch_and_bound.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "exact/floor_div.h"
#include "model/bit_row.h"

namespace robust_mis {

namespace {

// Refining the bound when a search is cut short: at most this many complete
// bounds plus one per 64 nodes searched (at most kRefineMost), and, unless a
// node limit ended the search, at most this many seconds or this share of
// the time searched.
constexpr std::uint64_t kRefineCovers = 4096;
// Reached at 3,932,160 nodes, as 4096 + 3932160 / 64 = 65536.
constexpr std::uint64_t kRefineMost = 65536;
constexpr double kRefineSeconds = 2.0;
// After 10 seconds searched the share allows 0.5 seconds; from 40 seconds on, kRefineSeconds is
// the smaller.
constexpr double kRefineShare = 0.05;

}  // namespace

RobustBranchAndBound::RobustBranchAndBound(const RobustProblem& problem,
                                           const Weightings& weightings, bool absorbConflicts)
    : RobustBranchAndBound(std::make_shared<const RankedProblem>(rankProblem(problem, weightings)),
                           weightings, problem.scenarioCount, absorbConflicts) {}

// Several searches can share one ranking through this constructor. The initialisers rely on the
// members' declaration order: words_ must be read before the pointer is moved from, and
// rankedHolder_ must be set before ranked_, cover_ and absorber_ use it.
RobustBranchAndBound::RobustBranchAndBound(std::shared_ptr<const RankedProblem> ranked,
                                           const Weightings& weightings, std::int32_t scenarioCount,
                                           bool absorbConflicts)
    : weightings_(weightings),
      words_(ranked->words),
      w_(static_cast<std::size_t>(weightings.count)),
      k_(static_cast<std::size_t>(scenarioCount)),
      absorbConflicts_(absorbConflicts),
      rankedHolder_(std::move(ranked)),
      ranked_(*rankedHolder_),
      cover_(ranked_, weightings),
      absorber_(ranked_) {}

// Grows at least twofold, so that deepening stays cheap: from 2 frames, depth 3 gives max(3, 4) =
// 4. The rows keep their index because their widths are fixed, but references to frames and row
// pointers taken earlier may dangle.
void RobustBranchAndBound::ensureDepth(std::size_t depth) {
  if (path_.frames.size() >= depth) return;
  const std::size_t grown = std::max(depth, path_.frames.size() * 2);
  path_.frames.resize(grown);
  path_.candidates.resize(grown * words_);
  path_.sums.resize(grown * w_);
}

// Values the node's set by the smallest of its first k_ sums, which therefore must be the scenario
// sums; further weightings serve the bounds alone. Only a strictly larger value replaces the
// incumbent. The set is cut at the frame's own length, since path_.chosen may be longer, and the
// incumbent is complete before the callback runs.
void RobustBranchAndBound::record(std::size_t depth) {
  const std::int64_t* sums = sumRow(depth);
  std::int64_t value = sums[0];
  for (std::size_t s = 1; s < k_; ++s) value = std::min(value, sums[s]);
  if (value > incumbent_.value) {
    incumbent_.value = value;
    incumbent_.found = true;
    incumbent_.set.assign(
        path_.chosen.begin(),
        path_.chosen.begin() + static_cast<std::ptrdiff_t>(path_.frames[depth].chosen));
    if (onBetterSet_) onBetterSet_(value);
  }
}

RobustBranchAndBound::Outcome RobustBranchAndBound::search(const std::uint64_t* candidates,
                                                           const std::int64_t* baseSums,
                                                           std::int64_t floor, bool stopAtFirst,
                                                           RunStop& watch) {
  ensureDepth(2);
  ranked_.toRanks(candidates, candidateRow(0));
  return searchRoot(baseSums, floor, stopAtFirst, watch);
}

// The branch's candidates are copied without toRanks, so it must come from a search with the same
// ranking. Its chosen vertices are not put on the path: the set found holds only what is added
// below the branch, while the sums include both.
RobustBranchAndBound::Outcome RobustBranchAndBound::search(const Branch& branch, std::int64_t floor,
                                                           RunStop& watch) {
  ensureDepth(2);
  std::copy(branch.candidates.begin(), branch.candidates.end(), candidateRow(0));
  return searchRoot(branch.sums.data(), floor, false, watch);
}

RobustBranchAndBound::Outcome RobustBranchAndBound::searchRoot(const std::int64_t* baseSums,
                                                               std::int64_t floor, bool stopAtFirst,
                                                               RunStop& watch) {
  // The floor acts as an incumbent without a set, so only a strictly better value counts as found.
  incumbent_ = {floor, false, {}};
  pause_.paused = false;
  statistics_.secondsSearched = watch.seconds();
  std::copy(baseSums, baseSums + w_, sumRow(0));
  path_.chosen.clear();
  path_.frames[0].chosen = 0;
  path_.frames[0].offset = 0;
  checked_ = {};
  // The base sums alone may already beat the floor, before any vertex is added.
  record(0);
  if (stopAtFirst && incumbent_.found) return {};
  expand(0);
  if (stopAtFirst && incumbent_.found) return {};
  if (checkAt(0, true, watch)) return cutShort(0, true, stopAtFirst, watch);
  return explore(0, stopAtFirst, watch);
}

bool RobustBranchAndBound::checkAt(std::size_t depth, bool expanded, RunStop& watch) {
  // The position is stored before the watch is asked, so that openBound() describes this node
  // should it be called meanwhile.
  checked_ = {true, depth, expanded};
  return watch.fired(statistics_.nodes);
}

std::int64_t RobustBranchAndBound::openBound() const {
  std::int64_t bound = incumbent_.value;
  // A search that ran to its end has no open branch, so the incumbent's value is the bound.
  if (!checked_.open) return bound;
  // Above the checked node each frame is in its branch at pos, whose prefix
  // bound covers it and the branches still to come; the checked node's own
  // list counts once it is expanded (before, its parent's branch covers it).
  for (std::size_t d = 0; d <= checked_.depth; ++d) {
    const Frame& frame = path_.frames[d];
    if (d == checked_.depth && !checked_.expanded) break;
    const auto open = static_cast<std::size_t>(frame.pos) + (d < checked_.depth ? 1 : 0);
    if (open > 0) bound = std::max(bound, path_.prefix[frame.offset + open - 1]);
  }
  return bound;
}

// Each weighting gives an upper bound by itself, so the smallest is valid too, and stopping after
// some of them only leaves it weaker. The first is computed without asking, so that the result is
// a real bound even when the stop is already due.
std::int64_t RobustBranchAndBound::coverBound(const std::uint64_t* candidates,
                                              const std::int64_t* baseSums,
                                              const std::function<bool()>& shouldStop) {
  std::vector<std::uint64_t> row(words_);
  ranked_.toRanks(candidates, row.data());
  std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  for (std::size_t j = 0; j < w_; ++j) {
    if (j > 0 && shouldStop()) break;
    const std::int64_t used =
        cover_.cover(row.data(), j, std::numeric_limits<std::int64_t>::max(), false);
    bound = std::min(bound, floorDiv(baseSums[j] + used, weightings_.divisor[j]));
  }
  return bound;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::resume(std::int64_t floor, RunStop& watch) {
  if (!pause_.paused) return {};
  pause_.paused = false;
  // The value found before the pause stays as the floor, but the set is dropped: found tells only
  // of sets met since resuming.
  incumbent_ = {std::max(incumbent_.value, floor), false, {}};
  statistics_.secondsSearched = watch.seconds();
  // A node left unexpanded was counted and recorded already.
  if (!pause_.expanded) expand(pause_.depth);
  checked_ = {true, pause_.depth, true};
  return explore(pause_.depth, pause_.stopAtFirst, watch);
}

RobustBranchAndBound::Outcome RobustBranchAndBound::cutShort(std::size_t depth, bool expanded,
                                                             bool stopAtFirst, RunStop& watch) {
  // Must be set before interrupted(), which takes its time allowance from it. After a node limit
  // the clock is left out, so the bound does not depend on the machine's speed.
  statistics_.secondsSearched = watch.seconds();
  pause_ = {true, depth, expanded, stopAtFirst};
  return interrupted(depth, expanded, watch.status() != RunStatus::kNodeLimit);
}

RobustBranchAndBound::Outcome RobustBranchAndBound::explore(std::size_t depth, bool stopAtFirst,
                                                            RunStop& watch) {
  for (;;) {
    Frame& frame = path_.frames[depth];
    // The prefix bounds do not fall along the list, so once the last open branch cannot beat the
    // incumbent, no earlier one can, and the whole frame is done.
    if (frame.pos == 0 ||
        path_.prefix[frame.offset + static_cast<std::size_t>(frame.pos) - 1] <= incumbent_.value) {
      if (depth == 0) {
        checked_.open = false;
        return {};
      }
      --depth;
      continue;
    }
    const std::int32_t rank = path_.order[frame.offset + static_cast<std::size_t>(--frame.pos)];
    path_.chosen.resize(frame.chosen);
    path_.chosen.push_back(ranked_.vertexAt[static_cast<std::size_t>(rank)]);
    ensureDepth(depth + 2);
    // ensureDepth() may have moved the frames, so the parent is fetched again rather than read
    // through frame.
    const Frame& parent = path_.frames[depth];
    Frame& child = path_.frames[depth + 1];
    child.chosen = parent.chosen + 1;
    // The child's list starts right after the parent's in the shared arrays and overwrites that of
    // an earlier sibling.
    child.offset = parent.offset + static_cast<std::size_t>(parent.count);
    child.count = 0;
    child.pos = 0;

    std::uint64_t* row = candidateRow(depth);
    // Cleared for good: the branches still to come exclude this vertex, so no set is searched
    // twice. It also keeps the vertex out of its own child, as a row of neighbours never holds the
    // vertex itself.
    bits::clear(row, rank);
    std::uint64_t* childRow = candidateRow(depth + 1);
    const std::uint64_t* adjacent = ranked_.row(rank);
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < words_; ++i) {
      childRow[i] = row[i] & ~adjacent[i];
      any |= childRow[i];
    }
    const std::int64_t* sums = sumRow(depth);
    std::int64_t* childSums = sumRow(depth + 1);
    const std::int64_t* add = ranked_.weightsOf(rank);
    for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
    ++statistics_.nodes;
    record(depth + 1);
    if (stopAtFirst && incumbent_.found) return {};
    // The watch is asked once in 1024 nodes, before the child is expanded; the node is already
    // counted and recorded, which resume() relies on.
    if ((statistics_.nodes & 1023) == 0 && checkAt(depth + 1, false, watch)) {
      return cutShort(depth + 1, false, stopAtFirst, watch);
    }
    if (statistics_.nodes == pauseAt_) {
      checked_ = {true, depth + 1, false};
      pause_ = {true, depth + 1, false, stopAtFirst};
      // No bound is worked out at a planned pause, hence the largest value; pausedBound() computes
      // one on request.
      return {false, std::numeric_limits<std::int64_t>::max()};
    }
    // Without candidates the recorded set is all the child has, so the loop goes on with the
    // parent's next branch.
    if (any == 0) continue;
    ++depth;
    expand(depth);
    if (stopAtFirst && incumbent_.found) return {};
  }
}

// Hands out the next branch of the shallowest frame that still has one worth searching. Lowering
// pos and clearing the vertex from the row does what explore() would do, so resume() will not
// visit the branch again. A later pausedBound() no longer covers it either: the caller must
// account for branch.bound.
bool RobustBranchAndBound::giveBranch(std::int64_t floor, Branch& branch) {
  if (!pause_.paused) return false;
  // The frames above the paused node are expanded, their unexplored branches
  // at [0, pos): the one at pos - 1 is the next, as explore() would take it.
  const std::size_t last = pause_.depth + (pause_.expanded ? 1 : 0);
  for (std::size_t d = 0; d < last; ++d) {
    Frame& frame = path_.frames[d];
    if (frame.pos == 0) continue;
    const std::size_t at = frame.offset + static_cast<std::size_t>(frame.pos) - 1;
    if (path_.prefix[at] <= std::max(floor, incumbent_.value)) continue;
    const std::int32_t rank = path_.order[at];
    --frame.pos;
    branch.bound = path_.prefix[at];
    branch.chosen.assign(path_.chosen.begin(),
                         path_.chosen.begin() + static_cast<std::ptrdiff_t>(frame.chosen));
    branch.chosen.push_back(ranked_.vertexAt[static_cast<std::size_t>(rank)]);
    std::uint64_t* row = candidateRow(d);
    bits::clear(row, rank);
    branch.candidates.resize(words_);
    branch.sums.resize(w_);
    childOf(row, sumRow(d), rank, branch.candidates.data(), branch.sums.data());
    return true;
  }
  return false;
}

// Changes neither pause_ nor the path, so resume() and giveBranch() still work afterwards.
RobustBranchAndBound::Outcome RobustBranchAndBound::pausedBound(bool timed) {
  if (!pause_.paused) return {};
  return interrupted(pause_.depth, pause_.expanded, timed);
}

// Takes every candidate that has no neighbour among the candidates and no negative scenario
// weight: it excludes nothing and lowers no scenario sum, so some best set of the node holds it.
// For the same reason one record() after the last is enough, as no set on the way is better.
void RobustBranchAndBound::takeIsolated(std::size_t depth) {
  std::uint64_t* row = candidateRow(depth);
  std::int64_t* sums = sumRow(depth);
  Frame& frame = path_.frames[depth];
  bool taken = false;
  for (std::size_t i = 0; i < words_; ++i) {
    // Visits the word as it was: a vertex taken leaves the row, which the
    // later ones are tested against.
    bits::forEachInWord(i, row[i], [&](std::int32_t r) {
      if (!ranked_.harmless[static_cast<std::size_t>(r)]) return;
      const std::uint64_t* adjacent = ranked_.row(r);
      // One neighbour among the candidates settles it.
      for (std::size_t y = 0; y < words_; ++y) {
        if ((adjacent[y] & row[y]) != 0) return;
      }
      bits::clear(row, r);
      path_.chosen.resize(frame.chosen);
      path_.chosen.push_back(ranked_.vertexAt[static_cast<std::size_t>(r)]);
      ++frame.chosen;
      const std::int64_t* add = ranked_.weightsOf(r);
      for (std::size_t j = 0; j < w_; ++j) sums[j] += add[j];
      taken = true;
    });
  }
  if (taken) record(depth);
}

// Prepares a node for branching. Isolated vertices go first because they change the row and the
// sums that the choice of weighting and the budget read.
void RobustBranchAndBound::expand(std::size_t depth) {
  // Step 1.
  takeIsolated(depth);
  // Step 2.
  const std::uint64_t* row = candidateRow(depth);
  const std::size_t j = cover_.cheapestWeighting(row, sumRow(depth));
  Frame& frame = path_.frames[depth];
  const std::int64_t sum = sumRow(depth)[j];
  const std::int64_t divisor = weightings_.divisor[j];
  // All candidates might stay uncovered, so room is made for that many; order is pointed to only
  // after the resize.
  const std::size_t count = bits::count(row, words_);
  if (path_.order.size() < frame.offset + count) {
    path_.order.resize(std::max(frame.offset + count, path_.order.size() * 2));
    path_.prefix.resize(path_.order.size());
  }

  // Step 3: the largest capacity that keeps floor((sum + used) / D) <= best.
  const std::int64_t budget = divisor * incumbent_.value + divisor - 1 - sum;
  std::int64_t used = cover_.cover(row, j, budget, absorbConflicts_);

  // Step 4.
  if (absorbConflicts_) absorber_.absorbUncovered(row, cover_);

  // Step 5: insertion sort, as the list is short.
  std::int32_t* order = path_.order.data();
  std::size_t listed = frame.offset;
  bits::forEach(cover_.uncovered(), words_, [&](std::int32_t r) {
    const std::int64_t residual = cover_.residual(r);
    std::size_t p = listed++;
    while (p > frame.offset && cover_.residual(order[p - 1]) > residual) {
      order[p] = order[p - 1];
      --p;
    }
    order[p] = r;
  });
  // Entry p bounds every set whose last listed vertex is at p or before. Continuing the example
  // with 12 used and residuals 2 and 5, the bounds are 34 / 3 = 11 and 39 / 3 = 13. The second
  // branch is searched first, and if it finds 11 the first is skipped.
  for (std::size_t p = frame.offset; p < listed; ++p) {
    used += cover_.residual(order[p]);
    path_.prefix[p] = floorDiv(sum + used, divisor);
  }
  frame.count = static_cast<std::int32_t>(listed - frame.offset);
  frame.pos = frame.count;
}

// Keeps a part of the search space only if its bound beats the incumbent; the cover counts against
// the budget either way. One slot number indexes bound, rows and sums, and entries stay in place
// after their slot leaves the heap.
void RobustBranchAndBound::addOpen(const std::uint64_t* row, const std::int64_t* sums) {
  const std::int64_t bound = cover_.fullBound(row, sums);
  ++open_.covers;
  if (bound <= incumbent_.value) return;
  const std::size_t slot = open_.bound.size();
  open_.bound.push_back(bound);
  open_.rows.insert(open_.rows.end(), row, row + words_);
  open_.sums.insert(open_.sums.end(), sums, sums + w_);
  open_.heap.push_back(slot);
  std::push_heap(open_.heap.begin(), open_.heap.end(),
                 [&](std::size_t a, std::size_t b) { return open_.bound[a] < open_.bound[b]; });
}

// The rank must already be cleared from row, as its own adjacency does not remove it.
void RobustBranchAndBound::childOf(const std::uint64_t* row, const std::int64_t* sums,
                                   std::int32_t rank, std::uint64_t* childRow,
                                   std::int64_t* childSums) const {
  const std::uint64_t* adjacent = ranked_.row(rank);
  for (std::size_t i = 0; i < words_; ++i) childRow[i] = row[i] & ~adjacent[i];
  const std::int64_t* add = ranked_.weightsOf(rank);
  for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
}

bool RobustBranchAndBound::addBranches(const std::uint64_t* row, const std::int64_t* sums,
                                       const std::int32_t* listed, std::size_t count,
                                       std::chrono::steady_clock::time_point deadline) {
  // Every better set left holds a listed vertex; with b_i as its last listed
  // vertex it holds none of b_(i+1) .. b_count.
  std::vector<std::uint64_t> rest(row, row + words_);
  std::vector<std::uint64_t> child(words_);
  std::vector<std::int64_t> childSums(w_);
  // With b1, b2 and b3 listed, the child of b3 may still hold b1 and b2, that of b2 only b1, and
  // that of b1 neither. On a missed deadline the children added so far remain; adding or keeping
  // the whole parent then overlaps them but leaves the bound valid.
  for (std::size_t i = count; i-- > 0;) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const std::int32_t b = listed[i];
    bits::clear(rest.data(), b);
    childOf(rest.data(), sums, b, child.data(), childSums.data());
    addOpen(child.data(), childSums.data());
  }
  return true;
}

RobustBranchAndBound::Outcome RobustBranchAndBound::interrupted(std::size_t depth,
                                                                bool deepestExpanded, bool timed) {
  open_.bound.clear();
  open_.rows.clear();
  open_.sums.clear();
  open_.heap.clear();
  open_.covers = 0;
  const auto started = std::chrono::steady_clock::now();
  const auto deadline =
      timed ? started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::min(
                                kRefineSeconds, kRefineShare * statistics_.secondsSearched)))
            : std::chrono::steady_clock::time_point::max();
  const std::uint64_t covers = std::min(kRefineCovers + statistics_.nodes / 64, kRefineMost);

  // 1. The open parts of the path, deepest first: of an expanded node its
  // remaining branches, or the node as a whole when time is short; the
  // deepest node itself when not expanded.
  std::int64_t settled = incumbent_.value;
  for (std::size_t d = depth + 1; d-- > 0;) {
    const Frame& frame = path_.frames[d];
    const bool expanded = d < depth || deepestExpanded;
    // In a frame above the deepest, the branch being searched is already gone from the row and
    // from [0, pos), so the parts do not repeat what the deeper frames cover.
    if (!expanded || !addBranches(candidateRow(d), sumRow(d), path_.order.data() + frame.offset,
                                  static_cast<std::size_t>(frame.pos), deadline)) {
      addOpen(candidateRow(d), sumRow(d));
    }
  }

  // 2. Best first, a part of the largest bound is replaced by its branches
  // (its set alone counts as settled) while the budget lasts; a part whose
  // branches the deadline cuts short stays as it was.
  auto less = [&](std::size_t a, std::size_t b) { return open_.bound[a] < open_.bound[b]; };
  std::vector<std::uint64_t> row(words_);
  std::vector<std::int64_t> sums(w_);
  std::vector<std::int32_t> listed;
  while (!open_.heap.empty() && open_.covers < covers &&
         std::chrono::steady_clock::now() < deadline) {
    std::pop_heap(open_.heap.begin(), open_.heap.end(), less);
    const std::size_t slot = open_.heap.back();
    open_.heap.pop_back();
    // Copied out because addOpen() appends to the same vectors and may move them.
    std::copy_n(open_.rows.begin() + static_cast<std::ptrdiff_t>(slot * words_), words_,
                row.begin());
    std::copy_n(open_.sums.begin() + static_cast<std::ptrdiff_t>(slot * w_), w_, sums.begin());
    const std::size_t j = cover_.cheapestWeighting(row.data(), sums.data());
    const std::int64_t divisor = weightings_.divisor[j];
    // Sets within the covered vertices cannot beat the incumbent, so only the uncovered ones need
    // branches. Their order does not matter here, as each child gets its own full bound.
    cover_.cover(row.data(), j, divisor * incumbent_.value + divisor - 1 - sums[j], false);
    listed.clear();
    bits::forEach(cover_.uncovered(), words_, [&](std::int32_t r) { listed.push_back(r); });
    if (!addBranches(row.data(), sums.data(), listed.data(), listed.size(), deadline)) {
      // The slot's data was never erased, so pushing its number back restores the part.
      open_.heap.push_back(slot);
      std::push_heap(open_.heap.begin(), open_.heap.end(), less);
      break;
    }
    // The part's own set, with no vertex added, belongs to none of its branches, and record() has
    // not seen it.
    std::int64_t value = sums[0];
    for (std::size_t s = 1; s < k_; ++s) value = std::min(value, sums[s]);
    settled = std::max(settled, value);
  }
  Outcome outcome{false, settled};
  // The heap's front has the largest bound of the parts left, so with settled it covers every set
  // not ruled out.
  if (!open_.heap.empty()) outcome.bound = std::max(outcome.bound, open_.bound[open_.heap.front()]);
  return outcome;
}

}  // namespace robust_mis
