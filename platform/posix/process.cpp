// Processes on POSIX: forked and started from an argument vector (no shell), watched by the id
// we were given, and the machine's process table read from /proc.
#include "platform/posix/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/launch.h"
#include "platform/posix/posix_system.h"

extern char** environ;

namespace platform {
namespace {

// Children we started: still running, or ended with their exit code. An ended child is
// collected (no zombie stays behind) the first time anyone asks about it.
struct Child {
  bool running = true;
  int exit_code = -1;
  int pidfd = -1;      // readable once the child has ended (-1 on kernels without pidfd_open)
  int output_fd = -1;  // the read end of its captured standard output, non-blocking
  std::string output;
};
std::mutex g_children_mutex;
std::map<ProcessId, Child> g_children;

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A captured output beyond this is read (so that the child never waits on a full pipe) and
// dropped.
constexpr size_t kLongestCapturedOutput = 64 << 10;

// Reads what the child has written so far; its end closes the pipe. The caller holds the mutex.
void DrainOutput(Child& child) {
  char buffer[4096];
  while (child.output_fd >= 0) {
    const ssize_t n = read(child.output_fd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t room =
          kLongestCapturedOutput - std::min(kLongestCapturedOutput, child.output.size());
      child.output.append(buffer, std::min(room, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    close(child.output_fd);
    child.output_fd = -1;
  }
}

// Closes what the record holds once nobody asks about the child any more.
void ForgetChild(Child& child) {
  if (child.pidfd >= 0) close(child.pidfd);
  if (child.output_fd >= 0) close(child.output_fd);
  child.pidfd = child.output_fd = -1;
}

// Collects the child when it has ended; the caller holds the mutex.
void PollChild(ProcessId pid, Child& child) {
  if (!child.running) return;
  int status = 0;
  pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    child.running = false;
    child.exit_code = ExitCodeOf(status);
  } else if (r < 0 && errno == ECHILD) {
    child.running = false;
  }
  if (!child.running && child.pidfd >= 0) {
    close(child.pidfd);
    child.pidfd = -1;
  }
}

// Reads a small /proc file whole; empty when the process is gone or it cannot be read.
std::string ReadProcFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string content;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(n));
  close(fd);
  return content;
}

// What /proc/<pid>/stat tells: the state letter (0 when the process is gone), the short
// command name, and whether it is a kernel thread (which runs no program).
struct ProcessStat {
  char state = 0;
  std::string comm;
  bool kernel_thread = false;
};

ProcessStat ReadProcessStat(const std::string& proc_dir) {
  ProcessStat result;
  const std::string stat = ReadProcFile(proc_dir + "/stat");
  const size_t open_paren = stat.find('(');
  const size_t close_paren = stat.rfind(')');
  if (open_paren == std::string::npos || close_paren == std::string::npos ||
      close_paren < open_paren || close_paren + 2 >= stat.size()) {
    return result;
  }
  result.state = stat[close_paren + 2];
  result.comm = stat.substr(open_paren + 1, close_paren - open_paren - 1);
  // After the state: ppid, pgrp, session, tty, tpgid, then the flags.
  const char* cursor = stat.c_str() + close_paren + 3;
  for (int field = 0; field < 6 && *cursor != '\0'; ++field) {
    while (*cursor != '\0' && *cursor != ' ') ++cursor;
    while (*cursor == ' ') ++cursor;
  }
  constexpr unsigned long kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
  result.kernel_thread = (std::strtoul(cursor, nullptr, 10) & kKernelThreadFlag) != 0;
  return result;
}

// The program a live process runs; empty when it is gone, has ended uncollected or is a
// kernel thread.
std::string ProcessExecutable(const std::string& proc_dir) {
  char target[4096];
  ssize_t n = readlink((proc_dir + "/exe").c_str(), target, sizeof target);
  if (n > 0 && static_cast<size_t>(n) < sizeof target) {
    // A live process (an ended one has no program any more).
    std::string path(target, static_cast<size_t>(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      path.resize(path.size() - kDeleted.size());
    }
    return path;
  }
  // No program at all: a kernel thread, a process that has ended, or one that is gone.
  if (n < 0 && errno == ENOENT) return {};
  // Not ours to inspect: its state tells whether it still runs.
  const ProcessStat stat = ReadProcessStat(proc_dir);
  if (stat.state == 0 || stat.state == 'Z' || stat.state == 'X' || stat.kernel_thread) return {};
  const std::string cmdline = ReadProcFile(proc_dir + "/cmdline");
  std::string first = cmdline.substr(0, cmdline.find('\0'));
  return first.empty() ? stat.comm : first;
}

// A close-on-exec descriptor moved above the standard handles, which the child sets as asked
// (a pipe made while one of them is closed would take its number); -1 when it cannot be.
int AboveStandardHandles(int fd) {
  if (fd > 2) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved;
}

// The child between fork and exec (async-signal-safe calls only) made as process.h says: its
// signals, the death signal, its own process group, its handles. Why it could not run the
// program goes to `report`, as an errno.
[[noreturn]] void BecomeChild(char* const* paths, char* const* args, const int wanted[3],
                              int report, pid_t parent, bool leaves_our_session) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    const bool job_control_stop = signal == SIGTTIN || signal == SIGTTOU;
    action.sa_handler = job_control_stop && !leaves_our_session ? SIG_IGN : SIG_DFL;
    sigaction(signal, &action, nullptr);  // fails harmlessly for the C library's own
  }
  int error = 0;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Dead already before the line above: nobody would send the signal any more.
  if (getppid() != parent) _exit(127);
  setpgid(0, 0);
  for (int fd = 0; fd < 3 && error == 0; ++fd) {
    if (wanted[fd] == kNullDevice) {
      const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null < 0 || (null != fd && (dup2(null, fd) < 0 || close(null) != 0))) error = errno;
    } else if (wanted[fd] == fd) {
      if (fcntl(fd, F_SETFD, 0) != 0) error = errno;  // ours, but close-on-exec
    } else if (wanted[fd] >= 0 && dup2(wanted[fd], fd) < 0) {
      error = errno;
    }
  }
  // No other descriptor of ours goes to the program (the report closes itself at the exec).
  if ((report > 3 && syscall(SYS_close_range, 3, report - 1, 0) != 0) ||
      syscall(SYS_close_range, report + 1, ~0U, 0) != 0) {
    rlimit limit{};
    const int highest = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                            ? static_cast<int>(limit.rlim_cur)
                            : 65536;
    for (int fd = 3; fd < highest; ++fd) {
      if (fd != report) close(fd);
    }
  }
  if (error == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // a parent dead meanwhile ends it here
    // As execvp: a program found but not executable is told unless another is found later.
    bool denied = false;
    for (char* const* path = paths; *path != nullptr; ++path) {
      execve(*path, args, environ);
      if (errno == EACCES) {
        denied = true;
      } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
                 errno != ETIMEDOUT) {
        break;
      }
    }
    error = denied ? EACCES : errno;
  }
  [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
  _exit(127);
}

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& argv, const ChildHandles& handles,
                 bool leaves_our_session) {
  if (argv.empty() || argv[0].empty()) return -1;
  // Everything the child needs is made here: after the fork it may only make async-signal-safe
  // calls (other threads of ours may hold the allocator's lock).
  std::vector<std::string> copies = argv;
  std::vector<char*> args;
  for (std::string& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<std::string> candidates = ProgramCandidates(argv[0]);
  std::vector<char*> paths;
  for (std::string& path : candidates) paths.push_back(path.data());
  paths.push_back(nullptr);
  const int wanted[3] = {handles.input, handles.output, handles.error};

  // The child writes why it could not run the program here; its end is closed when it does.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  for (int& fd : report) fd = AboveStandardHandles(fd);
  if (report[0] < 0 || report[1] < 0) {
    for (const int fd : report) {
      if (fd >= 0) close(fd);
    }
    return -1;
  }
  // No handler of ours may run in the child before its dispositions are reset.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    BecomeChild(paths.data(), args.data(), wanted, report[1], parent, leaves_our_session);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(report[1]);
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(report[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (pid < 0) return -1;
  if (n != 0) {
    // It did not become the program: collected here, and no child for the caller.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

std::string RunAndCaptureOutput(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  ChildHandles handles;
  handles.output = fds[1];
  handles.error = kNullDevice;
  const pid_t pid = SpawnChild(argv, handles);
  close(fds[1]);
  std::string out;
  if (pid > 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(fds[0]);
  return out;
}

ProcessId PosixSystem::StartProcess(const std::vector<std::string>& argv,
                                    const ProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) return 0;
  std::vector<std::string> native;
  native.reserve(argv.size());
  for (const std::string& arg : argv) {
    native.push_back(options.native_arguments ? arg : NativePath(arg));
  }
  ChildHandles handles;
  if (options.null_standard_handles) handles = {kNullDevice, kNullDevice, kNullDevice};
  int output[2] = {-1, -1};
  if (options.capture_output) {
    if (pipe2(output, O_CLOEXEC) != 0) return 0;
    fcntl(output[0], F_SETFL, O_NONBLOCK);  // ours only; the child writes as usual
    handles = {kNullDevice, output[1], kNullDevice};
  }
  const pid_t pid = SpawnChild(native, handles, options.leaves_our_session);
  if (output[1] >= 0) close(output[1]);
  if (pid <= 0) {
    if (output[0] >= 0) close(output[0]);
    return 0;
  }
  std::lock_guard<std::mutex> lock(g_children_mutex);
  Child child;
  child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // close-on-exec
  child.output_fd = output[0];
  g_children[pid] = child;
  return pid;
}

bool PosixSystem::IsProcessIdRunning(ProcessId pid) {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return false;
  DrainOutput(it->second);
  PollChild(pid, it->second);
  return it->second.running;
}

bool PosixSystem::WaitProcessFor(ProcessId pid, uint32_t milliseconds) {
  int pidfd = -1, output_fd = -1;
  {
    std::lock_guard<std::mutex> lock(g_children_mutex);
    auto it = g_children.find(pid);
    if (it == g_children.end()) return true;
    DrainOutput(it->second);
    PollChild(pid, it->second);
    if (!it->second.running) return true;
    pidfd = it->second.pidfd;
    output_fd = it->second.output_fd;
  }
  if (pidfd >= 0) {
    // Readable when the child ends, so the wait ends at once rather than at the next look.
    // One thread uses the processes (the program has one), so the descriptors stay open here.
    // What a captured child writes meanwhile is taken as it comes.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      pollfd watch[2] = {{pidfd, POLLIN, 0}, {output_fd, POLLIN, 0}};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const int r =
          poll(watch, output_fd >= 0 ? 2 : 1, static_cast<int>(std::max<int64_t>(0, left.count())));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || watch[0].revents != 0 || output_fd < 0) break;
      std::lock_guard<std::mutex> lock(g_children_mutex);
      auto it = g_children.find(pid);
      if (it == g_children.end()) break;
      DrainOutput(it->second);
      output_fd = it->second.output_fd;
    }
  } else {
    for (uint32_t waited = 0; waited < milliseconds && IsProcessIdRunning(pid); ++waited) {
      usleep(1000);
    }
  }
  return !IsProcessIdRunning(pid);
}

bool PosixSystem::KillProcess(ProcessId pid, bool force) {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return false;
  PollChild(pid, it->second);
  if (!it->second.running) return false;
  return kill(pid, force ? SIGKILL : SIGTERM) == 0;
}

int PosixSystem::WaitProcess(ProcessId pid) {
  // A captured child may be waiting for room in its pipe: its output is taken until it ends.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(g_children_mutex);
      auto it = g_children.find(pid);
      if (it == g_children.end() || it->second.output_fd < 0) break;
    }
    if (WaitProcessFor(pid, 1000)) break;
  }
  std::unique_lock<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return -1;
  Child child = it->second;
  g_children.erase(it);
  lock.unlock();
  ForgetChild(child);
  if (!child.running) return child.exit_code;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid ? ExitCodeOf(status) : -1;
}

void PosixSystem::CollectWhenEnded(ProcessId pid) {
  Child child;
  {
    std::lock_guard<std::mutex> lock(g_children_mutex);
    auto it = g_children.find(pid);
    if (it == g_children.end()) return;
    PollChild(pid, it->second);
    child = it->second;
    g_children.erase(it);
  }
  ForgetChild(child);
  if (!child.running) return;  // collected already
  // A thread of its own sleeps in the wait until the child ends, however long it runs.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

std::vector<ProcessEntry> PosixSystem::ListProcesses() {
  std::vector<ProcessEntry> entries;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return entries;
  while (dirent* entry = readdir(proc)) {
    const std::string_view name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
    std::string executable = ProcessExecutable("/proc/" + std::string(name));
    if (executable.empty()) continue;  // gone, or ended uncollected
    entries.push_back(ProcessEntry{static_cast<ProcessId>(std::strtol(entry->d_name, nullptr, 10)),
                                   ProgramText(executable)});
  }
  closedir(proc);
  return entries;
}

std::string PosixSystem::TakeProcessOutput(ProcessId pid) {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return {};
  DrainOutput(it->second);
  return std::move(it->second.output);
}

}  // namespace platform
