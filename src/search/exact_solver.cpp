/*
 * Searches for the independent set whose smallest scenario sum is largest, by branch and bound.
 * solveExact checks the start lists, builds the robust problem and lets local search supply a
 * first incumbent, whose value becomes the floor of a BranchAndBound over the kept vertices. Its
 * pruning bounds come from clique covers weighed under every row of Weightings. When that search
 * completes and canonicalTies is set, canonicalSet runs further searches on the same object to
 * choose among the optimal sets. One StopWatch serves all these stages and stays fired, and the
 * node count runs on from search to search.
 */
#include "search/exact_solver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "model/vertex_set.h"
#include "population/seed_population.h"
#include "search/robust_local_search.h"
#include "search/robust_problem.h"

namespace robust_mis {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMinusInfinity = std::numeric_limits<std::int64_t>::min();

// floor(a / d) for d > 0. Integer division truncates towards zero, so a negative inexact quotient
// is one too high: -7 / 2 gives -3, corrected to -4.
std::int64_t floorDiv(std::int64_t a, std::int64_t d) {
  std::int64_t q = a / d;
  if (a % d != 0 && a < 0) --q;
  return q;
}

// The end of a solve: a deadline, a stop flag, a node limit, or none.
class StopWatch {
 public:
  // A limit of zero or less means no deadline; deadline_ is then left unset and must not be read
  // without testing limited_.
  StopWatch(double limitSeconds, const std::atomic<bool>* flag, std::uint64_t nodeLimit)
      : start_(Clock::now()), flag_(flag), limited_(limitSeconds > 0), nodeLimit_(nodeLimit) {
    if (limited_) {
      deadline_ = start_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(limitSeconds));
    }
  }
  // Checks the flag, the node count and the clock; once fired, stays fired.
  bool fired(std::uint64_t nodes = 0) {
    // status_ doubles as the latch: anything but kOptimal means an earlier call fired, and that
    // first reason is kept. When several reasons hold at once, the flag wins over the node limit
    // and the node limit over the clock.
    if (status_ != ExactStatus::kOptimal) return true;
    // Relaxed order is enough because just the flag's own value matters here; no other data is
    // read on the strength of it.
    if (flag_ != nullptr && flag_->load(std::memory_order_relaxed)) {
      status_ = ExactStatus::kInterrupted;
    } else if (nodeLimit_ != 0 && nodes >= nodeLimit_) {
      status_ = ExactStatus::kNodeLimit;
    } else if (limited_ && Clock::now() >= deadline_) {
      status_ = ExactStatus::kTimeLimit;
    }
    return status_ != ExactStatus::kOptimal;
  }
  ExactStatus status() const { return status_; }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  Clock::time_point start_;
  Clock::time_point deadline_;
  const std::atomic<bool>* flag_;
  bool limited_;
  // 0 means no limit. The branch and bound polls at every 1024th node, so a limit of 1500 takes
  // effect at node 2048.
  std::uint64_t nodeLimit_;
  ExactStatus status_ = ExactStatus::kOptimal;
};

// The weightings the bound is taken over: row j is a vector of non-negative
// integer multipliers of the scenarios; the first scenarioCount rows are the
// scenarios themselves. A set's weight under row j divided by the row's sum
// is at least its robust value.
struct Weightings {
  std::int32_t count = 0;
  std::vector<std::int64_t> multipliers;  // [j * k + s]
  std::vector<std::int64_t> divisor;      // sum of row j
  std::vector<std::int64_t> vertexWeights;  // [v * count + j]

