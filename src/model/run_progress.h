#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace robust_mis {

// What a run of any method tells its observer as it goes: the one progress
// event that feeds the progress log and the trace.
struct RunProgress {
  enum class Event {
    kStart,        // the first best is known
    kImprovement,  // the best has just become strictly better
    kTick,         // at a poll of the run's stop, at most every quarter of a second
    kEnd,          // the run is over; the fields are final
  };
  Event event = Event::kStart;
  double seconds = 0;  // on the run's clock
  // The heuristic methods' generations (tabu: iterations), 0 for the exact
  // solver; the exact solver's branch-and-bound nodes, 0 for the others.
  std::int64_t generations = 0;
  std::uint64_t nodes = 0;
  // The heuristic methods' robust values computed (0 for the exact solver).
  std::int64_t evaluations = 0;
  std::int64_t best = 0;
  // The exact solver's bound: no set is worth more (it never rises); none
  // for the heuristic methods.
  std::optional<std::int64_t> bound;
};

using RunObserver = std::function<void(const RunProgress&)>;

}  // namespace robust_mis
