// End signals noted by an async-signal-safe handler and passed on by a thread of their own;
// SIGPIPE ignored.
#include "platform/posix/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace platform {
namespace {

volatile sig_atomic_t g_received = 0;
int g_pipe_write = -1;

// Those of the end signals that have a name; the real-time ones, from SIGRTMIN (after those
// the C library keeps for itself) to SIGRTMAX, are ends too.
constexpr int kNamedEndSignals[] = {SIGTERM, SIGHUP,    SIGINT,   SIGUSR1, SIGUSR2,
                                    SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU, SIGXFSZ,
                                    SIGIO,   SIGPWR,    SIGSTKFLT};

void OnEndSignal(int signal) {
  const int saved_errno = errno;  // the interrupted code may be looking at it
  g_received = 1;
  if (g_pipe_write >= 0) {
    // Every signal's number fits in a byte (SIGRTMAX is 64).
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

void WatchEndSignals(void (*on_signal)(int signal)) {
  if (on_signal != nullptr) {
    int fds[2];
    // Close-on-exec: no child inherits it. The writing end never blocks the handler.
    if (pipe2(fds, O_CLOEXEC) == 0) {
      fcntl(fds[1], F_SETFL, O_NONBLOCK);
      g_pipe_write = fds[1];
      const int read_end = fds[0];
      std::thread([read_end, on_signal] {
        unsigned char byte;
        for (;;) {
          const ssize_t n = read(read_end, &byte, 1);
          if (n == 1) {
            on_signal(byte);
          } else if (n == 0 || errno != EINTR) {
            return;
          }
        }
      }).detach();
    }
  }
  struct sigaction action = {};
  action.sa_handler = &OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kNamedEndSignals) sigaction(signal, &action, nullptr);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &action, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool EndSignalReceived() { return g_received != 0; }

}  // namespace platform
