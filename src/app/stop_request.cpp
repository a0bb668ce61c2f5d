#include "app/stop_request.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace robust_mis {

namespace {

// A signal within this time of the first one belongs to the same stop:
// senders such as coreutils' timeout deliver it to the process and again to
// its process group.
constexpr std::int64_t kSameStopNanoseconds = 1'000'000'000;

std::atomic<bool> requested{false};
std::atomic<std::int64_t> requestedAt{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is written from a signal handler");
static_assert(std::atomic<std::int64_t>::is_always_lock_free,
              "the time is written from a signal handler");

// clock_gettime is async-signal-safe.
std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

extern "C" void onStopSignal(int signalNumber) {
  const std::int64_t now = monotonicNanoseconds();
  if (!requested.load()) {
    requestedAt.store(now);
    requested.store(true);
    return;
  }
  if (now - requestedAt.load() >= kSameStopNanoseconds) std::_Exit(128 + signalNumber);
}

}  // namespace

std::atomic<bool>& stopRequest() { return requested; }

void installStopSignalHandlers() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

}  // namespace robust_mis