  // `row` needs one entry per scenario, since rows are found by the stride k, and a positive sum,
  // since bounds are divided by it.
  void add(const std::vector<std::int64_t>& row) {
    multipliers.insert(multipliers.end(), row.begin(), row.end());
    std::int64_t sum = 0;
    for (const std::int64_t x : row) sum += x;
    divisor.push_back(sum);
    ++count;
  }
  // Scenario sums to weighting sums.
  void weigh(const std::int64_t* scenarioSums, std::size_t k, std::int64_t* out) const {
    // With rows (1,0), (0,1), (1,1) and scenario sums (4, 9) this writes 4, 9, 13.
    for (std::int32_t j = 0; j < count; ++j) {
      std::int64_t sum = 0;
      for (std::size_t s = 0; s < k; ++s) {
        sum += multipliers[static_cast<std::size_t>(j) * k + s] * scenarioSums[s];
      }
      out[j] = sum;
    }
  }
};

Weightings makeWeightings(const RobustProblem& problem) {
  Weightings weightings;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  // The unit rows must come first and in scenario order: BranchAndBound::record takes the minimum
  // of the first k weighting sums as the robust value.
  for (std::size_t s = 0; s < k; ++s) {
    std::vector<std::int64_t> row(k, 0);
    row[s] = 1;
    weightings.add(row);
  }
  // The plain sum can bound more tightly than any single scenario, because one vertex seldom is
  // the best in all of them. With one scenario it would merely repeat row 0.
  if (k > 1) weightings.add(std::vector<std::int64_t>(k, 1));
  // `count` is the stride of vertexWeights, so the table can be laid out only once the last row
  // has been added.
  const auto count = static_cast<std::size_t>(weightings.count);
  weightings.vertexWeights.resize(static_cast<std::size_t>(problem.vertexCount) * count);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    weightings.weigh(problem.weightsOf(v), k,
                     weightings.vertexWeights.data() + static_cast<std::size_t>(v) * count);
  }
  return weightings;
}

// Depth-first branch and bound below a base set. The bit rows of the
// candidates, the weighting sums, the cover order and the prefix bounds of
// every level live in flat arrays indexed by depth, so the search allocates
// only when it goes deeper than before.
class BranchAndBound {
 public:
  // Problem, weightings and watch are held by reference and must outlive this object. scratch_ has
  // room for two bit rows, the `left` and `clique` of cover().
  BranchAndBound(const RobustProblem& problem, const Weightings& weightings, StopWatch& watch)
      : problem_(problem),
        weightings_(weightings),
        watch_(watch),
        words_(problem.words),
        w_(static_cast<std::size_t>(weightings.count)),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        scratch_(2 * problem.words),
        closed_(w_),
        cliqueMax_(w_) {}

  // A complete outcome leaves `bound` at its default, so read it only when `complete` is false. A
  // search ended by stopAtFirst also counts as complete; found() tells it from an exhausted one.
  struct Outcome {
    bool complete = true;
    // When not complete: no set of the searched part has a larger value.
    std::int64_t bound = kMinusInfinity;
  };

