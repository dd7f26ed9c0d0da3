// Processes on POSIX: started with posix_spawn from an argument vector (no shell), watched by
// the id we were given, and the machine's process table read from /proc.
#include "platform/posix/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& argv, const ChildHandles& handles) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<std::string> copies = argv;
  std::vector<char*> args;
  for (std::string& arg : copies) args.push_back(arg.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  const int wanted[3] = {handles.input, handles.output, handles.error};
  for (int fd = 0; fd < 3; ++fd) {
    if (wanted[fd] == kNullDevice) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    } else if (wanted[fd] >= 0) {
      posix_spawn_file_actions_adddup2(&actions, wanted[fd], fd);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 && pid > 0 ? pid : -1;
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
  const pid_t pid = SpawnChild(native, handles);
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
