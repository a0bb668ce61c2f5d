#include "methods/method_run.h"

#include <algorithm>
#include <utility>

namespace robust_mis {

std::string methodStatusName(MethodStatus status) {
  switch (status) {
    case MethodStatus::kComplete:
      return "complete";
    case MethodStatus::kTimeLimit:
      return "time limit";
    case MethodStatus::kInterrupted:
      return "interrupted";
    case MethodStatus::kStagnation:
      return "stagnation";
  }
  return "complete";
}

bool limitsReached(const MethodLimits& limits) {
  if (limits.stopFlag != nullptr && limits.stopFlag->load(std::memory_order_relaxed)) return true;
  return limits.timeLimitSeconds > 0 &&
         std::chrono::duration<double>(std::chrono::steady_clock::now() - limits.started).count() >=
             limits.timeLimitSeconds;
}

MethodRun::MethodRun(const MethodLimits& limits)
    : limits_(limits), started_(limits.started), lastEvent_(Clock::now()) {}

void MethodRun::tell(SearchProgress::Event event, Clock::time_point now, std::int64_t generation) {
  lastEvent_ = now;
  limits_.observer(SearchProgress{event, std::chrono::duration<double>(now - started_).count(),
                                  generation, evaluations_, best_.value});
}

void MethodRun::begin(Solution initial) {
  best_ = std::move(initial);
  std::sort(best_.vertices.begin(), best_.vertices.end());
  bestGeneration_ = 0;
  const auto now = Clock::now();
  bestSeconds_ = std::chrono::duration<double>(now - started_).count();
  if (limits_.observer) tell(SearchProgress::Event::kStart, now, 0);
}

bool MethodRun::offer(const VertexList& set, std::int32_t value, std::int64_t generation) {
  if (value <= best_.value) return false;
  best_ = Solution{set, value};
  std::sort(best_.vertices.begin(), best_.vertices.end());
  bestGeneration_ = generation;
  const auto now = Clock::now();
  bestSeconds_ = std::chrono::duration<double>(now - started_).count();
  if (limits_.observer) tell(SearchProgress::Event::kImprovement, now, generation);
  return true;
}

bool MethodRun::stopRequested() {
  if (ended_) return true;
  if (limits_.stopFlag != nullptr && limits_.stopFlag->load(std::memory_order_relaxed)) {
    ended_ = true;
    status_ = MethodStatus::kInterrupted;
  } else if (limits_.timeLimitSeconds > 0 &&
             std::chrono::duration<double>(Clock::now() - started_).count() >=
                 limits_.timeLimitSeconds) {
    ended_ = true;
    status_ = MethodStatus::kTimeLimit;
  }
  return ended_;
}

bool MethodRun::endsAfter(std::int64_t generation) {
  if (!ended_ && limits_.stagnation > 0 && generation - bestGeneration_ >= limits_.stagnation) {
    ended_ = true;
    status_ = MethodStatus::kStagnation;
  }
  if (stopRequested() || ended_) return true;
  if (limits_.observer) {
    const auto now = Clock::now();
    if (now - lastEvent_ >= std::chrono::milliseconds(250)) {
      tell(SearchProgress::Event::kTick, now, generation);
    }
  }
  return false;
}

MethodResult MethodRun::finish(std::int64_t generations) {
  MethodResult result;
  result.best = best_;
  result.generations = generations;
  result.evaluations = evaluations_;
  result.bestGeneration = bestGeneration_;
  result.bestSeconds = bestSeconds_;
  const auto now = Clock::now();
  result.seconds = std::chrono::duration<double>(now - started_).count();
  result.status = ended_ ? status_ : MethodStatus::kComplete;
  if (limits_.observer) tell(SearchProgress::Event::kEnd, now, generations);
  return result;
}

}  // namespace robust_mis
