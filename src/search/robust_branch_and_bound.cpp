/*
 * Finds, by depth-first branch and bound, an independent set of candidates that lifts the smallest
 * scenario sum above a floor. Control stays in one loop in search: expand turns a node into a list
 * of vertices to branch on, with a bound for each prefix of that list, and the loop takes vertices
 * from the list's end and builds child rows and sums one depth further down. Frames, candidate
 * rows and sums are stacks indexed by depth, while the cover's residuals, cliques and marks are
 * shared by all nodes and hold only for the node being expanded. What a node needs after its
 * children have run must therefore lie in its frame, its rows or its stretch of order_ and
 * prefix_. Raising best_ tightens the cut in every open frame, as the loop compares with it again
 * on each return.
 */
#include "search/robust_branch_and_bound.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <numeric>

namespace robust_mis {

namespace {

// Rounds towards minus infinity, for d > 0. C++ division truncates towards zero, so a negative
// inexact quotient needs one step down: -7 / 2 gives -3 with remainder -1, and the result is -4.
// Node sums can be negative, so bounds need this.
std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  std::int64_t q = a / d;
  if (a % d != 0 && a < 0) --q;
  return q;
}

// The mask inside a word; callers pick the word with v >> 6. Vertex 70 is bit 6 of word 1.
std::uint64_t bitOf(std::int32_t v) { return std::uint64_t{1} << (v & 63); }

bool alive_any(const std::uint64_t* row, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    if (row[i] != 0) return true;
  }
  return false;
}

// The lowest set bit of `bits` as an index into the whole row. `bits` must not be 0: countr_zero
// would then give 64, an index belonging to the next word.
std::int32_t bitIndex(std::size_t word, std::uint64_t bits) {
  return static_cast<std::int32_t>(word * 64) + std::countr_zero(bits);
}

}  // namespace

