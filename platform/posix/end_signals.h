// The ways a program is asked from outside to end (SIGTERM, SIGHUP when the session ends,
// SIGINT, and every other signal whose default action would end it at once: SIGUSR1, SIGALRM,
// the real-time ones...), taken so that it stops what it started and cleans up rather than
// dying at once. SIGPIPE is ignored: a write to a pipe nobody reads fails with EPIPE instead.
// Left as they are: the signals of a fault in the program (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGSYS, SIGTRAP), SIGQUIT (a user's request for a core dump), and SIGKILL and
// SIGSTOP, which cannot be caught.
#ifndef ZENTAFLUX_PLATFORM_POSIX_END_SIGNALS_H_
#define ZENTAFLUX_PLATFORM_POSIX_END_SIGNALS_H_

namespace platform {

// From now on such a signal is only noted (EndSignalReceived), and `on_signal`, when given, is
// called with its number on a thread of its own, once for each signal: the handler itself only
// writes the number to a pipe, which is all a signal handler may safely do. Called once, at the
// program's start.
void WatchEndSignals(void (*on_signal)(int signal) = nullptr);

// The exit status of a program that ends because signal `signal` asked it to: 128 + the
// signal's number, as a shell reports a program the signal ended.
constexpr int EndSignalExitStatus(int signal) { return 128 + signal; }

// Whether such a signal has come since WatchEndSignals.
bool EndSignalReceived();

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POSIX_END_SIGNALS_H_
