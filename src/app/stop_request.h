#pragma once

#include <atomic>
#include <csignal>
#include <string_view>

namespace robust_mis {

// A request to stop a long computation early, raised by SIGINT or SIGTERM
// once the handlers are installed. Searches poll it between steps and then
// return the best they have.
std::atomic<bool>& stopRequest();

// Routes SIGINT and SIGTERM to stopRequest(). A second signal of either kind,
// a second or more after the first, ends the process at once, for a user who
// does not want to wait; one sooner is taken as the same stop delivered twice.
void installStopSignalHandlers();

// While it lives, SIGINT and SIGTERM end the process at once with status 1 and
// the line "<program>: interrupted while reading <file>; no set was formed" on
// standard error: loading polls no flag, and there is no set to print yet.
// The line is cut at 1000 bytes. Puts back the handlers it found when it goes.
class LoadingInterruptGuard {
 public:
  LoadingInterruptGuard(std::string_view program, std::string_view file);
  ~LoadingInterruptGuard();
  LoadingInterruptGuard(const LoadingInterruptGuard&) = delete;
  LoadingInterruptGuard& operator=(const LoadingInterruptGuard&) = delete;

 private:
  using Handler = void (*)(int);
  Handler previousInterrupt_;
  Handler previousTerminate_;
};

}  // namespace robust_mis