  // Searches the sets base + T, T an independent subset of `candidates`, for
  // one whose robust value exceeds `floor`; `baseSums` are the base's
  // weighting sums. Every better set found raises the floor and is kept in
  // bestSet() (the members of T). With stopAtFirst the search ends at the
  // first such set.
  Outcome search(const std::uint64_t* candidates, const std::int64_t* baseSums, std::int64_t floor,
                 bool stopAtFirst) {
    // The result fields start afresh on each call, while nodes_ and the grown arrays carry over.
    best_ = floor;
    found_ = false;
    bestSet_.clear();
    ensureDepth(1);
    // The candidates are copied because the search clears bits in its rows as it branches.
    std::copy(candidates, candidates + words_, candidateRow(0));
    std::copy(baseSums, baseSums + w_, sumRow(0));
    // The base alone (T empty) may already beat the floor; found() is then true with an empty
    // bestSet().
    record(0);
    if (stopAtFirst && found_) return {};
    frames_[0].offset = 0;
    // The root is covered before the watch is asked, so a search stopped right here still has the
    // root's prefix bounds to report.
    cover(0);
    if (watch_.fired(nodes_)) return interrupted(0);

    std::size_t depth = 0;
    for (;;) {
      Frame& frame = frames_[depth];
      // Prefix bounds never fall along the order, so one that fails to beat best_ settles the
      // whole remaining prefix. With bounds 3, 5, 8 and best_ 5 only the third vertex is branched
      // on. The test for pos == 0 must come first, as it guards the index.
      if (frame.pos == 0 || prefix_[frame.offset + frame.pos - 1] <= best_) {
        if (depth == 0) return {};
        --depth;
        continue;
      }
      const std::int32_t at = --frame.pos;
      const std::int32_t v = order_[frame.offset + static_cast<std::size_t>(at)];
      std::uint64_t* row = candidateRow(depth);
      // Clearing v for good splits the sets by their last vertex in cover order: the child of v
      // sees only vertices placed before it, and later siblings no longer see v. No set is visited
      // twice.
      row[v >> 6] &= ~(std::uint64_t{1} << (v & 63));
      path_[depth] = v;

      // The child lives at index depth + 1, which takes depth + 2 levels.
      ensureDepth(depth + 2);
      std::uint64_t* childRow = candidateRow(depth + 1);
      // ensureDepth may have moved the arrays, so the row is fetched again. `frame` may dangle for
      // the same reason and must not be used from here on.
      row = candidateRow(depth);
      const std::uint64_t* nonAdjacent = problem_.nonAdjacencyRow(v);
      bool empty = true;
      for (std::size_t i = 0; i < words_; ++i) {
        childRow[i] = row[i] & nonAdjacent[i];
        empty = empty && childRow[i] == 0;
      }
      const std::int64_t* sums = sumRow(depth);
      std::int64_t* childSums = sumRow(depth + 1);
      const std::int64_t* add = weightings_.vertexWeights.data() + static_cast<std::size_t>(v) * w_;
      for (std::size_t j = 0; j < w_; ++j) childSums[j] = sums[j] + add[j];
      ++nodes_;
      record(depth + 1);
      if (stopAtFirst && found_) return {};
      if ((nodes_ & 1023) == 0 && watch_.fired(nodes_)) return interrupted(depth);
      // Without candidates the child has nothing to branch on; its set is recorded already, so the
      // loop goes on with the next vertex of this level.
      if (empty) continue;
      ++depth;
      // The levels' slices of order_ and prefix_ are stacked end to end, so covering a child
      // leaves its ancestors' slices intact for the return to them.
      frames_[depth].offset = frames_[depth - 1].offset + frames_[depth - 1].count;
      cover(depth);
    }
  }

  std::int64_t bestValue() const { return best_; }
  bool found() const { return found_; }
  const std::vector<std::int32_t>& bestSet() const { return bestSet_; }
  std::uint64_t nodes() const { return nodes_; }

 private:
  // One level's slice of order_ and prefix_: `count` entries from `offset`, of which the first
  // `pos` are still to be branched on, taken from the back.
  struct Frame {
    std::size_t offset = 0;
    std::int32_t count = 0;
    std::int32_t pos = 0;
  };

  std::uint64_t* candidateRow(std::size_t depth) { return candidates_.data() + depth * words_; }
  std::int64_t* sumRow(std::size_t depth) { return sums_.data() + depth * w_; }

  // Makes room for `depth` levels, at least doubling when it grows. Rows keep their contents, but
  // pointers and references into these arrays become invalid.
  void ensureDepth(std::size_t depth) {
    if (frames_.size() >= depth) return;
    const std::size_t grown = std::max(depth, frames_.size() * 2);
    frames_.resize(grown);
    path_.resize(grown);
    candidates_.resize(grown * words_);
    sums_.resize(grown * w_);
  }

  // The set at `depth` (base plus path_[0..depth-1]) as a candidate incumbent.
  void record(std::size_t depth) {
    const std::int64_t* sums = sumRow(depth);
    std::int64_t value = sums[0];
    for (std::size_t s = 1; s < k_; ++s) value = std::min(value, sums[s]);
    // Strictly better only: a tie keeps the set found first, and found_ stays false when nothing
    // beats the floor.
    if (value > best_) {
      best_ = value;
      found_ = true;
      bestSet_.assign(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(depth));
    }
  }

