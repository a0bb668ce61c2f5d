#include "exact/robust_local_search.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "exact/local_search_state.h"
#include "model/split_mix64.h"

namespace robust_mis {

namespace {

// A round's result is kept when its robust value is at most this share below
// the best value met (threshold accepting); otherwise the round is undone.
constexpr double kSlack = 0.08;

// Up to this many vertices a round's descent goes in cycles over all of them
// (descendInCycles): with several scenarios a move far from the changes can
// become improving when another scenario binds, and on 1000 to 2000
// vertices the cycles gave better values at 2 s than the queue. Beyond, a
// cycle per round would cost more than the rounds are worth.
constexpr std::int32_t kMostCycleVertices = 16384;

// Of four random vertices, the outside one with fewest set neighbours (the
// first drawn on ties); -1 when all four are inside. Four draws.
std::int32_t pickOutside(const LocalSearchState& state, std::int32_t n, SplitMix64& random) {
  std::int32_t chosen = -1;
  for (int draw = 0; draw < 4; ++draw) {
    const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
    if (state.contains(v)) continue;
    if (chosen < 0 || state.tight(v) < state.tight(chosen)) chosen = v;
  }
  return chosen;
}

// The vertices whose moves a descent tries, first in first out, each queued
// at most once at a time.
class Worklist {
 public:
  explicit Worklist(std::int32_t n) : queued_(static_cast<std::size_t>(n), 0) {}

  void push(std::int32_t v) {
    if (queued_[static_cast<std::size_t>(v)] != 0) return;
    queued_[static_cast<std::size_t>(v)] = 1;
    items_.push_back(v);
  }
  // v and its neighbours: the vertices whose moves a change of v alters.
  void pushAround(const RobustProblem& problem, std::int32_t v) {
    push(v);
    for (const std::int32_t u : problem.neighboursOf(v)) push(u);
  }
  bool empty() const { return head_ == items_.size(); }
  std::int32_t pop() {
    const std::int32_t v = items_[head_++];
    queued_[static_cast<std::size_t>(v)] = 0;
    if (head_ == items_.size()) {
      items_.clear();
      head_ = 0;
    }
    return v;
  }

 private:
  std::vector<char> queued_;
  std::vector<std::int32_t> items_;
  std::size_t head_ = 0;
};

// Applies improving moves until none of the queued vertices has one, or until
// `shouldStop` (when set), asked every 1024 candidates, says yes. A move made
// queues the vertices around it, whose moves it changed.
void descend(LocalSearchState& state, const RobustProblem& problem, Worklist& work,
             const std::function<bool()>& shouldStop) {
  std::int32_t out[2];
  SetScore current = state.score();
  for (std::int64_t step = 1; !work.empty(); ++step) {
    if ((step & 1023) == 0 && shouldStop && shouldStop()) return;
    const std::int32_t v = work.pop();
    if (state.contains(v) || state.tight(v) > 2) continue;
    const std::int32_t outCount = state.setNeighbours(v, out, 2);
    const SetScore after = state.scoreAfter(v, out, outCount);
    if (!(current < after)) continue;
    for (std::int32_t i = 0; i < outCount; ++i) state.remove(out[i]);
    state.add(v);
    current = after;
    work.pushAround(problem, v);
    for (std::int32_t i = 0; i < outCount; ++i) work.pushAround(problem, out[i]);
  }
}

// Applies improving moves until a full cycle over the vertices, from a random
// one, meets none: on dense problems, where a move changes the moves of a
// good share of the vertices anyway, cheaper than queueing them.
void descendInCycles(LocalSearchState& state, std::int32_t n, SplitMix64& random,
                     const std::function<bool()>& shouldStop) {
  std::int32_t out[2];
  auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
  std::int32_t sinceImprovement = 0;
  SetScore current = state.score();
  for (std::int64_t step = 1; sinceImprovement < n; ++step) {
    if ((step & 1023) == 0 && shouldStop && shouldStop()) return;
    if (!state.contains(v) && state.tight(v) <= 2) {
      const std::int32_t outCount = state.setNeighbours(v, out, 2);
      const SetScore after = state.scoreAfter(v, out, outCount);
      if (current < after) {
        for (std::int32_t i = 0; i < outCount; ++i) state.remove(out[i]);
        state.add(v);
        current = after;
        sinceImprovement = 0;
      }
    }
    ++sinceImprovement;
    if (++v == n) v = 0;
  }
}

// Whether the average degree is at least a sixteenth of the vertices.
bool dense(const RobustProblem& problem) {
  const auto n = static_cast<std::int64_t>(problem.vertexCount);
  return static_cast<std::int64_t>(problem.neighbourTargets.size()) * 16 >= n * n;
}

}  // namespace

std::vector<std::int32_t> heaviestFirst(const RobustProblem& problem) {
  std::vector<std::int64_t> total(static_cast<std::size_t>(problem.vertexCount), 0);
  for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
    const std::int64_t* weights = problem.weightsOf(v);
    for (std::int32_t s = 0; s < problem.scenarioCount; ++s) {
      total[static_cast<std::size_t>(v)] += weights[s];
    }
  }
  std::vector<std::int32_t> order(static_cast<std::size_t>(problem.vertexCount));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return total[static_cast<std::size_t>(a)] > total[static_cast<std::size_t>(b)];
  });
  return order;
}

