#include "exact/problem_reductions.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <functional>

#include "model/bit_row.h"

namespace robust_mis {

namespace {

class Reducer {
 public:
  explicit Reducer(const RobustProblem& problem)
      : problem_(problem),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        words_(problem.words),
        alive_(problem.words, 0),
        queued_(static_cast<std::size_t>(problem.vertexCount), 1),
        state_(static_cast<std::size_t>(problem.vertexCount), State::kOpen),
        bitRows_(problem.hasBitRows()),
        scratch_(bitRows_ ? problem.words : 0),
        mark_(bitRows_ ? 0 : static_cast<std::size_t>(problem.vertexCount), 0) {
    for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
      bits::set(alive_.data(), v);
      queue_.push_back(v);
    }
  }

  void run(const std::function<bool()>& shouldStop) {
    // A visit may cost a row per neighbour: on the largest graphs far more
    // than the clock's reading, so the question comes before each.
    while (!queue_.empty()) {
      if (shouldStop()) return;
      const std::int32_t v = queue_.front();
      queue_.pop_front();
      queued_[static_cast<std::size_t>(v)] = 0;
      if (state_[static_cast<std::size_t>(v)] != State::kOpen) continue;
      if (simplicial(v)) {
        fix(v);
        continue;
      }
      dominate(v);
    }
  }

  bool isFixed(std::int32_t v) const {
    return state_[static_cast<std::size_t>(v)] == State::kFixed;
  }
  bool isOpen(std::int32_t v) const { return state_[static_cast<std::size_t>(v)] == State::kOpen; }

 private:
  enum class State : char { kOpen, kFixed, kRemoved };

  // w_s(v) >= w_s(u) in every scenario.
  bool atLeast(std::int32_t v, std::int32_t u) const {
    const std::int64_t* a = problem_.weightsOf(v);
    const std::int64_t* b = problem_.weightsOf(u);
    for (std::size_t s = 0; s < k_; ++s) {
      if (a[s] < b[s]) return false;
    }
    return true;
  }

  // The alive neighbours of v, in scratch_.
  const std::uint64_t* aliveNeighbours(std::int32_t v) {
    const std::uint64_t* row = problem_.adjacencyRow(v);
    for (std::size_t i = 0; i < words_; ++i) scratch_[i] = row[i] & alive_[i];
    return scratch_.data();
  }

  bool simplicial(std::int32_t v) {
    const std::int64_t* weights = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) {
      if (weights[s] < 0) return false;
    }
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (isOpen(u) && !atLeast(v, u)) return false;
    }
    if (!bitRows_) return cliqueByMarks(v);
    const std::uint64_t* around = aliveNeighbours(v);
    // Each alive neighbour must be joined to every other one.
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (!isOpen(u)) continue;
      const std::uint64_t* row = problem_.adjacencyRow(u);
      for (std::size_t i = 0; i < words_; ++i) {
        std::uint64_t others = around[i];
        if (i == bits::wordOf(u)) others &= ~bits::bitOf(u);
        if ((others & ~row[i]) != 0) return false;
      }
    }
    return true;
  }

  // Marks the open neighbours of v (a fresh stamp); returns how many.
  std::int32_t markOpenNeighbours(std::int32_t v) {
    ++stamp_;
    std::int32_t count = 0;
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (!isOpen(u)) continue;
      mark_[static_cast<std::size_t>(u)] = stamp_;
      ++count;
    }
    return count;
  }
  // How many marked vertices neighbour u.
  std::int32_t markedAround(std::int32_t u) const {
    std::int32_t count = 0;
    for (const std::int32_t x : problem_.neighboursOf(u)) {
      if (mark_[static_cast<std::size_t>(x)] == stamp_) ++count;
    }
    return count;
  }

  // Whether the open neighbours of v form a clique, on the arrays: each sees
  // all the others. Costs the degrees of v's neighbours.
  bool cliqueByMarks(std::int32_t v) {
    const std::int32_t count = markOpenNeighbours(v);
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (isOpen(u) && markedAround(u) != count - 1) return false;
    }
    return true;
  }

  void dominate(std::int32_t v) {
    if (!bitRows_) {
      dominateByMarks(v);
      return;
    }
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (!isOpen(u) || !atLeast(v, u)) continue;
      // N[v] within N[u]: every alive neighbour of v but u is u's neighbour.
      const std::uint64_t* around = aliveNeighbours(v);
      const std::uint64_t* row = problem_.adjacencyRow(u);
      bool within = true;
      for (std::size_t i = 0; i < words_ && within; ++i) {
        std::uint64_t others = around[i];
        if (i == bits::wordOf(u)) others &= ~bits::bitOf(u);
        within = (others & ~row[i]) == 0;
      }
      if (within) remove(u, State::kRemoved);
    }
  }

  // The same test on the arrays, in the same order: the marks follow the
  // removals, as the bit rows' alive neighbours do.
  void dominateByMarks(std::int32_t v) {
    std::int32_t count = markOpenNeighbours(v);
    const std::int32_t stamp = stamp_;
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (!isOpen(u) || !atLeast(v, u)) continue;
      if (markedAround(u) != count - 1) continue;
      remove(u, State::kRemoved);
      // remove() leaves the marks alone.
      assert(stamp_ == stamp);
      mark_[static_cast<std::size_t>(u)] = stamp - 1;
      --count;
    }
  }

  void fix(std::int32_t v) {
    state_[static_cast<std::size_t>(v)] = State::kFixed;
    bits::clear(alive_.data(), v);
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (isOpen(u)) remove(u, State::kRemoved);
    }
  }

  // A vertex leaves: its alive neighbours may now meet a rule.
  void remove(std::int32_t u, State state) {
    state_[static_cast<std::size_t>(u)] = state;
    bits::clear(alive_.data(), u);
    for (const std::int32_t x : problem_.neighboursOf(u)) {
      if (isOpen(x) && queued_[static_cast<std::size_t>(x)] == 0) {
        queued_[static_cast<std::size_t>(x)] = 1;
        queue_.push_back(x);
      }
    }
  }

  const RobustProblem& problem_;
  const std::size_t k_;
  const std::size_t words_;
  std::vector<std::uint64_t> alive_;
  std::vector<char> queued_;
  std::vector<State> state_;
  // Whether the rules read the bit rows (fast on dense problems) or, without
  // them, the neighbour arrays with marks; the results are the same.
  const bool bitRows_;
  std::vector<std::uint64_t> scratch_;
  std::vector<std::int32_t> mark_;
  std::int32_t stamp_ = 0;
  std::deque<std::int32_t> queue_;
};

}  // namespace