  // Covers the candidates of `depth` greedily by cliques (each clique grown
  // from its lowest-numbered, i.e. heaviest, free vertex) and stores the
  // vertices in cover order with the bound of every prefix.
  void cover(std::size_t depth) {
    Frame& frame = frames_[depth];
    const std::uint64_t* row = candidateRow(depth);
    std::uint64_t* left = scratch_.data();
    std::uint64_t* clique = scratch_.data() + words_;
    std::size_t count = 0;
    // The slice's size is needed up front, so that order_ and prefix_, which share their indices,
    // are not resized while being filled.
    for (std::size_t i = 0; i < words_; ++i) count += static_cast<std::size_t>(std::popcount(row[i]));
    if (order_.size() < frame.offset + count) {
      order_.resize(std::max(frame.offset + count, order_.size() * 2));
      prefix_.resize(order_.size());
    }
    std::copy(row, row + words_, left);
    std::fill(closed_.begin(), closed_.end(), 0);
    const std::int64_t* sums = sumRow(depth);
    const std::int64_t* divisor = weightings_.divisor.data();
    std::size_t position = frame.offset;
    std::size_t first = 0;
    while (true) {
      while (first < words_ && left[first] == 0) ++first;
      if (first == words_) break;
      // Words before `first` hold no free vertex and are not read below, so stale bits there do no
      // harm.
      std::copy(left + first, left + words_, clique + first);
      std::fill(cliqueMax_.begin(), cliqueMax_.end(), 0);
      std::size_t at = first;
      while (true) {
        while (at < words_ && clique[at] == 0) ++at;
        if (at == words_) break;
        const auto v = static_cast<std::int32_t>(at * 64) + std::countr_zero(clique[at]);
        const std::uint64_t* adjacent = problem_.adjacencyRow(v);
        // Keeps only common neighbours of the clique so far. v's own bit must be absent from its
        // adjacency row: this AND is what drops v from `clique` and moves the scan on.
        for (std::size_t i = at; i < words_; ++i) clique[i] &= adjacent[i];
        left[at] &= ~(std::uint64_t{1} << (v & 63));
        const std::int64_t* weights =
            weightings_.vertexWeights.data() + static_cast<std::size_t>(v) * w_;
        // An independent set takes at most one vertex per clique, so each weighting adds at most
        // its largest weight in the clique. Take sums 0 and a clique of weights (5,1) and (2,4):
        // the first prefix gets min(5, 1, 6/2) = 1, the second min(5, 4, 6/2) = 3, where the sum
        // row is the tightest.
        std::int64_t bound = std::numeric_limits<std::int64_t>::max();
        for (std::size_t j = 0; j < w_; ++j) {
          cliqueMax_[j] = std::max(cliqueMax_[j], weights[j]);
          const std::int64_t total = sums[j] + closed_[j] + cliqueMax_[j];
          // Robust values are integers, so rounding the quotient down keeps the bound valid: a
          // total of 11 over divisor 2 allows at most 5.
          bound = std::min(bound, divisor[j] == 1 ? total : floorDiv(total, divisor[j]));
        }
        order_[position] = v;
        prefix_[position] = bound;
        ++position;
      }
      // The clique can grow no further; its maxima now count in full for every later prefix.
      for (std::size_t j = 0; j < w_; ++j) closed_[j] += cliqueMax_[j];
    }
    frame.count = static_cast<std::int32_t>(count);
    frame.pos = frame.count;
  }

  // The bound of what is left unexplored on the current path.
  Outcome interrupted(std::size_t depth) {
    Outcome outcome{false, best_};
    for (std::size_t d = 0; d <= depth; ++d) {
      const Frame& frame = frames_[d];
      if (frame.pos > 0) {
        outcome.bound = std::max(outcome.bound, prefix_[frame.offset + frame.pos - 1]);
      }
    }
    return outcome;
  }

