/*
 * Improves a start set by tabu search. Each iteration scores, for every vertex, dropping it if it
 * is a member, adding it if it has no set neighbour, or swapping it with its one set neighbour,
 * then makes the best permitted move even when that lowers the score. Vertices that just left are
 * barred for a while, so the search does not walk straight back. TabuState keeps its counts and
 * sums current through each change, which lets a candidate be scored without touching the set. A
 * long stall forces random vertices in.
 */
#include "search/robust_tabu_search.h"

#include <algorithm>
#include <limits>

#include "model/split_mix64.h"
#include "search/set_score.h"

namespace robust_mis {

namespace {

constexpr std::int64_t kTenure = 7;
constexpr std::int64_t kStall = 4000;
constexpr int kForced = 3;

// The current set, with each vertex's number of set neighbours and the sum of
// their numbers (for a vertex with one set neighbour, that neighbour), and the
// scenario sums, the fixed vertices' included.
class TabuState {
 public:
  explicit TabuState(const RobustProblem& problem)
      : problem_(problem),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        inSet_(static_cast<std::size_t>(problem.vertexCount), 0),
        tight_(static_cast<std::size_t>(problem.vertexCount), 0),
        neighbourSum_(static_cast<std::size_t>(problem.vertexCount), 0),
        sums_(problem.fixedSums),
        trial_(k_, 0) {}

  // Membership is not checked: v must be outside when `in` is true and inside when it is false, or
  // its weights and neighbour counts would be applied twice.
  void change(std::int32_t v, bool in) {
    const auto index = static_cast<std::size_t>(v);
    inSet_[index] = in ? 1 : 0;
    const std::int64_t* weights = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) sums_[s] += in ? weights[s] : -weights[s];
    for (const std::int32_t u : problem_.neighbours[index]) {
      tight_[static_cast<std::size_t>(u)] += in ? 1 : -1;
      neighbourSum_[static_cast<std::size_t>(u)] += in ? v : -v;
    }
  }
  bool contains(std::int32_t v) const { return inSet_[static_cast<std::size_t>(v)] != 0; }
  std::int32_t tight(std::int32_t v) const { return tight_[static_cast<std::size_t>(v)]; }
  // Meaningful only while tight(v) is 1. With set neighbours 4 and 9 the sum is 13; once 4 leaves
  // it is 9, the one that remains, so no neighbour list is scanned.
  std::int32_t onlySetNeighbour(std::int32_t v) const {
    return static_cast<std::int32_t>(neighbourSum_[static_cast<std::size_t>(v)]);
  }

  SetScore score() const { return scoreOf(sums_.data()); }
  // The score after putting `in` in and taking `out` out (-1: none).
  SetScore scoreAfter(std::int32_t in, std::int32_t out) {
    // trial_ has its k_ entries from construction, so scoring a candidate allocates nothing.
    std::copy(sums_.begin(), sums_.end(), trial_.begin());
    if (in >= 0) {
      const std::int64_t* weights = problem_.weightsOf(in);
      for (std::size_t s = 0; s < k_; ++s) trial_[s] += weights[s];
    }
    if (out >= 0) {
      const std::int64_t* weights = problem_.weightsOf(out);
      for (std::size_t s = 0; s < k_; ++s) trial_[s] -= weights[s];
    }
    return scoreOf(trial_.data());
  }

  std::vector<std::int32_t> members() const {
    std::vector<std::int32_t> result;
    for (std::int32_t v = 0; v < problem_.vertexCount; ++v) {
      if (contains(v)) result.push_back(v);
    }
    return result;
  }

 private:
  SetScore scoreOf(const std::int64_t* sums) const { return scoreOfSums(sums, k_); }

  const RobustProblem& problem_;
  std::size_t k_;
  std::vector<char> inSet_;
  std::vector<std::int32_t> tight_;
  std::vector<std::int64_t> neighbourSum_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int64_t> trial_;
};

}  // namespace