ProblemReduction reduceProblem(const RobustProblem& problem) {
  return reduceProblem(problem, [] { return false; });
}

ProblemReduction reduceProblem(const RobustProblem& problem,
                               const std::function<bool()>& shouldStop) {
  Reducer reducer(problem);
  reducer.run(shouldStop);

  ProblemReduction reduction;
  RobustProblem& reduced = reduction.problem;
  const std::int32_t n = problem.vertexCount;
  const auto k = static_cast<std::size_t>(problem.scenarioCount);
  std::vector<std::int32_t> number(static_cast<std::size_t>(n), -1);
  for (std::int32_t v = 0; v < n; ++v) {
    if (reducer.isOpen(v)) {
      number[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(reduction.fromVertex.size());
      reduction.fromVertex.push_back(v);
    } else if (reducer.isFixed(v)) {
      reduction.fixed.push_back(v);
    } else {
      reduction.removed.push_back(v);
    }
  }

  if (!reduction.changed()) {
    reduction.fromVertex.clear();
    return reduction;
  }
  reduced.vertexCount = static_cast<std::int32_t>(reduction.fromVertex.size());
  reduced.scenarioCount = problem.scenarioCount;
  reduced.words = bits::wordsFor(reduced.vertexCount);
  reduced.fixedVertices = problem.fixedVertices;
  reduced.fixedSums = problem.fixedSums;
  for (const std::int32_t v : reduction.fixed) {
    reduced.fixedVertices.push_back(problem.originalVertex[static_cast<std::size_t>(v)]);
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::size_t s = 0; s < k; ++s) reduced.fixedSums[s] += weights[s];
  }
  std::sort(reduced.fixedVertices.begin(), reduced.fixedVertices.end());
  const bool bitRows = problem.hasBitRows();
  if (bitRows) {
    reduced.adjacency.assign(static_cast<std::size_t>(reduced.vertexCount) * reduced.words, 0);
  }
  reduced.neighbourOffsets.reserve(reduction.fromVertex.size() + 1);
  reduced.weights.reserve(reduction.fromVertex.size() * k);
  for (std::int32_t a = 0; a < reduced.vertexCount; ++a) {
    const std::int32_t v = reduction.fromVertex[static_cast<std::size_t>(a)];
    reduced.originalVertex.push_back(problem.originalVertex[static_cast<std::size_t>(v)]);
    const std::int64_t* weights = problem.weightsOf(v);
    reduced.weights.insert(reduced.weights.end(), weights, weights + k);
    // The neighbours come in ascending order, as the numbering keeps order.
    for (const std::int32_t u : problem.neighboursOf(v)) {
      const std::int32_t b = number[static_cast<std::size_t>(u)];
      if (b < 0) continue;
      if (bitRows) {
        bits::set(reduced.adjacency.data() + static_cast<std::size_t>(a) * reduced.words, b);
      }
      reduced.neighbourTargets.push_back(b);
    }
    reduced.neighbourOffsets.push_back(static_cast<std::int64_t>(reduced.neighbourTargets.size()));
  }
  return reduction;
}

std::vector<std::int32_t> expandedSet(const ProblemReduction& reduction,
                                      const std::vector<std::int32_t>& set) {
  std::vector<std::int32_t> expanded = reduction.fixed;
  for (const std::int32_t v : set) {
    expanded.push_back(reduction.changed() ? reduction.fromVertex[static_cast<std::size_t>(v)] : v);
  }
  std::sort(expanded.begin(), expanded.end());
  return expanded;
}

}  // namespace robust_mis
