#include "exact/robust_local_search.h"

#include <algorithm>
#include <cstdlib>

#include "exact/local_search_state.h"
#include "model/split_mix64.h"

namespace robust_mis {

namespace {

// A round's result is kept when its robust value is at most this share below
// the best value met (threshold accepting); otherwise the round is undone.
constexpr double kSlack = 0.08;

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

// Applies improving moves until none is left, or until `shouldStop` (when
// set), asked every 1024 candidates, says yes.
void descend(LocalSearchState& state, const RobustProblem& problem, SplitMix64& random,
             const std::function<bool()>& shouldStop) {
  const std::int32_t n = problem.vertexCount;
  if (n == 0) return;
  std::int32_t out[2];
  // A full cycle without an improving move ends the descent.
  std::int32_t v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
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

}  // namespace

std::vector<std::int32_t> robustLocalSearch(const RobustProblem& problem,
                                            const std::vector<std::vector<std::int32_t>>& starts,
                                            const LocalSearchOptions& options) {
  LocalSearchState state(problem);
  SplitMix64 random(options.seed);

  // 1. The best start, then a first descent.
  std::vector<std::int32_t> best;
  SetScore bestScore = state.score();
  for (const auto& start : starts) {
    LocalSearchState trial(problem);
    for (const std::int32_t v : start) trial.add(v);
    if (bestScore < trial.score()) {
      bestScore = trial.score();
      best = start;
    }
  }
  for (const std::int32_t v : best) state.add(v);
  descend(state, problem, random, options.shouldStop);
  if (bestScore < state.score()) bestScore = state.score();
  best = state.members();

  // 2. Rounds of perturbation and descent.
  const std::int32_t n = problem.vertexCount;
  for (std::int64_t round = 0; round < options.rounds && n > 0; ++round) {
    if (options.shouldStop && options.shouldStop()) break;
    state.beginRound();
    const std::int32_t forced = 1 + static_cast<std::int32_t>(random.below(2));
    for (std::int32_t f = 0; f < forced; ++f) {
      const std::int32_t v = pickOutside(state, n, random);
      if (v < 0) break;
      state.forceIn(v);
    }
    descend(state, problem, random, options.shouldStop);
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
      best = state.members();
    }
  }
  return best;
}

}  // namespace robust_mis
