/*
 * Runs a branch and bound in lockstep rounds on threads that live as long as one search or resume.
 * search gives the first worker the whole problem as one branch, resume takes up what the workers
 * still hold, and both go through run. There share hands branches to idle workers, serve carries a
 * round out on each thread, and merge collects the results. The workers' data needs no lock of its
 * own: a thread touches its worker during a round, the calling thread between rounds.
 */
#include "exact/parallel_branch_and_bound.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "model/bit_row.h"

namespace robust_mis {

namespace {

// How often the calling thread looks at the watch while a round runs.
constexpr std::chrono::milliseconds kPoll{5};

}  // namespace

ParallelBranchAndBound::ParallelBranchAndBound(std::shared_ptr<const RankedProblem> ranked,
                                               const Weightings& weightings,
                                               std::int32_t scenarioCount, bool absorbConflicts,
                                               std::int32_t threads)
    : ranked_(std::move(ranked)) {
  // At least one worker must exist, as search puts the root branch in the first.
  for (std::int32_t t = 0; t < std::max(threads, 1); ++t) {
    auto worker = std::make_unique<Worker>();
    worker->search =
        std::make_unique<RobustBranchAndBound>(ranked_, weightings, scenarioCount, absorbConflicts);
    workers_.push_back(std::move(worker));
  }
}

ParallelBranchAndBound::~ParallelBranchAndBound() = default;

RobustBranchAndBound::Outcome ParallelBranchAndBound::search(const std::uint64_t* candidates,
                                                             const std::int64_t* baseSums,
                                                             std::int64_t floor, RunStop& watch) {
  for (auto& worker : workers_) {
    worker->branches.clear();
    worker->suspended = false;
  }
  bestValue_ = floor;
  openBound_ = std::numeric_limits<std::int64_t>::max();
  found_ = false;
  bestSet_.clear();
  RobustBranchAndBound::Branch root;
  root.candidates.resize(ranked_->words);
  ranked_->toRanks(candidates, root.candidates.data());
  root.sums.assign(baseSums, baseSums + ranked_->weightingCount);
  // Nothing is proven about the root yet, so its bound must not limit openBound_.
  root.bound = std::numeric_limits<std::int64_t>::max();
  workers_.front()->branches.push_back(std::move(root));
  return run(watch);
}

RobustBranchAndBound::Outcome ParallelBranchAndBound::resume(std::int64_t floor, RunStop& watch) {
  found_ = false;
  if (!anyWork()) {
    return {};
  }
  // The floor can only rise: the best value of the earlier run still counts, though found_ now
  // speaks for this run alone.
  bestValue_ = std::max(bestValue_, floor);
  return run(watch);
}

bool ParallelBranchAndBound::hasWork(const Worker& worker) const {
  return worker.suspended || !worker.branches.empty();
}

bool ParallelBranchAndBound::anyWork() const {
  return std::any_of(workers_.begin(), workers_.end(),
                     [this](const auto& worker) { return hasWork(*worker); });
}

RobustBranchAndBound::Outcome ParallelBranchAndBound::run(RunStop& watch) {
  // These belong to one run, while suspended stays set so that paused searches are resumed.
  // rounds_ must restart at 0, where each new thread's seen starts.
  stop_.store(false);
  quit_ = false;
  failure_ = nullptr;
  rounds_ = 0;
  for (auto& worker : workers_) worker->stopped = false;
  std::vector<std::thread> threads;
  threads.reserve(workers_.size());
  const auto release = [&] {
    {
      // Set under the mutex, so that a thread about to wait cannot miss it and leave the join
      // hanging.
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    roundStarts_.notify_all();
    for (auto& thread : threads) thread.join();
  };
  try {
    for (std::size_t i = 0; i < workers_.size(); ++i) {
      threads.emplace_back([this, i] { serve(i); });
    }
  } catch (...) {
    // No thread to be had: those started end before the error goes on.
    release();
    throw;
  }

  RobustBranchAndBound::Outcome outcome;
  while (share()) {
    if (stopBeforeRound_ && stopBeforeRound_(rounds_ + 1)) stop_.store(true);
    {
      // The floor, the cleared count and the new round number change under one lock, so a thread
      // that sees the round also sees its floor.
      const std::lock_guard<std::mutex> lock(mutex_);
      roundFloor_ = bestValue_;
      finished_ = 0;
      ++rounds_;
    }
    roundStarts_.notify_all();
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (roundEnds_.wait_for(lock, kPoll, [this] { return finished_ == workers_.size(); })) break;
      // The watch is read without the lock, so that threads ending their round are not held up.
      lock.unlock();
      // The node count of the last round's end: a node limit is only ever
      // met between rounds.
      if (!stop_.load() && watch.fired(nodes_)) stop_.store(true);
    }
    nodes_ = 0;
    for (const auto& worker : workers_) nodes_ += worker->search->nodes();
    // Merging comes first because noteOpenBound starts from the merged best value.
    const bool better = merge();
    noteOpenBound();
    if (better && onBetterSet_) onBetterSet_(bestValue_);
    if (failure_) break;
    if (stop_.load() || watch.fired(nodes_)) {
      outcome = stoppedOutcome(watch.status() != RunStatus::kNodeLimit);
      break;
    }
  }
  release();
  if (failure_) std::rethrow_exception(failure_);
  if (outcome.complete) openBound_ = bestValue_;
  return outcome;
}

void ParallelBranchAndBound::noteOpenBound() {
  openBound_ = openPartsBound([](RobustBranchAndBound& search) { return search.openBound(); });
}

std::int64_t ParallelBranchAndBound::openPartsBound(
    const std::function<std::int64_t(RobustBranchAndBound&)>& pausedBound) {
  // With a best value of 40, paused searches bounded by 47 and 52 and a waiting branch by 45, the
  // result is 52.
  std::int64_t bound = bestValue_;
  for (auto& worker : workers_) {
    // A search cut short by a stop has its outcome's bound; one paused at
    // a round's end, `pausedBound`.
    if (worker->suspended) {
      bound =
          std::max(bound, worker->stopped ? worker->outcome.bound : pausedBound(*worker->search));
    }
    for (const auto& branch : worker->branches) bound = std::max(bound, branch.bound);
  }
  return bound;
}

void ParallelBranchAndBound::serve(std::size_t index) {
  Worker& worker = *workers_[index];
  RunStop own({0, &stop_, 0});
  std::uint64_t seen = 0;
  for (;;) {
    std::int64_t floor = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Comparing round numbers covers spurious wake-ups and a round announced before this thread
      // began to wait.
      roundStarts_.wait(lock, [&] { return quit_ || rounds_ != seen; });
      if (quit_) return;
      seen = rounds_;
      floor = roundFloor_;
    }
    try {
      round(worker, floor, own);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      // The failed thread still counts itself as finished below; otherwise the calling thread
      // would wait for ever.
      if (!failure_) failure_ = std::current_exception();
      stop_.store(true);
    }
    bool last = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      last = ++finished_ == workers_.size();
    }
    if (last) roundEnds_.notify_one();
  }
}

