#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "exact/robust_problem.h"
#include "model/bit_row.h"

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

// The set a local search works on, with what its moves need: the set as bits,
// how many set neighbours each vertex has and the sum of their numbers (for a
// vertex with one set neighbour, that neighbour), the scenario sums (the fixed
// vertices' included, as they decide which scenario binds), and an undo log
// of the changes of a round.
class LocalSearchState {
 public:
  explicit LocalSearchState(const RobustProblem& problem)
      : problem_(problem),
        k_(static_cast<std::size_t>(problem.scenarioCount)),
        inSet_(static_cast<std::size_t>(problem.vertexCount), 0),
        tight_(static_cast<std::size_t>(problem.vertexCount), 0),
        neighbourSum_(static_cast<std::size_t>(problem.vertexCount), 0),
        bits_(problem.words, 0),
        sums_(problem.fixedSums),
        scratch_(k_, 0) {}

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
    for (const std::int32_t u : problem_.neighbours[static_cast<std::size_t>(v)]) {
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

  bool contains(std::int32_t v) const { return inSet_[static_cast<std::size_t>(v)] != 0; }
  std::int32_t tight(std::int32_t v) const { return tight_[static_cast<std::size_t>(v)]; }
  // Meaningful when v has exactly one set neighbour.
  std::int32_t onlySetNeighbour(std::int32_t v) const {
    return static_cast<std::int32_t>(neighbourSum_[static_cast<std::size_t>(v)]);
  }

  // The set neighbours of v, at most `limit` of them, into `out`.
  std::int32_t setNeighbours(std::int32_t v, std::int32_t* out, std::int32_t limit) const {
    const std::uint64_t* row = problem_.adjacencyRow(v);
    std::int32_t count = 0;
    for (std::size_t w = 0; w < problem_.words && count < limit; ++w) {
      bits::forEachInWordWhile(w, row[w] & bits_[w], [&](std::int32_t u) {
        out[count++] = u;
        return count < limit;
      });
    }
    return count;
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
    if (in) {
      bits::set(bits_.data(), v);
    } else {
      bits::clear(bits_.data(), v);
    }
    const std::int64_t* weights = problem_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) sums_[s] += in ? weights[s] : -weights[s];
    for (const std::int32_t u : problem_.neighbours[index]) {
      tight_[static_cast<std::size_t>(u)] += in ? 1 : -1;
      neighbourSum_[static_cast<std::size_t>(u)] += in ? v : -v;
    }
  }

  const RobustProblem& problem_;
  std::size_t k_;
  std::vector<char> inSet_;
  std::vector<std::int32_t> tight_;
  std::vector<std::int64_t> neighbourSum_;
  std::vector<std::uint64_t> bits_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int64_t> scratch_;
  std::vector<std::int32_t> log_;
  bool logging_ = false;
};

}  // namespace robust_mis