  const RobustProblem& problem_;
  const Weightings& weightings_;
  StopWatch& watch_;
  std::size_t words_;
  // Must stay declared before closed_ and cliqueMax_, whose initialisers use it: members are
  // initialised in declaration order.
  std::size_t w_;
  std::size_t k_;
  std::vector<Frame> frames_;
  std::vector<std::int32_t> path_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int32_t> order_;
  std::vector<std::int64_t> prefix_;
  std::vector<std::uint64_t> scratch_;
  std::vector<std::int64_t> closed_;
  std::vector<std::int64_t> cliqueMax_;
  std::int64_t best_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
};

// The start lists in kept numbering: dropped vertices left out (they only
// lower sums), fixed ones left out (the problem adds them anyway).
std::vector<std::vector<std::int32_t>> keptStarts(const Graph& graph, const RobustProblem& problem,
                                                  const Population& lists) {
  // -1 marks vertices without a kept number. The lists index this array directly, so their
  // vertices must be in range.
  std::vector<std::int32_t> keptNumber(static_cast<std::size_t>(graph.vertexCount), -1);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    keptNumber[static_cast<std::size_t>(problem.originalVertex[static_cast<std::size_t>(v)])] = v;
  }
  std::vector<std::vector<std::int32_t>> starts;
  for (const VertexList& list : lists) {
    std::vector<std::int32_t> start;
    for (const std::int32_t v : list) {
      const std::int32_t kept = keptNumber[static_cast<std::size_t>(v)];
      if (kept >= 0) start.push_back(kept);
    }
    // A list left empty is still passed on, so starts and lists match one to one.
    starts.push_back(std::move(start));
  }
  return starts;
}

// Throws std::invalid_argument at the first vertex out of range, repeated, or adjacent to another
// of its list. An empty list passes.
void checkStartLists(const Graph& graph, const Population& lists) {
  VertexSet seen(graph.vertexCount);
  for (std::size_t index = 0; index < lists.size(); ++index) {
    const VertexList& list = lists[index];
    const std::string name = "start list " + std::to_string(index);
    seen.clear();
    for (const std::int32_t v : list) {
      if (v < 0 || v >= graph.vertexCount) {
        throw std::invalid_argument(name + ": vertex " + std::to_string(v) + " is out of range");
      }
      if (seen.contains(v)) {
        throw std::invalid_argument(name + ": vertex " + std::to_string(v) + " is listed twice");
      }
      seen.insert(v);
    }
    // Runs after the whole list has passed the range check, since the adjacency test is indexed by
    // these vertices.
    for (const std::int32_t v : list) {
      for (const std::int32_t u : list) {
        if (u != v && graph.adjacency.test(u, v)) {
          throw std::invalid_argument(name + ": vertices " + std::to_string(u) + " and " +
                                      std::to_string(v) + " are adjacent");
        }
      }
    }
  }
}

// The smallest scenario sum of `set` together with the fixed vertices, whose sums are the starting
// point; 0 without scenarios.
std::int64_t scenarioValue(const RobustProblem& problem, const std::vector<std::int32_t>& set) {
  std::vector<std::int64_t> sums = problem.fixedSums;
  for (const std::int32_t v : set) {
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::size_t s = 0; s < sums.size(); ++s) sums[s] += weights[s];
  }
  return sums.empty() ? 0 : *std::min_element(sums.begin(), sums.end());
}

