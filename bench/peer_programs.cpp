/*
 * Starts outside programs with posix_spawn and collects their exit status. A start that fails
 * yields pid 0, which the wait turns into -1, so the two calls chain without a check between them.
 * The ffmpeg argument builder and the test wave, made by running ffmpeg once, rest on that pair.
 */
#include "bench/peer_programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zfbench {

pid_t SpawnPeer(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path to the program; failure
  // comes back as a nonzero return value.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

int WaitPeer(pid_t pid) {
  int status = 0;
  // To waitpid, pid 0 means any child in the caller's process group, so it must be turned away
  // first.
  if (pid == 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunPeer(const std::vector<std::string>& argv, const std::string& output) {
  return WaitPeer(SpawnPeer(argv, output));
}

std::vector<std::string> BareFfmpeg(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner",
                                   "-loglevel",       "error",    "-y"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

const std::string& LongWave(const std::filesystem::path& folder) {
  // The first call's folder decides the path; later calls get that same path whatever they pass.
  static const std::string path = [&folder] {
    const std::string file = (folder / "long.wav").string();
    RunPeer(BareFfmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-ac", "2", "-ar", "44100", file}));
    return file;
  }();
  return path;
}

}  // namespace zfbench
