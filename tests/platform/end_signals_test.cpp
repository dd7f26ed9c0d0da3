// The signals that ask a program to end: noted, and passed on to a thread of their own; SIGPIPE
// ignored; those of a fault and SIGQUIT left alone.
#include "platform/posix/end_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <map>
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

// What the signal does now: its handler, or SIG_DFL or SIG_IGN.
void* Disposition(int signal) {
  struct sigaction action = {};
  sigaction(signal, nullptr, &action);
  return reinterpret_cast<void*>(action.sa_handler);
}

// Each is passed on with its number, which makes the status the program ends with.
TEST(EndSignalsTest, EverySignalThatWouldEndTheProgramIsPassedOnButSigpipeIsIgnored) {
  const int left_alone[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP, SIGQUIT};
  std::map<int, void*> before;
  for (const int signal : left_alone) before[signal] = Disposition(signal);
  WatchEndSignals(&CountSignal);
  EXPECT_FALSE(EndSignalReceived());

  // SIGPIPE comes to nothing: a write to a pipe nobody reads fails instead.
  ASSERT_EQ(std::raise(SIGPIPE), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
  EXPECT_FALSE(EndSignalReceived());

  std::vector<int> ends = {SIGTERM, SIGHUP,  SIGINT,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ends.push_back(signal);
  int sent = 0;
  for (const int signal : ends) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(std::raise(signal), 0);
    ++sent;
    for (int i = 0; i < 6000 && g_passed_on < sent; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g_passed_on, sent);
    EXPECT_TRUE(EndSignalReceived());
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_signals, ends);
  }
  for (const int signal : left_alone) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(Disposition(signal), before[signal]);
  }
  EXPECT_EQ(EndSignalExitStatus(SIGTERM), 143);
  EXPECT_EQ(EndSignalExitStatus(SIGHUP), 129);
  EXPECT_EQ(EndSignalExitStatus(SIGINT), 130);
  EXPECT_EQ(EndSignalExitStatus(SIGUSR1), 138);
  EXPECT_EQ(EndSignalExitStatus(SIGALRM), 142);
  EXPECT_EQ(EndSignalExitStatus(SIGRTMAX), 192);
}

}  // namespace
}  // namespace platform
