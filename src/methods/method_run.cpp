/*
 * Keeps the record of one method run: the best set so far, when it was found, and when the run
 * must end. A method calls begin with its first best, offers later sets, asks endsAfter after each
 * generation and takes the result from finish. Along the way the observer, if there is one, hears
 * of the start, improvements, ticks and the end.
 */
#include "methods/method_run.h"

#include <algorithm>
#include <utility>

namespace robust_mis {

namespace {

// The observer's ticks come at most this often.
constexpr double kTickSeconds = 0.25;

RunLimits runLimits(const MethodLimits& limits) {
  RunLimits run;
  run.timeLimitSeconds = limits.timeLimitSeconds;
  run.stopFlag = limits.stopFlag;
  run.stagnation = limits.stagnation;
  return run;
}

}  // namespace

// lastEvent_ reads stop_, so stop_ must be declared before it in the class.
MethodRun::MethodRun(const MethodLimits& limits)
    : limits_(limits),
      stop_(limits.clock != nullptr ? RunStop(*limits.clock, runLimits(limits))
                                    : RunStop(runLimits(limits))),
      lastEvent_(stop_.seconds()) {}

// Callers check that there is an observer first. Each event resets lastEvent_ and so puts off the
// next tick.
void MethodRun::tell(RunProgress::Event event, double seconds, std::int64_t generation) {
  lastEvent_ = seconds;
  RunProgress progress;
  progress.event = event;
  progress.seconds = seconds;
  progress.generations = generation;
  progress.evaluations = evaluations_;
  progress.best = best_.value;
  limits_.observer(progress);
}

// Replaces the best without comparing, so it must come before any offer. Evaluations counted
// earlier are kept.
void MethodRun::begin(Solution initial) {
  best_ = std::move(initial);
  std::sort(best_.vertices.begin(), best_.vertices.end());
  bestGeneration_ = 0;
  bestSeconds_ = stop_.seconds();
  if (limits_.observer) tell(RunProgress::Event::kStart, bestSeconds_, 0);
}

bool MethodRun::offer(const VertexList& set, std::int32_t value, std::int64_t generation) {
  // A tie keeps the earlier set, so bestGeneration_ is when the value was first reached.
  if (value <= best_.value) return false;
  best_ = Solution{set, value};
  std::sort(best_.vertices.begin(), best_.vertices.end());
  bestGeneration_ = generation;
  bestSeconds_ = stop_.seconds();
  if (limits_.observer) tell(RunProgress::Event::kImprovement, bestSeconds_, generation);
  return true;
}

bool MethodRun::endsAfter(std::int64_t generation) {
  if (stop_.stagnated(generation, bestGeneration_) || stop_.fired()) return true;
  if (limits_.observer) {
    const double now = stop_.seconds();
    // After an event at 1.0 s, a call at 1.2 s stays silent and one at 1.25 s ticks.
    if (now - lastEvent_ >= kTickSeconds) tell(RunProgress::Event::kTick, now, generation);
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
  result.seconds = stop_.seconds();
  // Still running here means that no limit ended the run, so the method spent its own budget.
  result.status = stop_.status() == RunStatus::kRunning ? RunStatus::kComplete : stop_.status();
  if (limits_.observer) tell(RunProgress::Event::kEnd, result.seconds, generations);
  return result;
}

}  // namespace robust_mis
