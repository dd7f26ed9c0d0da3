// Protocol errors on a private X server (skipped without Xvfb): one about the watched window,
// which another program destroyed, says it is gone, once; any other is written and the program
// goes on (Xlib's own handler would end it). The SDL window system turns its window destroyed
// so into the close of a lost display, without ending anything itself.
#include "platform/sdl/x11_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/sdl_window.h"
#include "tests/support/private_x_server.h"
#include "tests/support/test_support.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

int g_gone = 0;
void CountGone() { ++g_gone; }
void Lost() { ADD_FAILURE() << "the connection broke"; }

class X11DisplayTest : public zftest::PrivateXServerTest {
 protected:
  void SetUp() override {
    PrivateXServerTest::SetUp();
    g_gone = 0;
  }
};

TEST_F(X11DisplayTest, AnErrorAboutTheWatchedWindowSaysItIsGoneOthersAreOnlyWritten) {
  Display* mine = XOpenDisplay(display_name_.c_str());
  Display* other = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(other, nullptr);
  const Window window = XCreateSimpleWindow(mine, DefaultRootWindow(mine), 0, 0, 10, 10, 0, 0, 0);
  XSync(mine, False);
  platform::WatchDisplayConnection(&Lost, &CountGone);
  platform::WatchWindow(window);

  // A window nobody made.
  testing::internal::CaptureStderr();
  XMapWindow(mine, window + 4096);
  XSync(mine, False);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("zentaflux: X error BadWindow"), std::string::npos) << written;
  EXPECT_NE(written.find("the program goes on"), std::string::npos) << written;
  EXPECT_EQ(g_gone, 0);

  // The watched window destroyed by another client: what is asked about it next fails.
  XDestroyWindow(other, window);
  XSync(other, False);
  testing::internal::CaptureStderr();
  XMapWindow(mine, window);
  XSync(mine, False);
  XMapWindow(mine, window);
  XSync(mine, False);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_gone, 1);

  platform::WatchWindow(0);
  XCloseDisplay(other);
  XCloseDisplay(mine);
}

platform::SdlWindowSystem* g_ws = nullptr;
int g_close_status = -1;
platform::LResult Proc(platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                       platform::LParam lparam) {
  if (message == platform::WM_CLOSE) {
    g_close_status = static_cast<int>(wparam);
    return 0;
  }
  return g_ws->DefWindowProc(window, message, wparam, lparam);
}

// Shown, SDL's own requests about the window as it sees it unmapped fail first; hidden (as a
// window manager hides a minimised window), only X's note of the destruction tells.
class WindowDestroyedTest : public X11DisplayTest, public testing::WithParamInterface<bool> {};

TEST_P(WindowDestroyedTest, TheWindowDestroyedByAnotherProgramIsClosedAsADisplayLost) {
  const bool hidden = GetParam();
  zftest::ScopedEnv env;
  env.Set("DISPLAY", display_name_);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  platform::SdlWindowSystem ws;
  ASSERT_TRUE(ws.Initialize()) << ws.error();
  g_ws = &ws;
  g_close_status = -1;
  const platform::WindowHandle handle = ws.CreateMainWindow("janela", 320, 200, &Proc);
  ASSERT_NE(handle, 0u);
  ws.ShowMainWindow(handle, false);
  SDL_Window* sdl_window = SDL_GetWindowFromID(1);
  const unsigned long window = platform::XWindowOf(sdl_window);
  ASSERT_NE(window, 0u);
  if (hidden) SDL_HideWindow(sdl_window);
  platform::Message m;
  while (ws.PeekMessage(&m, 0)) ws.DispatchMessage(m);  // painted: nothing left to do
  Display* other = XOpenDisplay(display_name_.c_str());
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);

  // Waited for as the program waits, which the destruction wakes. Should nothing wake it, a
  // message of no meaning posted at the deadline does, and the test fails instead of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::mutex mutex;
  std::condition_variable woken;
  bool closed = false;
  std::thread alarm([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!woken.wait_until(lock, deadline, [&] { return closed; })) {
      ws.PostMessage(handle, platform::WM_NULL, 0, 0);
    }
  });
  testing::internal::CaptureStderr();
  while (g_close_status < 0 && std::chrono::steady_clock::now() < deadline) {
    ws.WaitMessage();
    while (g_close_status < 0 && ws.PeekMessage(&m, 0)) ws.DispatchMessage(m);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
  }
  woken.notify_one();
  alarm.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zentaflux: the window was destroyed by another program; the program ends\n");
  EXPECT_EQ(g_close_status, 1) << "not closed within 60 s of the destruction";
  EXPECT_TRUE(ws.display_lost());
  ws.DestroyMainWindow(handle);
  g_ws = nullptr;
}

INSTANTIATE_TEST_SUITE_P(ShownOrHidden, WindowDestroyedTest, testing::Values(false, true));

}  // namespace