// The cover makes at most one clique per vertex, because each round either brings some residual to
// 0 or spends the budget and ends. That is what the clique arrays are sized for; memberStart_
// needs one entry more, for the end of the last clique.
RobustBranchAndBound::RobustBranchAndBound(const RobustProblem& problem,
                                           const Weightings& weightings, StopWatch& watch)
    : problem_(problem),
      weightings_(weightings),
      watch_(watch),
      words_(problem.words),
      w_(static_cast<std::size_t>(weightings.count)),
      k_(static_cast<std::size_t>(problem.scenarioCount)),
      scratch_(4 * problem.words),
      cliqueBits_((static_cast<std::size_t>(problem.vertexCount) + 1) * problem.words),
      cliqueCapacity_(static_cast<std::size_t>(problem.vertexCount) + 1),
      chain_(static_cast<std::size_t>(problem.vertexCount) + 1),
      queue_(static_cast<std::size_t>(problem.vertexCount) * 4 + 4),
      cliqueMarks_(static_cast<std::size_t>(problem.vertexCount) + 1),
      memberStart_(static_cast<std::size_t>(problem.vertexCount) + 2),
      cliqueOfStart_(static_cast<std::size_t>(problem.vertexCount)),
      cliqueOfEnd_(static_cast<std::size_t>(problem.vertexCount)),
      mark_(static_cast<std::size_t>(problem.vertexCount), 0),
      residual_(static_cast<std::size_t>(problem.vertexCount)),
      members_(static_cast<std::size_t>(problem.vertexCount)),
      totals_(w_) {
  if (const char* share = std::getenv("SHARE")) coverShare_ = std::atof(share);
  // Only the presence of the variable counts, so setting it to an empty text also turns the step
  // off. The same goes for the next switch.
  reduce_ = std::getenv("NORED") == nullptr;
  absorb_ = std::getenv("NOABS") == nullptr;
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
  // The sort must be stable: vertices with equally many neighbours keep the order the problem gave
  // them.
  std::stable_sort(vertexAt_.begin(), vertexAt_.end(), [&](std::int32_t a, std::int32_t b) {
    return problem_.neighbours[static_cast<std::size_t>(a)].size() <
           problem_.neighbours[static_cast<std::size_t>(b)].size();
  });
  // The inverse of vertexAt_. Rows, weights and lists inside the search use ranks; chosen_ and
  // bestSet_ hold the problem's own vertex numbers.
  rankOf_.resize(static_cast<std::size_t>(n));
  for (std::int32_t r = 0; r < n; ++r) rankOf_[static_cast<std::size_t>(vertexAt_[static_cast<std::size_t>(r)])] = r;
  adjacency_.assign(static_cast<std::size_t>(n) * words_, 0);
  weights_.resize(static_cast<std::size_t>(n) * w_);
  // Starts as true for each rank and is cleared by a single negative scenario weight. The test
  // reads the scenario weights, not the weightings, since the value of a set is decided by its
  // scenario sums.
  harmless_.assign(static_cast<std::size_t>(n), 1);
  for (std::int32_t r = 0; r < n; ++r) {
    for (std::int32_t s = 0; s < problem_.scenarioCount; ++s) {
      if (problem_.weightsOf(vertexAt_[static_cast<std::size_t>(r)])[s] < 0) {
        harmless_[static_cast<std::size_t>(r)] = 0;
      }
    }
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

// Makes room for `depth` levels, at least doubling so that repeated growth stays cheap. Existing
// levels keep their contents, but the storage may move: pointers from candidateRow or sumRow and
// references into frames_ taken before the call must not be used after it.
void RobustBranchAndBound::ensureDepth(std::size_t depth) {
  if (frames_.size() >= depth) return;
  const std::size_t grown = std::max(depth, frames_.size() * 2);
  frames_.resize(grown);
  candidates_.resize(grown * words_);
  sums_.resize(grown * w_);
}

// The value is the minimum over the first k_ sums, the scenario sums; the remaining weightings
// only serve bounds. The comparison is strict, so the first of several equal sets is kept. The
// frame's `chosen` and the entries of chosen_ must be up to date before the call.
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
                                                           std::int64_t floor, bool stopAtFirst) {
  // If nothing better turns up, best_ is still the floor and bestSet_ is empty; found_ tells this
  // apart from an improvement by the empty set.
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
  chosen_.clear();
  frames_[0].chosen = 0;
  // The base alone, with nothing added, may already beat the floor.
  record(0);
  if (stopAtFirst && found_) return {};
  frames_[0].offset = 0;
  expand(0);
  if (stopAtFirst && found_) return {};
  if (watch_.fired(nodes_)) return interrupted(0);

  std::size_t depth = 0;
  for (;;) {
    Frame& frame = frames_[depth];
    // Residuals are never negative, so prefix bounds do not fall along the list: when the longest
    // remaining prefix cannot beat best_, no shorter one can, and the whole node is finished. A
    // fresh list starts with bounds above best_, so this cut takes effect once best_ has risen.
    if (frame.pos == 0 || prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1] <= best_) {
      if (depth == 0) return {};
      --depth;
      continue;
    }
    const std::int32_t rank = order_[frame.offset + static_cast<std::size_t>(--frame.pos)];
    // Drops what deeper nodes appended. The node's own set, including the isolated vertices it
    // took, is the first frame.chosen entries.
    chosen_.resize(frame.chosen);
    chosen_.push_back(vertexAt_[static_cast<std::size_t>(rank)]);
    // From here on `frame` may dangle, which is why the next lines index frames_ again and fetch
    // the row pointers only now.
    ensureDepth(depth + 2);
    frames_[depth + 1].chosen = frames_[depth].chosen + 1;
    std::uint64_t* row = candidateRow(depth);
    // Removed from the parent's row as well: this child covers the sets that hold the vertex, so
    // later siblings must not meet it again.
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
    // Without candidates the child is a leaf. It has been recorded, so the loop goes on with the
    // parent's next vertex.
    if (any == 0) continue;
    ++depth;
    // Lists lie one after another in order_ and prefix_. The child starts behind the parent's full
    // list, as the parent still needs its unvisited entries on return.
    frames_[depth].offset =
        frames_[depth - 1].offset + static_cast<std::size_t>(frames_[depth - 1].count);
    expand(depth);
    if (stopAtFirst && found_) return {};
  }
}

