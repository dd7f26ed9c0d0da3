// A private X server for the tests that need a real one: Xvfb on a display it picks itself,
// ended with the test.
#ifndef ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_
#define ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace zftest {

class PrivateXServer {
 public:
  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the server; its display's name (":N"), empty when none could start (no Xvfb).
  std::string Start() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the server must not reset while no client holds it (between two looks).
    const char* argv[] = {"Xvfb",      "-displayfd", fd.c_str(), "-noreset",
                          "-nolisten", "tcp",        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (rc != 0) pid_ = 0;
    return number.empty() ? std::string() : ":" + number;
  }

 private:
  pid_t pid_ = 0;
};

}  // namespace zftest

#endif  // ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_
