// Processes on POSIX: started with posix_spawn from an argument vector (no shell), watched by
// the id we were given, and the machine's process table read from /proc.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/system.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Children we started: still running, or ended with their exit code. An ended child is
// collected (no zombie stays behind) the first time anyone asks about it.
struct Child {
  bool running = true;
  int exit_code = -1;
};
std::mutex g_children_mutex;
std::map<ProcessId, Child> g_children;

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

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
}

std::string ReadWholeFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The state letter of /proc/<pid>/stat (after the command name in parentheses), 0 when the
// process is gone.
char ProcessState(const std::string& proc_dir) {
  std::string stat = ReadWholeFile(proc_dir + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  return stat[close + 2];
}

std::string ProcessExecutable(const std::string& proc_dir) {
  std::error_code ec;
  fs::path exe = fs::read_symlink(proc_dir + "/exe", ec);
  if (!ec && !exe.empty()) {
    std::string path = exe.string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
      path.resize(path.size() - kDeleted.size());
    }
    return path;
  }
  // Not ours to inspect: the first argument, else the short command name.
  std::string cmdline = ReadWholeFile(proc_dir + "/cmdline");
  std::string first = cmdline.substr(0, cmdline.find('\0'));
  if (!first.empty()) return first;
  std::string comm = ReadWholeFile(proc_dir + "/comm");
  while (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

}  // namespace

ProcessId StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) return 0;
  std::vector<std::string> native;
  native.reserve(argv.size());
  for (const std::string& arg : argv) native.push_back(NativePath(arg));
  std::vector<char*> args;
  for (std::string& arg : native) args.push_back(arg.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (options.null_standard_handles) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0 || pid <= 0) return 0;
  std::lock_guard<std::mutex> lock(g_children_mutex);
  g_children[pid] = Child{};
  return pid;
}

bool IsProcessIdRunning(ProcessId pid) {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return false;
  PollChild(pid, it->second);
  return it->second.running;
}

bool KillProcess(ProcessId pid, bool force) {
  std::lock_guard<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return false;
  PollChild(pid, it->second);
  if (!it->second.running) return false;
  return kill(pid, force ? SIGKILL : SIGTERM) == 0;
}

int WaitProcess(ProcessId pid) {
  std::unique_lock<std::mutex> lock(g_children_mutex);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return -1;
  Child child = it->second;
  g_children.erase(it);
  lock.unlock();
  if (!child.running) return child.exit_code;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid ? ExitCodeOf(status) : -1;
}

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string dir = "/proc/" + name;
    char state = ProcessState(dir);
    if (state == 0 || state == 'Z' || state == 'X') continue;  // gone, or ended uncollected
    std::string executable = ProcessExecutable(dir);
    if (executable.empty()) continue;
    entries.push_back(
        ProcessEntry{static_cast<ProcessId>(std::stol(name)), ProgramText(executable)});
  }
  return entries;
}

}  // namespace platform
