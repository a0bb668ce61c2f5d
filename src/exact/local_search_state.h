#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "exact/robust_problem.h"

namespace robust_mis {

// How the local searches compare sets: by robust value (the smallest scenario
// sum), ties by the total of all scenario sums, which rewards progress in the
// scenarios that do not bind yet.
struct SetScore {
  std::int64_t value = 0;
  std::int64_t total = 0;
  friend bool operator<(const SetScore& a, const SetScore& b) {
    return a.value != b.value ? a.value < b.value : a.total < b.total;
  }
  friend bool operator==(const SetScore& a, const SetScore& b) = default;
};

// The score of a set with scenario sums sums[0 .. k); with no scenario, 0.
inline SetScore scoreOfSums(const std::int64_t* sums, std::size_t k) {
  SetScore score{k == 0 ? 0 : std::numeric_limits<std::int64_t>::max(), 0};
  for (std::size_t s = 0; s < k; ++s) {
    score.value = std::min(score.value, sums[s]);
    score.total += sums[s];
  }
  return score;
}

// The set a local search works on, with what its moves need, all kept up in
// O(degree + k) per change and never by a pass over every vertex:
//   - how many set neighbours each vertex has, and for a vertex with one or
//     two, which ones (from the sum and the sum of squares of their numbers);
//   - the outside vertices without set neighbours (free), those with exactly
//     one (one-tight), and the members, each as a list in no useful order
//     that can be sampled;
//   - the scenario sums (the fixed vertices' included, as they decide which
//     scenario binds);
//   - an undo log of the changes of a round;
//   - the best set marked so far (markBest), updated in the changes since.
// Only the problem's neighbour arrays are read, never its bit rows: the
// state is the same whether the problem has them or not.
class LocalSearchState {
 public:
  // The empty set, marked as the best.
  explicit LocalSearchState(const RobustProblem& problem)
      : problem_(problem),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        inSet_(size(), 0),
        bestIn_(size(), 0),
        dirty_(size(), 0),
        tight_(size(), 0),
        neighbourSum_(size(), 0),
        neighbourSquares_(size(), 0),
        kind_(size(), Kind::kFree),
        position_(size(), 0),
        sums_(problem.fixedSums),
        scratch_(k_, 0) {
    auto& free = lists_[static_cast<std::size_t>(Kind::kFree)];
    free.resize(size());
    for (std::int32_t v = 0; v < problem.vertexCount; ++v) {
      free[static_cast<std::size_t>(v)] = v;
      position_[static_cast<std::size_t>(v)] = v;
    }
  }

  void add(std::int32_t v) {
    change(v, true);
    if (logging_) log_.push_back(v);
  }
  void remove(std::int32_t v) {
    change(v, false);
    if (logging_) log_.push_back(~v);
  }
  // Puts outside vertex v in and its set neighbours out (the perturbation of
  // both local searches), in the order of v's neighbour list.
  void forceIn(std::int32_t v) {
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (tight(v) == 0) break;
      if (contains(u)) remove(u);
    }
    add(v);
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
  // The changes since beginRound: v for an add, ~v for a removal.
  const std::vector<std::int32_t>& roundLog() const { return log_; }

  bool contains(std::int32_t v) const { return inSet_[static_cast<std::size_t>(v)] != 0; }
  std::int32_t tight(std::int32_t v) const { return tight_[static_cast<std::size_t>(v)]; }
  // Meaningful when v has exactly one set neighbour.
  std::int32_t onlySetNeighbour(std::int32_t v) const {
    return static_cast<std::int32_t>(neighbourSum_[static_cast<std::size_t>(v)]);
  }