// The canonical optimal set (see ExactOptions::canonicalTies), from an
// optimal set `witness` of value `optimum`. Stops early, keeping an optimal
// set, when the watch fires.
std::vector<std::int32_t> canonicalSet(const RobustProblem& problem, const Weightings& weightings,
                                       BranchAndBound& search, StopWatch& watch,
                                       std::vector<std::int32_t> witness, std::int64_t optimum) {
  // Goes through the vertices in original order and takes each one that some optimal set contains
  // along with those taken before. If {2,5} and {1,7} are the optimal sets and {2,5} is the
  // witness, vertex 1 is tried first, the search completes it with 7, and {1,7} wins.
  const std::int32_t n = problem.vertexCount;
  const std::size_t words = problem.words;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  std::vector<std::int32_t> byOriginal(static_cast<std::size_t>(n));
  for (std::int32_t v = 0; v < n; ++v) byOriginal[static_cast<std::size_t>(v)] = v;
  std::sort(byOriginal.begin(), byOriginal.end(), [&](std::int32_t a, std::int32_t b) {
    return problem.originalVertex[static_cast<std::size_t>(a)] <
           problem.originalVertex[static_cast<std::size_t>(b)];
  });
  std::vector<char> inWitness(static_cast<std::size_t>(n), 0);
  for (const std::int32_t v : witness) inWitness[static_cast<std::size_t>(v)] = 1;

  std::vector<std::int32_t> taken;
  std::vector<std::int64_t> takenSums = problem.fixedSums;
  // Undecided vertices that are not adjacent to a taken one.
  std::vector<std::uint64_t> open(words, 0);
  for (std::int32_t v = 0; v < n; ++v) open[static_cast<std::size_t>(v) >> 6] |= std::uint64_t{1} << (v & 63);
  std::vector<std::uint64_t> candidates(words);
  std::vector<std::int64_t> sums(k);
  std::vector<std::int64_t> baseSums(static_cast<std::size_t>(weightings.count));

  for (const std::int32_t v : byOriginal) {
    const std::uint64_t bit = std::uint64_t{1} << (v & 63);
    std::uint64_t& word = open[static_cast<std::size_t>(v) >> 6];
    if ((word & bit) == 0) continue;
    // Cleared whatever the decision, so a rejected vertex cannot return in a later search's
    // candidates.
    word &= ~bit;
    // The witness is optimal, contains every taken vertex and no rejected one, so its members can
    // be taken without a search.
    bool take = inWitness[static_cast<std::size_t>(v)] != 0;
    if (!take) {
      if (watch.fired(search.nodes())) break;
      const std::int64_t* weights = problem.weightsOf(v);
      for (std::size_t s = 0; s < k; ++s) sums[s] = takenSums[s] + weights[s];
      weightings.weigh(sums.data(), k, baseSums.data());
      const std::uint64_t* nonAdjacent = problem.nonAdjacencyRow(v);
      for (std::size_t i = 0; i < words; ++i) candidates[i] = open[i] & nonAdjacent[i];
      // With the floor at optimum - 1 any set found has exactly the optimal value, so the first
      // one is enough.
      const auto outcome = search.search(candidates.data(), baseSums.data(), optimum - 1, true);
      // Stopped before v was decided; the old witness is still an optimal set.
      if (!outcome.complete) break;
      if (search.found()) {
        take = true;
        // The new witness extends `taken` and v by candidates still open, which keeps the property
        // used above.
        witness = taken;
        witness.push_back(v);
        witness.insert(witness.end(), search.bestSet().begin(), search.bestSet().end());
        std::fill(inWitness.begin(), inWitness.end(), 0);
        for (const std::int32_t u : witness) inWitness[static_cast<std::size_t>(u)] = 1;
      }
    }
    if (!take) continue;
    taken.push_back(v);
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::size_t s = 0; s < k; ++s) takenSums[s] += weights[s];
    const std::uint64_t* nonAdjacent = problem.nonAdjacencyRow(v);
    for (std::size_t i = 0; i < words; ++i) open[i] &= nonAdjacent[i];
  }
  // After a stop `taken` may be just part of an optimal set, so the full witness is returned.
  // Otherwise every vertex is decided and both hold the same set.
  if (watch.status() != ExactStatus::kOptimal) return witness;
  return taken;
}

}  // namespace

const char* exactStatusName(ExactStatus status) {
  switch (status) {
    case ExactStatus::kOptimal:
      return "optimal";
    case ExactStatus::kTimeLimit:
      return "time limit";
    case ExactStatus::kInterrupted:
      return "interrupted";
    case ExactStatus::kNodeLimit:
      return "node limit";
  }
  return "unknown";
}

