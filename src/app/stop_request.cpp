#include "app/stop_request.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The loading guard's line, written before its handlers are installed, so
// that the handler only reads it: write and _exit are async-signal-safe.
char loadingMessage[1024];
std::size_t loadingMessageLength = 0;

extern "C" void onSignalWhileLoading(int /*signalNumber*/) {
  const ssize_t written = write(STDERR_FILENO, loadingMessage, loadingMessageLength);
  (void)written;
  _exit(1);
}

void appendToLoadingMessage(std::string_view text) {
  // One byte stays for the line end.
  const std::size_t room = sizeof(loadingMessage) - 1 - loadingMessageLength;
  const std::size_t count = std::min(room, text.size());
  std::memcpy(loadingMessage + loadingMessageLength, text.data(), count);
  loadingMessageLength += count;
}

}  // namespace

std::atomic<bool>& stopRequest() { return requested; }

LoadingInterruptGuard::LoadingInterruptGuard(std::string_view program, std::string_view file) {
  loadingMessageLength = 0;
  appendToLoadingMessage(program);
  appendToLoadingMessage(": interrupted while reading ");
  appendToLoadingMessage(file);
  appendToLoadingMessage("; no set was formed");
  loadingMessage[loadingMessageLength++] = '\n';
  previousInterrupt_ = std::signal(SIGINT, onSignalWhileLoading);
  previousTerminate_ = std::signal(SIGTERM, onSignalWhileLoading);
}

LoadingInterruptGuard::~LoadingInterruptGuard() {
  std::signal(SIGINT, previousInterrupt_);
  std::signal(SIGTERM, previousTerminate_);
}

void installStopSignalHandlers() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

}  // namespace robust_mis