void RobustBranchAndBound::takeIsolated(std::size_t depth) {
  std::uint64_t* row = candidateRow(depth);
  std::int64_t* sums = sumRow(depth);
  bool taken = false;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      // A vertex with a negative weight in some scenario could lower the minimum, so it has to
      // stay a choice for the branching.
      if (!harmless_[static_cast<std::size_t>(r)]) continue;
      const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(r) * words_;
      std::uint64_t meets = 0;
      for (std::size_t y = 0; y < words_; ++y) meets |= adjacent[y] & row[y];
      if (meets != 0) continue;
      // Changing the row during the scan does no harm: x is a copy of the word, and a vertex
      // without candidate neighbours affects no other vertex's test.
      row[i] &= ~bitOf(r);
      chosen_.resize(frames_[depth].chosen);
      chosen_.push_back(vertexAt_[static_cast<std::size_t>(r)]);
      ++frames_[depth].chosen;
      const std::int64_t* add = weights_.data() + static_cast<std::size_t>(r) * w_;
      for (std::size_t j = 0; j < w_; ++j) sums[j] += add[j];
      taken = true;
    }
  }
  // One call after the loop is enough, because each vertex taken leaves every scenario sum equal
  // or higher.
  if (taken) record(depth);
}

// Needs the finished cover, and must run before absorbConflict. cliqueOfEnd_ plays three parts: a
// count per candidate, then a write cursor, and at last the end of the range. Counts 2, 0, 3 give
// starts 0, 2, 2 and, after filling, ends 2, 2, 5.
void RobustBranchAndBound::indexCliques(const std::uint64_t* row) {
  // Members of each clique (CSR by clique), then the cliques of each
  // candidate: cliqueOf_[cliqueOfStart_[r] .. cliqueOfEnd_[r]).
  std::size_t members = 0;
  memberStart_[0] = 0;
  // Only the candidates' counters are reset. Entries of other vertices stay stale, so readers must
  // keep to vertices of `row`.
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      cliqueOfEnd_[static_cast<std::size_t>(bitIndex(i, x))] = 0;
    }
  }
  for (std::size_t c = 0; c < cliques_; ++c) {
    const std::uint64_t* bits = cliqueBits_.data() + c * words_;
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = bits[i]; x != 0; x &= x - 1) {
        const std::int32_t r = bitIndex(i, x);
        if (members == memberList_.size()) memberList_.resize(2 * members + 64);
        memberList_[members++] = r;
        ++cliqueOfEnd_[static_cast<std::size_t>(r)];
      }
    }
    memberStart_[c + 1] = members;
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

