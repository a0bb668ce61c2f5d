#include "exact/robust_tabu_search.h"

#include <algorithm>

#include "exact/local_search_state.h"
#include "model/split_mix64.h"

namespace robust_mis {

namespace {

constexpr int kForced = 3;

}  // namespace

std::vector<std::int32_t> robustTabuSearch(const RobustProblem& problem,
                                           const std::vector<std::int32_t>& start,
                                           const TabuSearchOptions& options) {
  const std::int32_t n = problem.vertexCount;
  LocalSearchState state(problem);
  for (const std::int32_t v : start) state.add(v);
  std::vector<std::int32_t> best = state.members();
  SetScore bestScore = state.score();
  if (n == 0) return best;

  SplitMix64 random(options.seed);
  const std::int64_t tenure = std::max<std::int64_t>(options.tenure, 1);
  // The iteration from which a vertex that left may come back.
  std::vector<std::int64_t> freeFrom(static_cast<std::size_t>(n), 0);
  SetScore phaseBest = bestScore;
  std::int64_t phaseImproved = 0;
  std::int64_t improved = 0;
  for (std::int64_t iteration = 0; iteration < options.iterations; ++iteration) {
    if ((iteration & 255) == 0 && options.shouldStop && options.shouldStop()) break;
    if (options.patience > 0 && iteration - improved > std::max(options.patience, iteration / 2)) {
      break;
    }

    // 1. The best move; `ties` counts the equal ones met for the uniform pick.
    std::int32_t moveIn = -1;
    std::int32_t moveOut = -1;
    SetScore moveScore;
    std::uint64_t ties = 0;
    std::int64_t scored = 0;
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
      const SetScore after = state.scoreAfter(in, &out, out >= 0 ? 1 : 0);
      ++scored;
      if (in >= 0 && freeFrom[static_cast<std::size_t>(in)] > iteration && !(bestScore < after)) {
        continue;
      }
      if (ties == 0 || moveScore < after) {
        moveScore = after;
        ties = 1;
      } else if (after == moveScore) {
        if (random.below(++ties) != 0) continue;
      } else {
        continue;
      }
      moveIn = in;
      moveOut = out;
    }

    // 2. Make it; a stalled phase ends with a perturbation instead.
    bool bestImproved = false;
    if (ties != 0) {
      if (moveOut >= 0) {
        state.remove(moveOut);
        freeFrom[static_cast<std::size_t>(moveOut)] =
            iteration + 1 + tenure +
            static_cast<std::int64_t>(random.below(static_cast<std::uint64_t>(tenure)));
      }
      if (moveIn >= 0) state.add(moveIn);
      const SetScore now = state.score();
      if (bestScore < now) {
        bestScore = now;
        best = state.members();
        improved = iteration;
        bestImproved = true;
      }
      if (phaseBest < now) {
        phaseBest = now;
        phaseImproved = iteration;
      }
    }
    if (iteration - phaseImproved > options.stallIterations) {
      for (int f = 0; f < kForced; ++f) {
        const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
        if (!state.contains(v)) state.forceIn(v);
      }
      phaseBest = state.score();
      phaseImproved = iteration;
    }
    if (options.afterIteration &&
        options.afterIteration(TabuIteration{iteration, scored, bestImproved, &best, bestScore})) {
      break;
    }
  }
  return best;
}

}  // namespace robust_mis
