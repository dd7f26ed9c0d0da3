// What the X keyboard layout makes of a key, asked of a private X server (skipped without
// Xvfb): in its default layout the right Alt key is plain Alt and the third-level key is AltGr.
#include "platform/sdl/x11_keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/private_x_server.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

class X11KeyboardTest : public zftest::PrivateXServerTest {
 protected:
  void SetUp() override {
    PrivateXServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    display_ = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* display_ = nullptr;
};

TEST_F(X11KeyboardTest, RightAltIsPlainAltAndTheThirdLevelKeyIsAltGr) {
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "RALT"), std::optional<bool>(false));
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "LVL3"), std::optional<bool>(true));
  EXPECT_EQ(platform::XKeyIsLevel3Shift(display_, "NONE"), std::nullopt);
  EXPECT_EQ(platform::XKeyIsLevel3Shift(nullptr, "RALT"), std::nullopt);
}

}  // namespace