std::vector<std::int32_t> robustLocalSearch(const RobustProblem& problem,
                                            const std::vector<std::vector<std::int32_t>>& starts,
                                            const LocalSearchOptions& options) {
  LocalSearchState state(problem);
  SplitMix64 random(options.seed);
  const std::int32_t n = problem.vertexCount;

  // 1. The best start, then a first descent over every vertex, in a cyclic
  // order from a random one.
  const std::vector<std::int32_t>* best = nullptr;
  SetScore bestScore = state.score();
  for (const auto& start : starts) {
    for (const std::int32_t v : start) state.add(v);
    const SetScore score = state.score();
    for (const std::int32_t v : start) state.remove(v);
    if (bestScore < score) {
      bestScore = score;
      best = &start;
    }
  }
  if (best != nullptr) {
    for (const std::int32_t v : *best) state.add(v);
  }
  Worklist work(n);
  if (n > 0) {
    const auto first = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
    const auto at = [&](std::int32_t i) {
      const std::int32_t position = (first + i) % n;
      return options.sweepOrder ? (*options.sweepOrder)[static_cast<std::size_t>(position)]
                                : position;
    };
    for (SetScore before = state.score();;) {
      if (dense(problem)) {
        descendInCycles(state, n, random, options.shouldStop);
        break;
      }
      for (std::int32_t i = 0; i < n; ++i) work.push(at(i));
      descend(state, problem, work, options.shouldStop);
      if (problem.scenarioCount <= 1 || !(before < state.score())) break;
      if (options.shouldStop && options.shouldStop()) break;
      before = state.score();
    }
  }
  bestScore = state.score();
  state.markBest();

  // 2. Rounds of perturbation and descent around the vertices changed.
  const bool cycles = problem.vertexCount <= kMostCycleVertices || dense(problem);
  for (std::int64_t round = 0; round < options.rounds && n > 0; ++round) {
    if (options.shouldStop && options.shouldStop()) break;
    state.beginRound();
    const std::int32_t forced = 1 + static_cast<std::int32_t>(random.below(2));
    for (std::int32_t f = 0; f < forced; ++f) {
      const std::int32_t v = pickOutside(state, n, random);
      if (v < 0) break;
      state.forceIn(v);
    }
    if (cycles) {
      descendInCycles(state, n, random, options.shouldStop);
    } else {
      for (const std::int32_t entry : state.roundLog()) {
        work.pushAround(problem, entry >= 0 ? entry : ~entry);
      }
      descend(state, problem, work, options.shouldStop);
      while (!work.empty()) work.pop();
    }
    const SetScore after = state.score();
    const auto slack =
        static_cast<std::int64_t>(kSlack * static_cast<double>(std::llabs(bestScore.value)));
    if (after.value < bestScore.value - slack) {
      state.undo();
      continue;
    }
    state.commit();
    if (bestScore < after) {
      bestScore = after;
      state.markBest();
    }
  }
  return state.bestMembers();
}

}  // namespace robust_mis