// Suppose b has residual 4, clique {p, q} capacity 5 and clique {s, t} capacity 3, with b next to
// p and s, and q next to t. Taking b leaves q and t as single members; taking q then empties {s,
// t}. The slice is min(4, 5, 3) = 3, leaving b with 1 and the capacities at 2 and 0. The two
// cliques still count 8 in the cover's total, so the bound adds 8 + 1 instead of 8 + 4.
bool RobustBranchAndBound::absorbConflict(std::int32_t b, const std::uint64_t* row,
                                          std::int64_t minCapacity) {
  // A new epoch makes all earlier marks invalid without clearing them. It is never reset between
  // nodes or searches, and as it is raised before use, the initial stamp 0 never matches.
  const std::uint64_t epoch = ++epoch_;
  // Local views of the scratch arrays, so that the loops keep them in
  // registers.
  CliqueMark* marks = cliqueMarks_.data();
  std::uint64_t* vertexMark = mark_.data();
  const std::size_t* memberStart = memberStart_.data();
  const std::int32_t* memberList = memberList_.data();
  const std::size_t* cliqueOf = cliqueOf_.data();
  const std::size_t* cliqueOfStart = cliqueOfStart_.data();
  const std::size_t* cliqueOfEnd = cliqueOfEnd_.data();
  const std::int64_t* capacity = cliqueCapacity_.data();
  std::size_t* queue = queue_.data();
  const std::uint64_t* adjacency = adjacency_.data();
  const std::size_t words = words_;
  // A clique's mark is valid in this attempt only when stamped with the
  // epoch; otherwise its live count is its size and its state "open" (or
  // "out of play" when its capacity is too small to take part).
  auto mark = [&](std::size_t c) -> CliqueMark& {
    CliqueMark& m = marks[c];
    if (m.stamp != epoch) {
      m.stamp = epoch;
      m.live = static_cast<std::int32_t>(memberStart[c + 1] - memberStart[c]);
      // minCapacity is at least 0, so a clique sliced down to 0 takes no further part. Together
      // with b's positive residual this makes each slice at least 1.
      m.state = capacity[c] > minCapacity ? kOpen : kOutOfPlay;
    }
    return m;
  };
  std::size_t chained = 0;
  std::size_t queued = 0;
  std::size_t next = 0;
  std::size_t conflict = kNoClique;
  // Takes r: its cliques are satisfied; its candidate neighbours excluded.
  auto take = [&](std::int32_t r) {
    const auto index = static_cast<std::size_t>(r);
    vertexMark[index] = epoch;
    // This must come before the neighbours are excluded. The other members of r's cliques are
    // neighbours of r, and excluding them while the clique is open would count it down as if it
    // were failing.
    for (std::size_t m = cliqueOfStart[index]; m < cliqueOfEnd[index]; ++m) {
      CliqueMark& of = mark(cliqueOf[m]);
      if (of.state == kOpen) of.state = kOutOfPlay;
    }
    const std::uint64_t* adjacent = adjacency + index * words;
    for (std::size_t i = 0; i < words; ++i) {
      for (std::uint64_t x = adjacent[i] & row[i]; x != 0; x &= x - 1) {
        const auto out = static_cast<std::size_t>(bitIndex(i, x));
        // Already taken or excluded in this attempt; going on would lower its cliques' live counts
        // twice.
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
          // One live member left: the clique can contribute only through that vertex, so it waits
          // in the queue to force it.
          if (of.live == 1) queue[queued++] = c;
        }
      }
    }
  };
  take(b);
  while (conflict == kNoClique && next < queued) {
    const std::size_t c = queue[next++];
    CliqueMark& of = mark(c);
    // Another forced vertex may have satisfied the clique since it was queued.
    if (of.state != kOpen) continue;
    std::int32_t unit = -1;
    for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      // Excluded and taken vertices carry the same mark. An open clique with live count 1 has no
      // taken member, so exactly one member is unmarked and `unit` is always found.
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
  // The clauses of the chain and the emptied one, with b's, cannot all
  // hold: slice the smallest weight among them off each.
  chain_[chained++] = conflict;
  std::int64_t delta = residual_[static_cast<std::size_t>(b)];
  for (std::size_t m = 0; m < chained; ++m) delta = std::min(delta, cliqueCapacity_[chain_[m]]);
  // With b and m cliques in the conflict, at most m of these m + 1 can contribute. The m slices
  // stay in the cover's total and pay for that; b's slice is dropped. Lowering the capacities
  // keeps the same slices from being used for a second conflict.
  residual_[static_cast<std::size_t>(b)] -= delta;
  for (std::size_t m = 0; m < chained; ++m) cliqueCapacity_[chain_[m]] -= delta;
  return true;
}

// Must follow takeIsolated, which changes both the row and the sums. The estimate only picks a
// weighting and bounds nothing itself. With a share of 0.3, sum 40, total 100 and divisor 2 give
// 35, while sum 10, total 60 and divisor 1 give 28 and win.
void RobustBranchAndBound::rankWeightings(std::size_t depth) {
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
  firstChoice_ = 0;
  secondChoice_ = w_ > 1 ? 1 : 0;
  double first = 0;
  double second = 0;
  for (std::size_t j = 0; j < w_; ++j) {
    const double estimate =
        (static_cast<double>(sums[j]) + coverShare_ * static_cast<double>(totals_[j])) /
        static_cast<double>(weightings_.divisor[j]);
    // The first pass fills the first choice and the second pass always fills the other, so the
    // starting zeros of `first` and `second` are never compared. On a tie the lower index stays
    // ahead.
    if (j == 0 || estimate < first) {
      secondChoice_ = firstChoice_;
      second = first;
      firstChoice_ = j;
      first = estimate;
    } else if (j == 1 || estimate < second) {
      secondChoice_ = j;
      second = estimate;
    }
  }
}

