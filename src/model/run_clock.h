#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace robust_mis {

// The clock of a run: seconds since it started. The program starts one when
// loading ends, and every time limit, progress line and trace row of the run
// reads it. A test injects a reading of its own to stop a run at a chosen
// point; the reading may be asked from several threads.
class RunClock {
 public:
  // Seconds since the run started, as an injected clock gives them.
  using Reading = std::function<double()>;

  // The steady clock, started now.
  RunClock() : start_(std::chrono::steady_clock::now()) {}
  explicit RunClock(Reading reading) : reading_(std::move(reading)) {}

  double seconds() const {
    if (reading_) return reading_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
  Reading reading_;
};

}  // namespace robust_mis