void ParallelBranchAndBound::round(Worker& worker, std::int64_t floor, RunStop& own) {
  worker.best = floor;
  worker.found = false;
  RobustBranchAndBound& search = *worker.search;
  // The limit is set once per round, not per branch: a search at 5000 nodes pauses at 7048,
  // however many small branches it finishes on the way.
  search.pauseAt(search.nodes() + kRoundNodes);
  while (!stop_.load() && hasWork(worker)) {
    RobustBranchAndBound::Outcome outcome;
    if (worker.suspended) {
      outcome = search.resume(worker.best, own);
    } else {
      RobustBranchAndBound::Branch branch = std::move(worker.branches.front());
      worker.branches.pop_front();
      // Kept in the worker because a resumed search needs it again: the search's best set holds
      // only the vertices added to this base.
      worker.base = std::move(branch.chosen);
      outcome = search.search(branch, worker.best, own);
    }
    if (search.found() && search.bestValue() > worker.best) {
      worker.best = search.bestValue();
      worker.found = true;
      worker.bestSet = worker.base;
      worker.bestSet.insert(worker.bestSet.end(), search.bestSet().begin(), search.bestSet().end());
    }
    worker.suspended = !outcome.complete;
    if (worker.suspended) {
      // Cut short by the stop rather than paused at the round's end.
      if (own.status() != RunStatus::kRunning) {
        worker.stopped = true;
        worker.outcome = outcome;
      }
      return;
    }
  }
}

bool ParallelBranchAndBound::merge() {
  bool better = false;
  for (const auto& worker : workers_) {
    // The strict comparison in index order settles ties: if workers 0 and 2 both reach 50, the set
    // of worker 0 stays.
    if (!worker->found || worker->best <= bestValue_) continue;
    bestValue_ = worker->best;
    bestSet_ = worker->bestSet;
    found_ = true;
    better = true;
  }
  return better;
}

bool ParallelBranchAndBound::share() {
  for (auto& idle : workers_) {
    if (hasWork(*idle)) continue;
    for (auto& donor : workers_) {
      // Only a paused search can give a branch, so a worker that was idle or has just been handed
      // one is passed over. An idle worker that gets nothing ends its round at once.
      if (!donor->suspended) continue;
      RobustBranchAndBound::Branch branch;
      if (donor->search->giveBranch(bestValue_, branch)) {
        idle->branches.push_back(std::move(branch));
        break;
      }
    }
  }
  return anyWork();
}

RobustBranchAndBound::Outcome ParallelBranchAndBound::stoppedOutcome(bool timed) {
  // The stop may come just as the last work is done; the search then counts as complete.
  if (!anyWork()) {
    return {};
  }
  return {false, openPartsBound([timed](RobustBranchAndBound& search) {
            return search.pausedBound(timed).bound;
          })};
}

}  // namespace robust_mis
