// A private X server for the tests that need a real one: Xvfb on a display it picks itself,
// ended with the test.
#ifndef ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_
#define ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

  // Starts the server; its display's name (":N"), empty when none started. Then `missing` says
  // whether Xvfb is not installed at all, and `failure` what became of it otherwise.
  std::string Start() {
    int fds[2];
    if (pipe(fds) != 0) {
      failure_ = "no pipe for its display number";
      return {};
    }
    // Only the writing end goes to the server; the reading end is ours alone.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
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
    if (rc != 0) {
      pid_ = 0;
      missing_ = rc == ENOENT;
      failure_ = std::string("it could not be started: ") + strerror(rc);
      return {};
    }
    if (number.empty()) {
      // It ended (or closed the descriptor) without a display: collected here, and said how.
      int status = 0;
      kill(pid_, SIGTERM);
      waitpid(pid_, &status, 0);
      pid_ = 0;
      failure_ = WIFEXITED(status) ? "it gave no display and ended with status " +
                                         std::to_string(WEXITSTATUS(status))
                                   : "it gave no display";
      return {};
    }
    return ":" + number;
  }

  bool missing() const { return missing_; }
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = 0;
  bool missing_ = false;
  std::string failure_;
};

// A fixture with a private X server started for each test (display_name_): the test is skipped
// when Xvfb is not installed, and fails when it is but gives no display.
class PrivateXServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_name_ = server_.Start();
    if (server_.missing()) GTEST_SKIP() << "no Xvfb (package xvfb)";
    ASSERT_FALSE(display_name_.empty()) << "Xvfb is installed but " << server_.failure();
  }

  std::string display_name_;
  PrivateXServer server_;
};

}  // namespace zftest

#endif  // ZENTAFLUX_TESTS_SUPPORT_PRIVATE_X_SERVER_H_