void RobustBranchAndBound::expand(std::size_t depth) {
  // 1. Isolated harmless candidates join the set at once.
  if (reduce_) takeIsolated(depth);
  rankWeightings(depth);
  Frame& frame = frames_[depth];
  const std::uint64_t* row = candidateRow(depth);
  std::size_t count = 0;
  for (std::size_t i = 0; i < words_; ++i) count += static_cast<std::size_t>(std::popcount(row[i]));
  // Twice the candidate count, because a second list may be written behind the first before one of
  // them is kept.
  if (order_.size() < frame.offset + 2 * count) {
    order_.resize(std::max(frame.offset + 2 * count, order_.size() * 2));
    prefix_.resize(order_.size());
  }
  std::size_t listed = coverWith(depth, firstChoice_, kNone, frame.offset);
  // Read once per process. 1 tries the second-best weighting alone; a larger number tries the best
  // two added together.
  static const int second = std::getenv("SECOND") ? std::atoi(std::getenv("SECOND")) : 0;
  if (listed > 0 && second > 0 && w_ > 1) {
    // A second try, listed after the first; the shorter list wins.
    const std::size_t other = second == 1 ? coverWith(depth, secondChoice_, kNone, frame.offset + listed)
                                          : coverWith(depth, firstChoice_, secondChoice_, frame.offset + listed);
    if (other < listed) {
      std::copy(order_.begin() + static_cast<std::ptrdiff_t>(frame.offset + listed),
                order_.begin() + static_cast<std::ptrdiff_t>(frame.offset + listed + other),
                order_.begin() + static_cast<std::ptrdiff_t>(frame.offset));
      // The bounds must move with their list: they belong to the weighting that made it and cannot
      // be recomputed from the other one.
      std::copy(prefix_.begin() + static_cast<std::ptrdiff_t>(frame.offset + listed),
                prefix_.begin() + static_cast<std::ptrdiff_t>(frame.offset + listed + other),
                prefix_.begin() + static_cast<std::ptrdiff_t>(frame.offset));
      listed = other;
    }
  }
  frame.count = static_cast<std::int32_t>(listed);
  frame.pos = frame.count;
}

