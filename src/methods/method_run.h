#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "methods/method_result.h"
#include "model/solution.h"
#include "search/search_loop.h"

namespace robust_mis {

// What ends a heuristic method's run besides its own budget, and who watches
// it.
struct MethodLimits {
  // Where the run's clock starts: when the limits are made, unless the caller
  // sets it (the program sets it to the end of loading, so that the set-up
  // before the method counts against the time limit too).
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Wall-clock seconds from `started`; 0 for none.
  double timeLimitSeconds = 0;
  // The run stops when it becomes true (a SIGINT or SIGTERM handler's flag).
  const std::atomic<bool>* stopFlag = nullptr;
  // The run ends once this many generations (or iterations) have passed since
  // the one in which the best last improved; 0 for never.
  std::int64_t stagnation = 0;
  // Told as the evolutionary search tells it (SearchProgress): at the start,
  // at every improvement of the best, at least every quarter of a second while
  // the run asks whether it ends, and at the end. It only watches.
  SearchObserver observer;
};

// Whether the stop flag or the time limit of `limits` has fired: what the
// set-up before a run (the seed population) asks.
bool limitsReached(const MethodLimits& limits);

// The bookkeeping every method's run shares: the clock, the best so far and
// when it was found, the evaluations, the observer's calls and the decision
// to end. Makes no random draw, so a run is the same with or without an
// observer or a limit that does not fire.
class MethodRun {
 public:
  // The run's clock starts at limits.started.
  explicit MethodRun(const MethodLimits& limits);

  // The best at the start (generation 0): tells the observer kStart. The best
  // is kept with its vertices in increasing order.
  void begin(Solution initial);

  // A set found in `generation`, with its robust value: it becomes the best
  // when strictly better than the best, and the observer is told. Returns
  // whether it did.
  bool offer(const VertexList& set, std::int32_t value, std::int64_t generation);

  void countEvaluations(std::int64_t count) { evaluations_ += count; }

  // Whether the run must stop: the stop flag or the time limit has fired, or
  // an end was found before (asked by the method's inner loops too). Once it
  // has said yes it keeps saying so.
  bool stopRequested();

  // Asked when `generation` is done: whether the run ends there, because the
  // stagnation count is reached (first, as it does not depend on timing), the
  // stop flag or the time limit fired. Ticks the observer.
  bool endsAfter(std::int64_t generation);

  // The result after `generations`: the best, the counts, and the status of
  // the end found, or kComplete when none was. Tells the observer kEnd.
  MethodResult finish(std::int64_t generations);

  const Solution& best() const { return best_; }
  std::int64_t bestGeneration() const { return bestGeneration_; }
  std::int64_t evaluations() const { return evaluations_; }

 private:
  using Clock = std::chrono::steady_clock;
  void tell(SearchProgress::Event event, Clock::time_point now, std::int64_t generation);

  const MethodLimits& limits_;
  Clock::time_point started_;
  Clock::time_point lastEvent_;
  Solution best_;
  std::int64_t bestGeneration_ = 0;
  double bestSeconds_ = 0;
  std::int64_t evaluations_ = 0;
  bool ended_ = false;
  MethodStatus status_ = MethodStatus::kComplete;
};

}  // namespace robust_mis
