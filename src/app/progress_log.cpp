/*
 * Writes throttled progress lines for the two kinds of run. The methods search and exact both ask
 * due first and format nothing when it refuses, so a call that comes too early costs little more
 * than a clock reading. They share one time stamp, so a line from either delays the next from
 * both.
 */
#include "app/progress_log.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include "exact/exact_solver.h"

namespace robust_mis {

ProgressLog::ProgressLog(std::ostream& err, std::string program)
    : err_(err), program_(std::move(program)), last_(std::chrono::steady_clock::now()) {}

// A true answer also restarts the interval, so it must be asked just once for each line offered.
// The steady clock keeps the spacing right when the system time is changed.
bool ProgressLog::due() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::seconds(1)) return false;
  last_ = now;
  return true;
}

void ProgressLog::search(double seconds, std::int64_t generations, std::int64_t budget,
                         std::int64_t best) {
  if (!due()) return;
  char line[256];
  // The rate is given as 0 while no time has passed, which avoids a division by zero.
  std::snprintf(line, sizeof line,
                "%s: generation %lld of %lld (%.1f%%), best %lld, %.1f s, %.0f generations/s\n",
                program_.c_str(), static_cast<long long>(generations),
                static_cast<long long>(budget),
                100.0 * static_cast<double>(generations) / static_cast<double>(budget),
                static_cast<long long>(best), seconds,
                seconds > 0 ? static_cast<double>(generations) / seconds : 0.0);
  // Flushed at once, so that the line is seen while the run goes on.
  err_ << line << std::flush;
}

void ProgressLog::exact(double seconds, std::uint64_t nodes, std::int64_t best,
                        std::int64_t bound) {
  if (!due()) return;
  const double gap = relativeGap(best, bound);
  char line[256];
  std::snprintf(line, sizeof line, "%s: %llu nodes, best %lld, bound %lld, gap %.2f%%, %.1f s\n",
                program_.c_str(), static_cast<unsigned long long>(nodes),
                static_cast<long long>(best), static_cast<long long>(bound), 100.0 * gap, seconds);
  err_ << line << std::flush;
}

}  // namespace robust_mis
