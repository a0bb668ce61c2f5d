#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "exact/exact_status.h"
#include "model/run_clock.h"

namespace robust_mis {

// The end of an exact solve: a deadline on the run's clock, a stop flag, a
// node limit, or none. Once it has fired it stays fired and keeps the reason.
class StopWatch {
 public:
  // A limit of 0 or less, or of kLongestLimitSeconds or more, sets no deadline.
  static constexpr double kLongestLimitSeconds = 1e9;

  // A deadline `limitSeconds` after the start of `clock`, which must outlive
  // the watch; seconds() are the clock's.
  StopWatch(const RunClock& clock, double limitSeconds, const std::atomic<bool>* flag,
            std::uint64_t nodeLimit)
      : StopWatch(clock, 0, limitSeconds, flag, nodeLimit) {}

  // The same on a steady clock of its own, started now.
  StopWatch(double limitSeconds, const std::atomic<bool>* flag, std::uint64_t nodeLimit)
      : StopWatch(ownClock_, limitSeconds, flag, nodeLimit) {}
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

  // A slice of `parent`: fires when the parent does (with its reason) or
  // after `limitSeconds` of its own (as a time limit), on the parent's clock.
  StopWatch(StopWatch& parent, double limitSeconds)
      : StopWatch(*parent.clock_, parent.clock_->seconds(), limitSeconds, nullptr, 0) {
    parent_ = &parent;
  }

  // Called at every check that finds the watch not yet fired, with the nodes
  // given to it (a slice's checks reach its parent's).
  void onCheck(std::function<void(std::uint64_t nodes)> tell) { onCheck_ = std::move(tell); }

  // Checks the parent, the flag, the node count and the clock, in that order.
  bool fired(std::uint64_t nodes = 0) {
    if (status_ != ExactStatus::kOptimal) return true;
    if (onCheck_ && parent_ == nullptr) onCheck_(nodes);
    if (parent_ != nullptr && parent_->fired(nodes)) {
      status_ = parent_->status();
    } else if (flag_ != nullptr && flag_->load(std::memory_order_relaxed)) {
      status_ = ExactStatus::kInterrupted;
    } else if (nodeLimit_ != 0 && nodes >= nodeLimit_) {
      status_ = ExactStatus::kNodeLimit;
    } else if (limited_ && clock_->seconds() >= deadline_) {
      status_ = ExactStatus::kTimeLimit;
    }
    return status_ != ExactStatus::kOptimal;
  }

  // kOptimal while it has not fired.
  ExactStatus status() const { return status_; }
  // Seconds since the clock's start (a slice: since it was made).
  double seconds() const { return clock_->seconds() - start_; }

 private:
  StopWatch(const RunClock& clock, double start, double limitSeconds, const std::atomic<bool>* flag,
            std::uint64_t nodeLimit)
      : clock_(&clock),
        start_(start),
        flag_(flag),
        limited_(limitSeconds > 0 && limitSeconds < kLongestLimitSeconds),
        deadline_(start + limitSeconds),
        nodeLimit_(nodeLimit) {}

  StopWatch* parent_ = nullptr;
  RunClock ownClock_;  // declared first: made before the members that read it
  const RunClock* clock_;
  double start_;
  const std::atomic<bool>* flag_;
  bool limited_;
  double deadline_;
  std::uint64_t nodeLimit_;
  ExactStatus status_ = ExactStatus::kOptimal;
  std::function<void(std::uint64_t)> onCheck_;
};

}  // namespace robust_mis