  // The set neighbours of v, at most `limit` of them, ascending, into `out`:
  // O(1) when v has at most two, else a walk along v's neighbours.
  std::int32_t setNeighbours(std::int32_t v, std::int32_t* out, std::int32_t limit) const {
    const auto index = static_cast<std::size_t>(v);
    const std::int32_t count = tight_[index];
    if (count == 0 || limit <= 0) return 0;
    if (count == 1) {
      out[0] = onlySetNeighbour(v);
      return 1;
    }
    if (count == 2) {
      // a + b = S and a^2 + b^2 = Q give (b - a)^2 = 2Q - S^2, exact in
      // wrapping arithmetic as it is below 2^62.
      const auto sum = static_cast<std::uint64_t>(neighbourSum_[index]);
      const std::uint64_t square = 2 * neighbourSquares_[index] - sum * sum;
      auto gap = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(square)));
      while (gap * gap > square) --gap;
      while ((gap + 1) * (gap + 1) <= square) ++gap;
      out[0] = static_cast<std::int32_t>((sum - gap) / 2);
      if (limit >= 2) out[1] = static_cast<std::int32_t>((sum + gap) / 2);
      return std::min(limit, 2);
    }
    std::int32_t found = 0;
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      if (found == limit) break;
      if (contains(u)) out[found++] = u;
    }
    return found;
  }

  SetScore score() const { return scoreOfSums(sums_.data(), k_); }

  // The score after putting `in` in (none when -1) and taking `out` out.
  SetScore scoreAfter(std::int32_t in, const std::int32_t* out, std::int32_t outCount) {
    std::copy(sums_.begin(), sums_.end(), scratch_.begin());
    if (in >= 0) {
      const std::int64_t* weights = problem_.weightsOf(in);
      for (std::size_t s = 0; s < k_; ++s) scratch_[s] += weights[s];
    }
    for (std::int32_t i = 0; i < outCount; ++i) {
      const std::int64_t* gone = problem_.weightsOf(out[i]);
      for (std::size_t s = 0; s < k_; ++s) scratch_[s] -= gone[s];
    }
    return scoreOfSums(scratch_.data(), k_);
  }

  // The outside vertices without set neighbours, those with exactly one, and
  // the members; each list changes order as vertices come and go.
  const std::vector<std::int32_t>& freeVertices() const { return list(Kind::kFree); }
  const std::vector<std::int32_t>& oneTightVertices() const { return list(Kind::kOneTight); }
  const std::vector<std::int32_t>& memberList() const { return list(Kind::kMember); }

  // The members, ascending: a pass over every vertex.
  std::vector<std::int32_t> members() const { return ascending(inSet_); }

  // Marks the set as the best: costs the vertices changed since the last mark.
  void markBest() {
    for (const std::int32_t v : dirtyList_) {
      bestIn_[static_cast<std::size_t>(v)] = inSet_[static_cast<std::size_t>(v)];
      dirty_[static_cast<std::size_t>(v)] = 0;
    }
    dirtyList_.clear();
  }
  // The set last marked, ascending: a pass over every vertex.
  std::vector<std::int32_t> bestMembers() const { return ascending(bestIn_); }

 private:
  enum class Kind : char { kFree, kOneTight, kMember, kOther };

  std::size_t size() const { return static_cast<std::size_t>(problem_.vertexCount); }
  const std::vector<std::int32_t>& list(Kind kind) const {
    return lists_[static_cast<std::size_t>(kind)];
  }
  std::vector<std::int32_t> ascending(const std::vector<char>& in) const {
    std::vector<std::int32_t> result;
    for (std::int32_t v = 0; v < problem_.vertexCount; ++v) {
      if (in[static_cast<std::size_t>(v)] != 0) result.push_back(v);
    }
    return result;
  }

  // Moves v to the list its membership and set neighbours call for.
  void place(std::int32_t v) {
    const auto index = static_cast<std::size_t>(v);
    const Kind kind = inSet_[index] != 0   ? Kind::kMember
                      : tight_[index] == 0 ? Kind::kFree
                      : tight_[index] == 1 ? Kind::kOneTight
                                           : Kind::kOther;
    if (kind == kind_[index]) return;
    if (kind_[index] != Kind::kOther) {
      auto& from = lists_[static_cast<std::size_t>(kind_[index])];
      const std::int32_t last = from.back();
      from[position_[index]] = last;
      position_[static_cast<std::size_t>(last)] = position_[index];
      from.pop_back();
    }
    kind_[index] = kind;
    if (kind != Kind::kOther) {
      auto& to = lists_[static_cast<std::size_t>(kind)];
      position_[index] = static_cast<std::uint32_t>(to.size());
      to.push_back(v);
    }
  }

  void change(std::int32_t v, bool in) {
    const auto index = static_cast<std::size_t>(v);
    inSet_[index] = in ? 1 : 0;
    if (dirty_[index] == 0) {
      dirty_[index] = 1;
      dirtyList_.push_back(v);
    }
    place(v);
    const std::int64_t* weights = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) sums_[s] += in ? weights[s] : -weights[s];
    const auto number = static_cast<std::uint64_t>(v);
    for (const std::int32_t u : problem_.neighboursOf(v)) {
      const auto at = static_cast<std::size_t>(u);
      tight_[at] += in ? 1 : -1;
      neighbourSum_[at] += in ? v : -v;
      neighbourSquares_[at] += in ? number * number : 0 - number * number;
      place(u);
    }
  }

  const RobustProblem& problem_;
  std::size_t k_;
  std::vector<char> inSet_;
  std::vector<char> bestIn_;
  std::vector<char> dirty_;  // changed since the last markBest
  std::vector<std::int32_t> dirtyList_;
  std::vector<std::int32_t> tight_;
  std::vector<std::int64_t> neighbourSum_;
  std::vector<std::uint64_t> neighbourSquares_;
  std::vector<Kind> kind_;
  std::vector<std::uint32_t> position_;  // in the list of its kind
  std::vector<std::int32_t> lists_[3];
  std::vector<std::int64_t> sums_;
  std::vector<std::int64_t> scratch_;
  std::vector<std::int32_t> log_;
  bool logging_ = false;
};

}  // namespace robust_mis
