#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "exact/exact_status.h"

namespace robust_mis {

// The end of an exact solve: a deadline, a stop flag, a node limit, or none.
// Once it has fired it stays fired and keeps the reason.
class StopWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // A limit of 0 or less, or of kLongestLimitSeconds or more, sets no deadline:
  // the clock could not hold one that far away.
  static constexpr double kLongestLimitSeconds = 1e9;

  StopWatch(double limitSeconds, const std::atomic<bool>* flag, std::uint64_t nodeLimit)
      : start_(Clock::now()),
        flag_(flag),
        limited_(limitSeconds > 0 && limitSeconds < kLongestLimitSeconds),
        nodeLimit_(nodeLimit) {
    if (limited_) {
      deadline_ = start_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(limitSeconds));
    }
  }

  // A slice of `parent`: fires when the parent does (with its reason) or
  // after `limitSeconds` of its own (as a time limit).
  StopWatch(StopWatch& parent, double limitSeconds) : StopWatch(limitSeconds, nullptr, 0) {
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
    } else if (limited_ && Clock::now() >= deadline_) {
      status_ = ExactStatus::kTimeLimit;
    }
    return status_ != ExactStatus::kOptimal;
  }

  // kOptimal while it has not fired.
  ExactStatus status() const { return status_; }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  StopWatch* parent_ = nullptr;
  Clock::time_point start_;
  Clock::time_point deadline_;
  const std::atomic<bool>* flag_;
  bool limited_;
  std::uint64_t nodeLimit_;
  ExactStatus status_ = ExactStatus::kOptimal;
  std::function<void(std::uint64_t)> onCheck_;
};

}  // namespace robust_mis
