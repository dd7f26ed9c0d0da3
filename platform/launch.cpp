// Launching, over the system services: `setsid --fork` (util-linux, on every Debian system) makes
// the program's process and ends at once, so our only child is collected right away and the program
// is the init process's to collect. The program outlives us: the signal our children get when we
// die is not passed on by setsid's fork, and its session of its own hears no terminal of ours. The
// program is looked up first, since a failure to run it would happen after setsid has ended.
#include "platform/launch.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/system.h"

namespace platform {

bool IsExecutableFile(const std::string& path_cp1252) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(NativePath(path_cp1252), error);
  if (error || !fs::is_regular_file(status)) return false;
  const fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & exec) != fs::perms::none;
}

std::vector<std::string> ProgramCandidates(const std::string& name_on_disk) {
  if (name_on_disk.find('/') != std::string::npos) return {name_on_disk};
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    const std::string_view folder = folders.substr(start, end - start);
    candidates.push_back((folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                         name_on_disk);
    if (end == std::string_view::npos) return candidates;
    start = end + 1;
  }
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find(kPathSeparator) != std::string::npos) {
    return IsExecutableFile(name) ? name : std::string();
  }
  for (const std::string& candidate : ProgramCandidates(NativePath(name))) {
    const std::string text = ProgramText(candidate);
    if (IsExecutableFile(text)) return text;
  }
  return {};
}

bool LaunchProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return false;
  std::vector<std::string> command = {"setsid", "--fork", "--", program};
  command.insert(command.end(), argv.begin() + 1, argv.end());
  ProcessOptions options;
  options.null_standard_handles = true;
  options.leaves_our_session = true;
  const ProcessId pid = StartProcess(command, options);
  return pid != 0 && WaitProcess(pid) == 0;
}

}  // namespace platform
