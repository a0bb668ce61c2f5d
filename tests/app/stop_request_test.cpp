#include "app/stop_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace robust_mis {
namespace {

// Puts the process back as it was: default dispositions, no request.
struct HandlersInstalled {
  HandlersInstalled() {
    stopRequest().store(false);
    installStopSignalHandlers();
  }
  ~HandlersInstalled() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    stopRequest().store(false);
  }
};

TEST(StopRequest, OneStopDeliveredTwiceAtOnceIsOneRequest) {
  // coreutils' timeout sends its signal to the process and then to its
  // process group, so one stop can arrive twice in a row.
  HandlersInstalled handlers;
  std::raise(SIGTERM);
  EXPECT_TRUE(stopRequest().load());
  std::raise(SIGTERM);
  std::raise(SIGINT);
  EXPECT_TRUE(stopRequest().load());
}

TEST(StopRequest, ALaterSecondSignalEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        HandlersInstalled handlers;
        std::raise(SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace robust_mis
