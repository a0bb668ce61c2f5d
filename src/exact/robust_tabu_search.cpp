#include "exact/robust_tabu_search.h"

#include <algorithm>
#include <cstddef>

#include "exact/local_search_state.h"
#include "model/split_mix64.h"

namespace robust_mis {

namespace {

constexpr int kForced = 3;

// The best move among candidates offered one at a time; equal ones are chosen
// among uniformly at random.
class MoveChoice {
 public:
  MoveChoice(LocalSearchState& state, const std::vector<std::int64_t>& freeFrom,
             std::int64_t iteration, SetScore bestScore, SplitMix64& random)
      : state_(state),
        freeFrom_(freeFrom),
        iteration_(iteration),
        bestScore_(bestScore),
        random_(random) {}

  // Scores putting `in` in (none: -1) and `out` out (none: -1).
  void offer(std::int32_t in, std::int32_t out) {
    const SetScore after = state_.scoreAfter(in, &out, out >= 0 ? 1 : 0);
    ++scored_;
    // A tabu vertex comes back only for a new best.
    if (in >= 0 && freeFrom_[static_cast<std::size_t>(in)] > iteration_ && !(bestScore_ < after)) {
      return;
    }
    if (ties_ == 0 || score_ < after) {
      score_ = after;
      ties_ = 1;
    } else if (after == score_) {
      if (random_.below(++ties_) != 0) return;
    } else {
      return;
    }
    in_ = in;
    out_ = out;
  }
  // An outside vertex that can be added or swapped in.
  void offerOutside(std::int32_t v) {
    if (state_.tight(v) == 0) {
      offer(v, -1);
    } else if (state_.tight(v) == 1) {
      offer(v, state_.onlySetNeighbour(v));
    }
  }

  bool found() const { return ties_ != 0; }
  std::int32_t in() const { return in_; }
  std::int32_t out() const { return out_; }
  std::int64_t scored() const { return scored_; }

 private:
  LocalSearchState& state_;
  const std::vector<std::int64_t>& freeFrom_;
  std::int64_t iteration_;
  SetScore bestScore_;
  SplitMix64& random_;
  std::int32_t in_ = -1;
  std::int32_t out_ = -1;
  SetScore score_;
  std::uint64_t ties_ = 0;
  std::int64_t scored_ = 0;
};

// Offers every vertex of `list`, or `limit` drawn at random when it is longer.
// `toMove` turns a vertex into its move.
template <typename ToMove>
void offerSome(const std::vector<std::int32_t>& list, std::int32_t limit, SplitMix64& random,
               ToMove toMove) {
  const auto size = static_cast<std::uint64_t>(list.size());
  if (size <= static_cast<std::uint64_t>(limit)) {
    // The list may change order, never size, while it is read: moves are
    // only scored here.
    for (std::size_t i = 0; i < list.size(); ++i) toMove(list[i]);
    return;
  }
  for (std::int32_t i = 0; i < limit; ++i) toMove(list[random.below(size)]);
}

}  // namespace

std::vector<std::int32_t> robustTabuSearch(const RobustProblem& problem,
                                           const std::vector<std::int32_t>& start,
                                           const TabuSearchOptions& options) {
  const std::int32_t n = problem.vertexCount;
  LocalSearchState state(problem);
  for (const std::int32_t v : start) state.add(v);
  state.markBest();
  SetScore bestScore = state.score();
  if (n == 0) return state.bestMembers();

  SplitMix64 random(options.seed);
  const std::int64_t tenure = std::max<std::int64_t>(options.tenure, 1);
  const std::int32_t window = std::max(options.window, 0);
  const std::int32_t samples = std::max(options.samples, 0);
  // The iteration from which a vertex that left may come back.
  std::vector<std::int64_t> freeFrom(static_cast<std::size_t>(n), 0);
  // The vertices the last move put in or took out.
  std::int32_t moved[2] = {-1, -1};
  // The next vertex of the window, which walks around the graph.
  std::int32_t cursor = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
  SetScore phaseBest = bestScore;
  std::int64_t phaseImproved = 0;
  std::int64_t improved = 0;
  for (std::int64_t iteration = 0; iteration < options.iterations; ++iteration) {
    if ((iteration & 255) == 0 && options.shouldStop && options.shouldStop()) break;
    if (options.patience > 0 && iteration - improved > std::max(options.patience, iteration / 2)) {
      break;
    }

    // 1. The best move among the candidates.
    MoveChoice choice(state, freeFrom, iteration, bestScore, random);
    offerSome(state.freeVertices(), window, random, [&](std::int32_t v) { choice.offer(v, -1); });
    // The window's vertices lie next to each other in memory: on a large
    // graph they cost far less than as many drawn at random.
    for (std::int32_t i = 0; i < window; ++i) {
      if (state.contains(cursor)) {
        choice.offer(-1, cursor);
      } else {
        choice.offerOutside(cursor);
      }
      if (++cursor == n) cursor = 0;
    }
    offerSome(state.oneTightVertices(), samples, random,
              [&](std::int32_t v) { choice.offer(v, state.onlySetNeighbour(v)); });
    offerSome(state.memberList(), samples, random, [&](std::int32_t v) { choice.offer(-1, v); });
    for (const std::int32_t v : moved) {
      if (v < 0) continue;
      for (const std::int32_t u : problem.neighboursOf(v)) {
        if (!state.contains(u)) choice.offerOutside(u);
      }
    }

    // 2. Make it; a stalled phase ends with a perturbation instead.
    bool bestImproved = false;
    moved[0] = moved[1] = -1;
    if (choice.found()) {
      if (choice.out() >= 0) {
        state.remove(choice.out());
        freeFrom[static_cast<std::size_t>(choice.out())] =
            iteration + 1 + tenure +
            static_cast<std::int64_t>(random.below(static_cast<std::uint64_t>(tenure)));
      }
      if (choice.in() >= 0) state.add(choice.in());
      moved[0] = choice.in();
      moved[1] = choice.out();
      const SetScore now = state.score();
      if (bestScore < now) {
        bestScore = now;
        state.markBest();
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
        options.afterIteration(
            TabuIteration{iteration, choice.scored(), bestImproved, &state, bestScore})) {
      break;
    }
  }
  return state.bestMembers();
}

}  // namespace robust_mis
