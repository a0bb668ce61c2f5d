#include "search/robust_local_search.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "model/split_mix64.h"
#include "search/set_score.h"

namespace robust_mis {

namespace {

// A round's result is kept when its robust value is at most this share below
// the best value met (threshold accepting); otherwise the round is undone.
constexpr double kSlack = 0.08;

// The current set with what the moves need: how many set neighbours each
// vertex has, the scenario sums (the fixed vertices' included, as they decide
// which scenario binds), and an undo log of the changes of a round.
class SearchState {
 public:
  explicit SearchState(const RobustProblem& problem)
      : problem_(problem),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        inSet_(static_cast<std::size_t>(problem.vertexCount), 0),
        tight_(static_cast<std::size_t>(problem.vertexCount), 0),
        bits_(problem.words, 0),
        sums_(problem.fixedSums) {}

  void add(std::int32_t v) {
    change(v, true);
    if (logging_) log_.push_back(v);
  }
  void remove(std::int32_t v) {
    change(v, false);
    if (logging_) log_.push_back(~v);
  }

  // Starts logging the changes so that undo() can take them back.
  void beginRound() {
    log_.clear();
    logging_ = true;
  }
  void commit() { logging_ = false; }
  void undo() {
    logging_ = false;
    for (auto entry = log_.rbegin(); entry != log_.rend(); ++entry) {
      if (*entry >= 0) {
        change(*entry, false);
      } else {
        change(~*entry, true);
      }
    }
  }

  bool contains(std::int32_t v) const { return inSet_[static_cast<std::size_t>(v)] != 0; }
  std::int32_t tight(std::int32_t v) const { return tight_[static_cast<std::size_t>(v)]; }

  // The set neighbours of v, at most `limit` of them, into `out`.
  std::int32_t setNeighbours(std::int32_t v, std::int32_t* out, std::int32_t limit) const {
    const std::uint64_t* row = problem_.adjacencyRow(v);
    std::int32_t count = 0;
    for (std::size_t w = 0; w < problem_.words && count < limit; ++w) {
      for (std::uint64_t x = row[w] & bits_[w]; x != 0 && count < limit; x &= x - 1) {
        out[count++] = static_cast<std::int32_t>(w * 64) + std::countr_zero(x);
      }
    }
    return count;
  }

  SetScore score() const { return scoreOf(sums_.data()); }
  SetScore scoreOf(const std::int64_t* sums) const { return scoreOfSums(sums, k_); }

  // The score after putting v in and taking `out` (its set neighbours) out.
  SetScore scoreAfter(std::int32_t v, const std::int32_t* out, std::int32_t outCount) {
    scratch_.assign(sums_.begin(), sums_.end());
    const std::int64_t* in = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) scratch_[s] += in[s];
    for (std::int32_t i = 0; i < outCount; ++i) {
      const std::int64_t* gone = problem_.weightsOf(out[i]);
      for (std::size_t s = 0; s < k_; ++s) scratch_[s] -= gone[s];
    }
    return scoreOf(scratch_.data());
  }

  std::vector<std::int32_t> members() const {
    std::vector<std::int32_t> result;
    for (std::int32_t v = 0; v < problem_.vertexCount; ++v) {
      if (contains(v)) result.push_back(v);
    }
    return result;
  }

 private:
  void change(std::int32_t v, bool in) {
    const auto index = static_cast<std::size_t>(v);
    inSet_[index] = in ? 1 : 0;
    bits_[index >> 6] ^= std::uint64_t{1} << (v & 63);
    const std::int64_t* weights = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) sums_[s] += in ? weights[s] : -weights[s];
    for (const std::int32_t u : problem_.neighbours[index]) {
      tight_[static_cast<std::size_t>(u)] += in ? 1 : -1;
    }
  }

  const RobustProblem& problem_;
  std::size_t k_;
  std::vector<char> inSet_;
  std::vector<std::int32_t> tight_;
  std::vector<std::uint64_t> bits_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int64_t> scratch_;
  std::vector<std::int32_t> log_;
  bool logging_ = false;
};

// Of four random vertices, the outside one with fewest set neighbours (the
// first drawn on ties); -1 when all four are inside. Four draws.
std::int32_t pickOutside(const SearchState& state, std::int32_t n, SplitMix64& random) {
  std::int32_t chosen = -1;
  for (int draw = 0; draw < 4; ++draw) {
    const auto v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
    if (state.contains(v)) continue;
    if (chosen < 0 || state.tight(v) < state.tight(chosen)) chosen = v;
  }
  return chosen;
}

// Applies improving moves until none is left.
void descend(SearchState& state, const RobustProblem& problem, SplitMix64& random) {
  const std::int32_t n = problem.vertexCount;
  if (n == 0) return;
  std::int32_t out[2];
  // A full cycle without an improving move ends the descent.
  std::int32_t v = static_cast<std::int32_t>(random.below(static_cast<std::uint64_t>(n)));
  std::int32_t sinceImprovement = 0;
  SetScore current = state.score();
  while (sinceImprovement < n) {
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
  SearchState state(problem);
  SplitMix64 random(options.seed);

  // 1. The best start, then a first descent.
  std::vector<std::int32_t> best;
  SetScore bestScore = state.score();
  for (const auto& start : starts) {
    SearchState trial(problem);
    for (const std::int32_t v : start) trial.add(v);
    if (bestScore < trial.score()) {
      bestScore = trial.score();
      best = start;
    }
  }
  for (const std::int32_t v : best) state.add(v);
  descend(state, problem, random);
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
      for (const std::int32_t u : problem.neighbours[static_cast<std::size_t>(v)]) {
        if (state.contains(u)) state.remove(u);
      }
      state.add(v);
    }
    descend(state, problem, random);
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
