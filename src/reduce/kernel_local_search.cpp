/*
 * Searches for a better independent set by inserting vertices and evicting the neighbours in their
 * way. `flip` is the one step that changes membership, and it keeps the scenario sums, the
 * neighbour counts and the journal in line with it. `descend` works through a queue of candidates,
 * comparing `afterInsert` with `current`, and `insert` queues the vertices whose gain may have
 * changed. `run` descends once from the start set, then forces random vertices in and uses the
 * journal to take back rounds that lose.
 */
#include "reduce/kernel_local_search.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "model/split_mix64.h"

namespace robust_mis {

namespace {

// The robust value and the scenario total of some sums.
using Key = std::pair<std::int64_t, std::int64_t>;

class LocalSearch {
 public:
  LocalSearch(const ReducibleGraph& graph, const std::vector<std::int32_t>& vertices)
      : graph_(graph),
        vertices_(vertices),
        k_(static_cast<std::size_t>(graph.scenarioCount())),
        in_(static_cast<std::size_t>(graph.size()), 0),
        inside_(static_cast<std::size_t>(graph.size()), 0),
        queued_(static_cast<std::size_t>(graph.size()), 0),
        sums_(graph.offset()),
        trial_(k_) {}

  // Its own inverse: a second call restores `in_`, `sums_` and `inside_`, which is how undoTo
  // works. The journal grows by one entry on each call, including calls made while undoing.
  void flip(std::int32_t v) {
    const auto index = static_cast<std::size_t>(v);
    const std::int64_t sign = in_[index] != 0 ? -1 : 1;
    in_[index] = static_cast<char>(sign > 0 ? 1 : 0);
    const std::int64_t* w = graph_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) sums_[s] += sign * w[s];
    for (const std::int32_t u : graph_.listOf(v)) {
      if (graph_.present(u))
        inside_[static_cast<std::size_t>(u)] += static_cast<std::int32_t>(sign);
    }
    journal_.push_back(v);
  }

  // Pairs compare by the smallest sum first, then by the total: sums 5 and 9 give {5, 14}, which
  // beats {5, 12} but loses to {6, 12}.
  Key key(const std::vector<std::int64_t>& sums) const {
    std::int64_t low = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = 0;
    for (const std::int64_t sum : sums) {
      low = std::min(low, sum);
      total += sum;
    }
    return {low, total};
  }
  Key current() const { return key(sums_); }

  // The key after inserting v (outside the set).
  Key afterInsert(std::int32_t v) {
    trial_ = sums_;
    const std::int64_t* w = graph_.weightsOf(v);
    for (std::size_t s = 0; s < k_; ++s) trial_[s] += w[s];
    // With no neighbour in the set nothing would leave, so the scan of the list is skipped.
    if (inside_[static_cast<std::size_t>(v)] > 0) {
      for (const std::int32_t u : graph_.listOf(v)) {
        if (!graph_.present(u) || in_[static_cast<std::size_t>(u)] == 0) continue;
        const std::int64_t* wu = graph_.weightsOf(u);
        for (std::size_t s = 0; s < k_; ++s) trial_[s] -= wu[s];
      }
    }
    return key(trial_);
  }

  void insert(std::int32_t v) {
    for (const std::int32_t u : graph_.listOf(v)) {
      if (graph_.present(u) && in_[static_cast<std::size_t>(u)] != 0) {
        flip(u);
        // With u gone, its neighbours have one obstacle less, so an insertion that did not pay
        // before may pay now.
        for (const std::int32_t x : graph_.listOf(u)) push(x);
      }
    }
    // v enters after its neighbours in the set have left, so the set is independent again once
    // `insert` returns.
    flip(v);
    for (const std::int32_t u : graph_.listOf(v)) push(u);
  }

  void push(std::int32_t v) {
    auto& flag = queued_[static_cast<std::size_t>(v)];
    if (flag != 0 || !graph_.present(v)) return;
    flag = 1;
    queue_.push_back(v);
  }

  // Insertions that improve, from the queued vertices, until none does or
  // `shouldStop` says yes (asked every 4096 vertices; the set stays
  // independent after each insertion). Returns false when stopped.
  bool descend(const std::function<bool()>& shouldStop) {
    std::size_t head = 0;
    for (; head < queue_.size(); ++head) {
      if ((head & 4095U) == 4095U && shouldStop && shouldStop()) break;
      const std::int32_t v = queue_[head];
      // Cleared before the test, so that a later insertion can queue v again. The loop still ends,
      // since each insertion strictly raises the key.
      queued_[static_cast<std::size_t>(v)] = 0;
      if (in_[static_cast<std::size_t>(v)] != 0) continue;
      if (afterInsert(v) > current()) insert(v);
    }
    const bool done = head == queue_.size();
    // After a stop, vertices left in the queue still carry their flag, and `push` would ignore
    // them from then on.
    for (; head < queue_.size(); ++head) queued_[static_cast<std::size_t>(queue_[head])] = 0;
    queue_.clear();
    return done;
  }

  void undoTo(std::size_t mark) {
    while (journal_.size() > mark) {
      const std::int32_t v = journal_.back();
      flip(v);
      journal_.pop_back();  // flip's own entry
      journal_.pop_back();
    }
  }

  std::vector<std::int32_t> run(const std::vector<std::int32_t>& start, std::uint64_t seed,
                                std::int64_t rounds, const std::function<bool()>& shouldStop) {
    // `flip` toggles, so a vertex listed twice in `start` would drop out again.
    for (const std::int32_t v : start) flip(v);
    for (const std::int32_t v : vertices_) push(v);
    const bool descended = descend(shouldStop);
    // The set reached so far becomes the base that undoTo(0) returns to, as the journal then holds
    // the flips of one round.
    journal_.clear();
    // Leaves before the draw below, which needs a nonempty range.
    if (vertices_.empty()) return start;
    SplitMix64 random(seed);
    for (std::int64_t round = 0; descended && round < rounds; ++round) {
      if ((round & 63) == 0 && shouldStop && shouldStop()) break;
      const std::int32_t v = vertices_[random.below(vertices_.size())];
      if (in_[static_cast<std::size_t>(v)] != 0) continue;
      const Key before = current();
      insert(v);
      // A round stopped half way is undone like one that made things worse.
      const bool finished = descend(shouldStop);
      // An equal key is kept, which lets the search drift between sets of the same value.
      if (!finished || current() < before) undoTo(0);
      journal_.clear();
      if (!finished) break;
    }
    std::vector<std::int32_t> set;
    for (const std::int32_t v : vertices_) {
      if (in_[static_cast<std::size_t>(v)] != 0) set.push_back(v);
    }
    return set;
  }

 private:
  const ReducibleGraph& graph_;
  const std::vector<std::int32_t>& vertices_;
  std::size_t k_;
  std::vector<char> in_;
  std::vector<std::int32_t> inside_;  // neighbours in the set
  std::vector<char> queued_;
  std::vector<std::int32_t> queue_;
  std::vector<std::int64_t> sums_;
  std::vector<std::int64_t> trial_;
  std::vector<std::int32_t> journal_;  // the flips of the round, in order
};

}  // namespace

std::vector<std::int32_t> improveOnKernel(const ReducibleGraph& graph,
                                          const std::vector<std::int32_t>& vertices,
                                          const std::vector<std::int32_t>& start,
                                          std::uint64_t seed, std::int64_t rounds,
                                          const std::function<bool()>& shouldStop) {
  LocalSearch search(graph, vertices);
  return search.run(start, seed, rounds, shouldStop);
}

}  // namespace robust_mis
