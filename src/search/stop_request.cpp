/*
 * Turns a first SIGINT or SIGTERM into a flag that other code can poll through the returned
 * reference.
 */
#include "search/stop_request.h"

#include <csignal>
#include <cstdlib>

namespace robust_mis {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is written from a signal handler");

extern "C" void onStopSignal(int signalNumber) {
  // With the flag already set the process ends at once, without flushing streams: SIGINT (2) gives
  // status 130.
  if (requested.load()) std::_Exit(128 + signalNumber);
  requested.store(true);
}

}  // namespace

std::atomic<bool>& stopRequest() { return requested; }

void installStopSignalHandlers() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

}  // namespace robust_mis