std::vector<std::int32_t> robustTabuSearch(const RobustProblem& problem,
                                           const std::vector<std::int32_t>& start,
                                           const TabuSearchOptions& options) {
  const std::int32_t n = problem.vertexCount;
  TabuState state(problem);
  // The start must hold distinct, pairwise non-adjacent vertices; the moves below then keep the
  // set independent.
  for (const std::int32_t v : start) state.change(v, true);
  std::vector<std::int32_t> best = state.members();
  SetScore bestScore = state.score();
  if (n == 0) return best;

  SplitMix64 random(options.seed);
  // The iteration from which a vertex that left may come back.
  std::vector<std::int64_t> freeFrom(static_cast<std::size_t>(n), 0);
  SetScore phaseBest = bestScore;
  std::int64_t phaseImproved = 0;
  std::int64_t improved = 0;
  for (std::int64_t iteration = 0; iteration < options.iterations; ++iteration) {
    if ((iteration & 255) == 0 && options.shouldStop && options.shouldStop()) break;
    // The allowance grows with the run. With patience 1000 and the last best at iteration 3000,
    // the search goes on until iteration 6001, where 3001 exceeds 6001 / 2 = 3000.
    if (options.patience > 0 && iteration - improved > std::max(options.patience, iteration / 2)) {
      break;
    }

    // 1. The best move; `ties` counts the equal ones met for the uniform pick.
    std::int32_t moveIn = -1;
    std::int32_t moveOut = -1;
    SetScore moveScore;
    std::uint64_t ties = 0;
    for (std::int32_t v = 0; v < n; ++v) {
      std::int32_t in = -1;
      std::int32_t out = -1;
      if (state.contains(v)) {
        out = v;
      } else if (state.tight(v) <= 1) {
        in = v;
        if (state.tight(v) == 1) out = state.onlySetNeighbour(v);
      } else {
        continue;
      }
      const SetScore after = state.scoreAfter(in, out);
      // Only entering is barred, never leaving. A barred vertex is still let in when the move
      // would beat the best score met so far.
      if (in >= 0 && freeFrom[static_cast<std::size_t>(in)] > iteration && !(bestScore < after)) {
        continue;
      }
      if (ties == 0 || moveScore < after) {
        moveScore = after;
        ties = 1;
      } else if (after == moveScore) {
        // The second equal move replaces the first with chance 1/2, the third with chance 1/3, and
        // so on, which leaves each of them equally likely without storing a list.
        if (random.below(++ties) != 0) continue;
      } else {
        continue;
      }
      moveIn = in;
      moveOut = out;
    }

    // 2. Make it; a stalled phase ends with a perturbation instead.
    if (ties != 0) {
      if (moveOut >= 0) {
        state.change(moveOut, false);
        // A vertex leaving at iteration 100 gets 108 plus a draw of 0 to 6, so it may return from
        // some iteration between 108 and 114.
        freeFrom[static_cast<std::size_t>(moveOut)] =
            iteration + 1 + kTenure + static_cast<std::int64_t>(random.below(kTenure));
      }
      if (moveIn >= 0) state.change(moveIn, true);
      const SetScore now = state.score();
      if (bestScore < now) {
        bestScore = now;
        best = state.members();
        improved = iteration;
      }
      if (phaseBest < now) {
        phaseBest = now;
        phaseImproved = iteration;
      }
    }
    // This also runs when every move was barred and nothing changed above.
    if (iteration - phaseImproved > kStall) {
      for (int f = 0; f < kForced; ++f) {
        const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
        if (state.contains(v)) continue;
        // The set neighbours leave first to keep the set independent. They get no bar, so later
        // moves may bring them back at once.
        for (const std::int32_t u : problem.neighbours[static_cast<std::size_t>(v)]) {
          if (state.contains(u)) state.change(u, false);
        }
        state.change(v, true);
      }
      // The phase is measured from the perturbed score, usually a lower one; against the old phase
      // best, the recovery would not count as progress.
      phaseBest = state.score();
      phaseImproved = iteration;
    }
  }
  return best;
}

}  // namespace robust_mis