// The denominator is at least 1, so a value of 0 is no division by zero: bound 210 over value 200
// gives 0.05, bound 3 over value 0 gives 3.
double relativeGap(const ExactResult& result) {
  const auto denominator = static_cast<double>(std::max<std::int64_t>(std::llabs(result.value), 1));
  return static_cast<double>(result.bound - result.value) / denominator;
}

ExactResult solveExact(const Graph& graph, const ExactOptions& options) {
  // Started first, so that checking the input and building the problem count towards the time
  // limit.
  StopWatch watch(options.timeLimitSeconds, options.stopFlag, options.nodeLimit);
  checkStartLists(graph, options.startLists);
  const RobustProblem problem = makeRobustProblem(graph, options.scenarios);
  const auto k = static_cast<std::size_t>(problem.scenarioCount);

  // 1. The first incumbent: greedy seeds and start lists, then local search.
  Population lists = options.startLists;
  // The seeds are built from the graph alone, with no way to pass a choice of scenarios, so they
  // are added only when none was made.
  if (options.scenarios.empty()) {
    for (VertexList& seed : seedsByWeight(graph)) lists.push_back(std::move(seed));
    for (VertexList& seed : seedsByWeightPerDegree(graph)) lists.push_back(std::move(seed));
  }
  LocalSearchOptions localSearch;
  localSearch.seed = options.localSearchSeed;
  // A negative setting means 20 rounds per kept vertex, up to 200000: 500 vertices get 10000
  // rounds, and from 10000 vertices on the cap holds.
  localSearch.rounds = options.localSearchRounds >= 0
                           ? options.localSearchRounds
                           : std::min<std::int64_t>(200000, std::int64_t{20} * problem.vertexCount);
  // No node count is passed, so the node limit cannot fire here. A deadline or flag that does fire
  // stays fired and ends the branch and bound at its root.
  localSearch.shouldStop = [&watch] { return watch.fired(); };
  std::vector<std::int32_t> incumbent =
      robustLocalSearch(problem, keptStarts(graph, problem, lists), localSearch);
  std::int64_t incumbentValue = scenarioValue(problem, incumbent);

  // 2. Branch and bound over all kept vertices.
  const Weightings weightings = makeWeightings(problem);
  BranchAndBound search(problem, weightings, watch);
  std::vector<std::uint64_t> all(problem.words, 0);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    // Bits past the last vertex stay 0; cover() turns every set bit into a vertex number.
    all[static_cast<std::size_t>(v) >> 6] |= std::uint64_t{1} << (v & 63);
  }
  std::vector<std::int64_t> baseSums(static_cast<std::size_t>(weightings.count));
  weightings.weigh(problem.fixedSums.data(), k, baseSums.data());
  // The incumbent's value is the floor, so a complete search that finds nothing proves the
  // incumbent optimal.
  const auto outcome = search.search(all.data(), baseSums.data(), incumbentValue, false);
  if (search.found()) {
    incumbent = search.bestSet();
    incumbentValue = search.bestValue();
  }
  ExactResult result;
  result.status = outcome.complete ? ExactStatus::kOptimal : watch.status();
  result.bound = outcome.complete ? incumbentValue : std::max(incumbentValue, outcome.bound);

  // 3. The canonical one among the optimal sets.
  if (result.status == ExactStatus::kOptimal && options.canonicalTies) {
    // This changes which optimal set is returned, not its value, so the status stays kOptimal even
    // if the watch fires meanwhile.
    incumbent = canonicalSet(problem, weightings, search, watch, incumbent, incumbentValue);
  }

  result.vertices = originalSet(problem, incumbent);
  result.value = incumbentValue;
  // Read after the canonical step, so its searches are counted too.
  result.nodes = search.nodes();
  result.seconds = watch.seconds();
  return result;
}

}  // namespace robust_mis
