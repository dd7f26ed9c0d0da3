// The signals that ask a program to end: noted, and passed on to a thread of their own.
#include "platform/posix/end_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace platform {
namespace {

std::atomic<int> g_passed_on{0};
void CountSignal() { ++g_passed_on; }

TEST(EndSignalsTest, TermHupAndIntAreNotedAndPassedOnInsteadOfEndingTheProgram) {
  WatchEndSignals(&CountSignal);
  EXPECT_FALSE(EndSignalReceived());
  int sent = 0;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(std::raise(signal), 0);
    ++sent;
    for (int i = 0; i < 6000 && g_passed_on < sent; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g_passed_on, sent);
    EXPECT_TRUE(EndSignalReceived());
  }
}

}  // namespace
}  // namespace platform
