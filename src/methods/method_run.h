#pragma once

#include <atomic>
#include <cstdint>

#include "methods/method_result.h"
#include "model/run_clock.h"
#include "model/run_stop.h"
#include "model/solution.h"
#include "search/search_loop.h"

namespace robust_mis {

// What ends a heuristic method's run besides its own budget, and who watches
// it.
struct MethodLimits {
  // The run's clock, which the time limit and every reported second read;
  // null: one started when the method begins. The program passes the clock it
  // started when loading ended, so that the set-up before the method counts
  // against the time limit too. It must outlive the run.
  const RunClock* clock = nullptr;
  // Seconds on the clock; 0 for none (see isTimeLimit).
  double timeLimitSeconds = 0;
  // The run stops when it becomes true (a SIGINT or SIGTERM handler's flag).
  const std::atomic<bool>* stopFlag = nullptr;
  // The run ends once this many generations (or iterations) have passed since
  // the one in which the best last improved; 0 for never.
  std::int64_t stagnation = 0;
  // Told as the evolutionary search tells it (RunProgress): at the start,
  // at every improvement of the best, at least every quarter of a second while
  // the run asks whether it ends, and at the end. It only watches.
  RunObserver observer;
};

// The bookkeeping every method's run shares: the run's stop (RunStop), the
// best so far and when it was found, the evaluations, the observer's calls
// and the decision to end. Makes no random draw, so a run is the same with or
// without an observer or a limit that does not fire.
class MethodRun {
 public:
  explicit MethodRun(const MethodLimits& limits);
  MethodRun(const MethodRun&) = delete;
  MethodRun& operator=(const MethodRun&) = delete;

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
  bool stopRequested() { return stop_.fired(); }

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
  void tell(RunProgress::Event event, double seconds, std::int64_t generation);

  const MethodLimits& limits_;
  RunStop stop_;
  double lastEvent_ = 0;
  Solution best_;
  std::int64_t bestGeneration_ = 0;
  double bestSeconds_ = 0;
  std::int64_t evaluations_ = 0;
};

}  // namespace robust_mis
