#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "model/run_clock.h"
#include "model/run_status.h"

namespace robust_mis {

// A time limit this long or longer is none: the clock could not hold a
// deadline that far away (about 31 years).
inline constexpr double kLongestTimeLimitSeconds = 1e9;

// Whether `seconds` is a time limit at all: more than 0 and below
// kLongestTimeLimitSeconds.
constexpr bool isTimeLimit(double seconds) {
  return seconds > 0 && seconds < kLongestTimeLimitSeconds;
}

// What ends a run besides its own work.
struct RunLimits {
  // Seconds on the run's clock from its start; see isTimeLimit.
  double timeLimitSeconds = 0;
  // The run stops once it reads true (a SIGINT or SIGTERM handler's flag).
  const std::atomic<bool>* stopFlag = nullptr;
  // The exact solver's branch-and-bound nodes; 0 for none.
  std::uint64_t nodeLimit = 0;
  // Generations (iterations) since the best last improved that end a
  // heuristic method's run; 0 for never.
  std::int64_t stagnation = 0;
};

// The one stop of a run, which every method polls: the stop flag, the node
// limit, the time limit on the run's clock and the stagnation count. Once it
// has fired it stays fired and keeps the reason. Polled from one thread (the
// parallel exact search polls it from the calling thread).
class RunStop {
 public:
  // The run's stop, on `clock` (which must outlive it): the time limit counts
  // from the clock's start.
  RunStop(const RunClock& clock, const RunLimits& limits)
      : RunStop(clock, 0, limits.timeLimitSeconds, limits) {}
  // The same on a clock of its own, started now.
  explicit RunStop(const RunLimits& limits) : RunStop(ownClock_, limits) {}
  // A slice of `parent`: fires when the parent does (with its reason) or
  // `limitSeconds` from now (as a time limit), on the parent's clock. Its
  // polls reach the parent with `nodesBefore` added to their nodes, so that
  // a search run inside another counts towards the same node limit.
  RunStop(RunStop& parent, double limitSeconds, std::uint64_t nodesBefore = 0)
      : RunStop(*parent.clock_, parent.clock_->seconds(), limitSeconds, RunLimits{}) {
    parent_ = &parent;
    nodesBefore_ = nodesBefore;
  }
  RunStop(const RunStop&) = delete;
  RunStop& operator=(const RunStop&) = delete;

  // Called at every poll that finds the stop not yet fired, with the nodes
  // given to it (a slice's polls reach its parent's).
  void onCheck(std::function<void(std::uint64_t nodes)> tell) { onCheck_ = std::move(tell); }

  // Polls the parent, the flag, the node count and the clock, in that order.
  bool fired(std::uint64_t nodes = 0) {
    if (status_ != RunStatus::kRunning) return true;
    if (onCheck_ && parent_ == nullptr) onCheck_(nodes);
    if (parent_ != nullptr && parent_->fired(nodesBefore_ + nodes)) {
      status_ = parent_->status();
    } else if (flag_ != nullptr && flag_->load(std::memory_order_relaxed)) {
      status_ = RunStatus::kInterrupted;
    } else if (nodeLimit_ != 0 && nodes >= nodeLimit_) {
      status_ = RunStatus::kNodeLimit;
    } else if (limited_ && clock_->seconds() >= deadline_) {
      status_ = RunStatus::kTimeLimit;
    }
    return status_ != RunStatus::kRunning;
  }

  // Whether the run ends after `generation` for want of progress (the best
  // last improved in `bestGeneration`): fires with kStagnation when the count
  // is reached. Asked before fired(), as it does not depend on timing.
  bool stagnated(std::int64_t generation, std::int64_t bestGeneration) {
    if (status_ == RunStatus::kRunning && stagnation_ > 0 &&
        generation - bestGeneration >= stagnation_) {
      status_ = RunStatus::kStagnation;
    }
    return status_ == RunStatus::kStagnation;
  }

  // kRunning while it has not fired.
  RunStatus status() const { return status_; }
  bool timeLimited() const { return limited_; }
  // Seconds left before its own time limit (0 once past it), or
  // kLongestTimeLimitSeconds when it has none.
  double secondsLeft() const {
    if (!limited_) return kLongestTimeLimitSeconds;
    const double left = deadline_ - clock_->seconds();
    return left > 0 ? left : 0;
  }
  // Seconds since the clock's start (a slice: since it was made).
  double seconds() const { return clock_->seconds() - start_; }
  const RunClock& clock() const { return *clock_; }

 private:
  RunStop(const RunClock& clock, double start, double limitSeconds, const RunLimits& limits)
      : clock_(&clock),
        start_(start),
        flag_(limits.stopFlag),
        limited_(isTimeLimit(limitSeconds)),
        deadline_(start + limitSeconds),
        nodeLimit_(limits.nodeLimit),
        stagnation_(limits.stagnation) {}

  RunStop* parent_ = nullptr;
  std::uint64_t nodesBefore_ = 0;
  RunClock ownClock_;  // declared before clock_, which may point to it
  const RunClock* clock_;
  double start_;
  const std::atomic<bool>* flag_;
  bool limited_;
  double deadline_;
  std::uint64_t nodeLimit_;
  std::int64_t stagnation_;
  RunStatus status_ = RunStatus::kRunning;
  std::function<void(std::uint64_t)> onCheck_;
};

}  // namespace robust_mis
