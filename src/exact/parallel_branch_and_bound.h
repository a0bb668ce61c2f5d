#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "exact/ranked_problem.h"
#include "exact/robust_branch_and_bound.h"
#include "exact/weightings.h"
#include "model/run_stop.h"

namespace robust_mis {

// The branch and bound of RobustBranchAndBound on several threads, one search
// object per thread over one shared ranked problem, in rounds that make the
// result depend on the thread count only, never on the threads' timing.
//
// In a round every thread searches kRoundNodes nodes (or runs out of work),
// above the best value known when the round began. Between rounds, on the
// calling thread: the best sets found are merged (the larger value; on a tie
// the thread of lower index), and a thread without work gets the first
// unexplored branch nearest the root of the first thread, by index, that has
// one (see RobustBranchAndBound::giveBranch). So for a given instance and
// thread count the rounds, the nodes, the sets found and the node count are
// the same on every run; the value at the end is the optimum, as with one
// thread.
//
// The calling thread polls the watch every few milliseconds while a round
// runs (with the node count of the last round's end, so that a node limit
// stops at the same round on every run) and at every round's end; when a
// time limit or the stop flag fires, the threads stop at their next check
// (every 1024 nodes). The watch and the callback are used from the calling
// thread only.
class ParallelBranchAndBound {
 public:
  static constexpr std::uint64_t kRoundNodes = 2048;

  // `threads` >= 1 searches over a ranked problem (see rankProblem) made with
  // `weightings`, which must outlive the object.
  ParallelBranchAndBound(std::shared_ptr<const RankedProblem> ranked, const Weightings& weightings,
                         std::int32_t scenarioCount, bool absorbConflicts, std::int32_t threads);
  ~ParallelBranchAndBound();
  ParallelBranchAndBound(const ParallelBranchAndBound&) = delete;
  ParallelBranchAndBound& operator=(const ParallelBranchAndBound&) = delete;

  // As RobustBranchAndBound::search, never stopping at the first set: the
  // sets base + T, T an independent subset of `candidates` (kept vertices),
  // for one better than `floor`.
  RobustBranchAndBound::Outcome search(const std::uint64_t* candidates,
                                       const std::int64_t* baseSums, std::int64_t floor,
                                       RunStop& watch);
  // Goes on where the watch cut the last search short, now above `floor`
  // too. Complete at once when nothing is left.
  RobustBranchAndBound::Outcome resume(std::int64_t floor, RunStop& watch);

  std::int64_t bestValue() const { return bestValue_; }
  // A better set than the floor was found by the last search or resume.
  bool found() const { return found_; }
  // The best set found (kept vertices, in no particular order).
  const std::vector<std::int32_t>& bestSet() const { return bestSet_; }
  // Nodes of all threads, as of the last round's end.
  std::uint64_t nodes() const { return nodes_; }
  // No set of the last search or resume is worth more, as of the last
  // round's end: the best found, the open parts of the paused searches and
  // the branches not yet started. After a complete search, the best value.
  std::int64_t openBound() const { return openBound_; }
  // Called on the calling thread with each better value, at a round's end.
  void onBetterSet(std::function<void(std::int64_t value)> tell) { onBetterSet_ = std::move(tell); }
  // An injected stop, for tests: asked on the calling thread before each
  // round of a search or resume (numbered from 1 in each), once the threads
  // without work have been given their branches. When it says yes, the
  // threads stop before they take any work, as they would on a stop flag
  // read at that moment, which the timing alone cannot bring about on
  // purpose; the outcome is that of a stop.
  void stopBeforeRound(std::function<bool(std::uint64_t round)> ask) {
    stopBeforeRound_ = std::move(ask);
  }

 private:
  struct Worker {
    std::unique_ptr<RobustBranchAndBound> search;
    // Branches to search, in order, and the chosen vertices of the one being
    // searched, which the sets of its search extend.
    std::deque<RobustBranchAndBound::Branch> branches;
    std::vector<std::int32_t> base;
    // The round's best: at least the round's floor; found when better.
    std::int64_t best = 0;
    bool found = false;
    std::vector<std::int32_t> bestSet;
    // Its search is paused, in the current run; and cut short by a stop,
    // with the outcome's bound.
    bool suspended = false;
    bool stopped = false;
    RobustBranchAndBound::Outcome outcome;
  };

  RobustBranchAndBound::Outcome run(RunStop& watch);
  // One round of a worker, above `floor`; `own` fires on a stop.
  void round(Worker& worker, std::int64_t floor, RunStop& own);
  // The threads' loop: a round whenever rounds_ grows, until quit_.
  void serve(std::size_t index);
  // Merges the workers' round bests; true when the best improved.
  bool merge();
  // Gives each worker without work a branch of another; false when no
  // worker has work left.
  bool share();
  bool hasWork(const Worker& worker) const;
  bool anyWork() const;
  // Sets openBound_ between rounds.
  void noteOpenBound();
  // The best value, and the bounds of the branches not yet started and of
  // the paused searches: a search cut short by a stop by its outcome's bound,
  // one paused at a round's end by `pausedBound`.
  std::int64_t openPartsBound(
      const std::function<std::int64_t(RobustBranchAndBound&)>& pausedBound);
  // The bound of everything left open once stopped.
  RobustBranchAndBound::Outcome stoppedOutcome(bool timed);

  std::vector<std::unique_ptr<Worker>> workers_;
  std::shared_ptr<const RankedProblem> ranked_;

  // The rounds: the calling thread raises rounds_; each thread runs that
  // round and counts itself in finished_.
  std::mutex mutex_;
  std::condition_variable roundStarts_;
  std::condition_variable roundEnds_;
  std::uint64_t rounds_ = 0;
  std::size_t finished_ = 0;
  std::int64_t roundFloor_ = 0;
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  // The first exception a thread met; the calling thread rethrows it.
  std::exception_ptr failure_;

  std::int64_t bestValue_ = 0;
  bool found_ = false;
  std::vector<std::int32_t> bestSet_;
  std::uint64_t nodes_ = 0;
  std::int64_t openBound_ = 0;
  std::function<void(std::int64_t)> onBetterSet_;
  std::function<bool(std::uint64_t)> stopBeforeRound_;
};

}  // namespace robust_mis