std::size_t RobustBranchAndBound::coverWith(std::size_t depth, std::size_t j, std::size_t also,
                                            std::size_t offset) {
  const std::uint64_t* row = candidateRow(depth);
  const std::int64_t* sums = sumRow(depth);
  // Two weightings combine by adding sums, weights and divisors: if D1 and D2 times the value are
  // bounded separately, so is (D1 + D2) times the value.
  const std::int64_t sum = sums[j] + (also == kNone ? 0 : sums[also]);
  const std::int64_t divisor =
      weightings_.divisor[j] + (also == kNone ? 0 : weightings_.divisor[also]);
  // The candidates still to cover: those of positive weight, or all of them
  // when the budget is negative (then nothing at all can be covered).
  const std::int64_t budget = divisor * best_ + divisor - 1 - sum;
  std::uint64_t* alive = scratch_.data();
  std::uint64_t* clique = scratch_.data() + words_;
  for (std::size_t i = 0; i < words_; ++i) {
    alive[i] = 0;
    for (std::uint64_t x = row[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t* of = weights_.data() + static_cast<std::size_t>(r) * w_;
      const std::int64_t weight = of[j] + (also == kNone ? 0 : of[also]);
      residual_[static_cast<std::size_t>(r)] = std::max<std::int64_t>(weight, 0);
      // A candidate of weight 0 or less cannot raise this sum, so it needs no cover unless the
      // budget is already negative.
      if (weight > 0 || budget < 0) alive[i] |= bitOf(r);
    }
  }

  // 2. Cliques within the budget.
  std::int64_t used = 0;
  std::size_t first = 0;
  cliques_ = 0;
  while (budget >= 0 && used < budget) {
    while (first < words_ && alive[first] == 0) ++first;
    if (first == words_) break;
    // Words before `first` are empty in alive and stay so, since bits are only cleared. Their old
    // contents in clique are never read.
    for (std::size_t i = first; i < words_; ++i) clique[i] = alive[i];
    std::size_t size = 0;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    for (std::size_t at = first;;) {
      while (at < words_ && clique[at] == 0) ++at;
      if (at == words_) break;
      const std::int32_t r = bitIndex(at, clique[at]);
      const std::uint64_t* adjacent = adjacency_.data() + static_cast<std::size_t>(r) * words_;
      clique[at] &= ~bitOf(r);
      // Keeps only common neighbours of the members so far, so whichever bit is picked next
      // extends the clique.
      for (std::size_t i = at; i < words_; ++i) clique[i] &= adjacent[i];
      members_[size++] = r;
      capacity = std::min(capacity, residual_[static_cast<std::size_t>(r)]);
    }
    // Capped so that `used` never passes the budget. With adjacent residuals 5 and 3 and budget 4,
    // the first clique gets 3 and leaves 2 and 0; the next gets min(2, 1) = 1, and the first
    // vertex is listed with residual 1.
    capacity = std::min(capacity, budget - used);
    used += capacity;
    std::uint64_t* bits = cliqueBits_.data() + cliques_ * words_;
    for (std::size_t i = 0; i < words_; ++i) bits[i] = 0;
    cliqueCapacity_[cliques_++] = capacity;
    for (std::size_t m = 0; m < size; ++m) {
      const std::int32_t r = members_[m];
      bits[static_cast<std::size_t>(r) >> 6] |= bitOf(r);
      std::int64_t& left = residual_[static_cast<std::size_t>(r)];
      left -= capacity;
      if (left == 0) alive[static_cast<std::size_t>(r) >> 6] &= ~bitOf(r);
    }
  }

  // 3. Absorb what conflicts among the cliques allow.
  static const int absorbLimit = std::getenv("ABSL") ? std::atoi(std::getenv("ABSL")) : 1000000;
  std::size_t aliveCount = 0;
  for (std::size_t i = 0; i < words_; ++i) aliveCount += static_cast<std::size_t>(std::popcount(alive[i]));
  if (absorb_ && budget >= 0 && cliques_ > 0 && aliveCount > 0 && aliveCount <= static_cast<std::size_t>(absorbLimit)) {
    indexCliques(row);
    for (std::size_t i = 0; i < words_; ++i) {
      for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) {
        const std::int32_t r = bitIndex(i, x);
        static const int capDiv = std::getenv("CAPDIV") ? std::atoi(std::getenv("CAPDIV")) : 0;
        // With CAPDIV 3 and residual 10 this is 3, so only cliques of capacity 4 or more take
        // part. It is fixed before the loop and does not follow the shrinking residual.
        const std::int64_t minCapacity = capDiv > 0 ? (residual_[static_cast<std::size_t>(r)] - 1) / capDiv : 0;
        // Ends because each success lowers the residual by at least 1. A vertex brought to 0
        // counts as covered and leaves the branching list.
        while (residual_[static_cast<std::size_t>(r)] > 0 && absorbConflict(r, row, minCapacity)) {
        }
        if (residual_[static_cast<std::size_t>(r)] == 0) alive[i] &= ~bitOf(r);
      }
    }
  }

  // 3. The branching list, smallest residual first (insertion sort: the list
  // is short), with the bounds of its prefixes.
  std::size_t listed = offset;
  for (std::size_t i = 0; i < words_; ++i) {
    for (std::uint64_t x = alive[i]; x != 0; x &= x - 1) {
      const std::int32_t r = bitIndex(i, x);
      const std::int64_t left = residual_[static_cast<std::size_t>(r)];
      std::size_t p = listed++;
      // The strict comparison keeps vertices of equal residual in rank order.
      while (p > offset && residual_[static_cast<std::size_t>(order_[p - 1])] > left) {
        order_[p] = order_[p - 1];
        --p;
      }
      order_[p] = r;
    }
  }
  for (std::size_t p = offset; p < listed; ++p) {
    // `used` still holds the full clique total, unchanged by the absorption. With sum 20, divisor
    // 3, 12 used and residuals 1 and 4, the prefix bounds are 33 / 3 = 11 and 37 / 3, floored to
    // 12.
    used += residual_[static_cast<std::size_t>(order_[p])];
    prefix_[p] = floorDiv(sum + used, divisor);
  }
  return listed - offset;
}


RobustBranchAndBound::Outcome RobustBranchAndBound::interrupted(std::size_t depth) const {
  Outcome outcome{false, best_};
  for (std::size_t d = 0; d <= depth; ++d) {
    const Frame& frame = frames_[d];
    // With pos at 0 the frame has no branch left to take, and the index below would fall before
    // its own list.
    if (frame.pos > 0) {
      outcome.bound =
          std::max(outcome.bound, prefix_[frame.offset + static_cast<std::size_t>(frame.pos) - 1]);
    }
  }
  return outcome;
}

}  // namespace robust_mis
