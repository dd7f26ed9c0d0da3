// What the X keyboard layout makes of a key, asked of a private X server (skipped without
// Xvfb): in its default layout the right Alt key is plain Alt and the third-level key is AltGr.
#include "platform/sdl/x11_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

extern char** environ;

namespace {

class X11KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the server must not reset while no client holds it (between two tests' looks).
    const char* argv[] = {"Xvfb",      "-displayfd", fd.c_str(), "-noreset",
                          "-nolisten", "tcp",        nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc =
        posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (rc != 0 || number.empty()) GTEST_SKIP() << "no Xvfb (package xvfb)";
    display_ = XOpenDisplay((":" + number).c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  pid_t xvfb_ = 0;
  Display* display_ = nullptr;
};

TEST_F(X11KeyboardTest, RightAltIsPlainAltAndTheThirdLevelKeyIsAltGr) {
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "RALT"), std::optional<bool>(false));
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "LVL3"), std::optional<bool>(true));
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "NONE"), std::nullopt);
  EXPECT_EQ(platform::XKeyIsLevel3Shift(nullptr, "RALT"), std::nullopt);
}

}  // namespace
