// The signals that ask a program to end: noted, and passed on to a thread of their own.
#include "platform/posix/end_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

std::atomic<int> g_passed_on{0};
std::mutex g_mutex;
std::vector<int> g_signals;
void CountSignal(int signal) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_signals.push_back(signal);
  }
  ++g_passed_on;
}

// Each is passed on with its number, which makes the status the program ends with.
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
  std::lock_guard<std::mutex> lock(g_mutex);
  EXPECT_EQ(g_signals, (std::vector<int>{SIGTERM, SIGHUP, SIGINT}));
  EXPECT_EQ(EndSignalExitStatus(SIGTERM), 143);
  EXPECT_EQ(EndSignalExitStatus(SIGHUP), 129);
  EXPECT_EQ(EndSignalExitStatus(SIGINT), 130);
}

}  // namespace
}  // namespace platform
