// Starting a child process on POSIX, the one way the tree does it: from an argument vector
// (never a shell), its standard handles as asked, every other descriptor of ours closed, and
// its signal dispositions and mask back to the defaults (whatever this process ignores or
// blocks, the child does not inherit). A child never outlives us by accident: it is sent
// SIGTERM when the thread that started it ends (the process killed, even by SIGKILL), so
// children are started from a thread that lives as long as they may run (the program starts
// every one from its one program thread). And it runs in a process group of its own: the
// terminal's Ctrl+C or hang-up reaches us alone, and we stop our children in order. There it
// ignores the terminal's job-control stops (SIGTTIN, SIGTTOU): reading the terminal gives it an
// error rather than stopping it for good. A program meant to outlive us is started through
// `setsid --fork` (platform/launch.h), whose fork clears the death signal for it; as it leaves
// our session, it starts with the job-control stops at their default too.
#ifndef ZENTAFLUX_PLATFORM_POSIX_PROCESS_H_
#define ZENTAFLUX_PLATFORM_POSIX_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// What a child's standard handle is: one of ours (inherited), the null device, or the given
// descriptor.
inline constexpr int kInheritHandle = -2;
inline constexpr int kNullDevice = -1;
struct ChildHandles {
  int input = kInheritHandle;
  int output = kInheritHandle;
  int error = kInheritHandle;
};

// Starts argv[0] (searched in PATH when it holds no "/") with the arguments, given as file
// system bytes. The child's id, or -1 when it could not be started. `leaves_our_session`: it
// leaves our session (setsid) before it could touch our terminal, and gets the job-control
// stops at their default with every other signal.
pid_t SpawnChild(const std::vector<std::string>& argv, const ChildHandles& handles,
                 bool leaves_our_session = false);

// Runs a program to its end and returns what it wrote to its standard output (its standard
// error goes to the null device); empty when it could not be started.
std::string RunAndCaptureOutput(const std::vector<std::string>& argv);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POSIX_PROCESS_H_
