// The SDL backend itself, under SDL's offscreen video driver: the window opens at the size the
// console computes, a written character shows in its colours at its cell, and a key event
// reaches the key queue as the right bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "console/kxcrt.h"
#include "platform/sdl/sdl_window.h"
#include "tests/support/test_support.h"

namespace {

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("XDG_CONFIG_HOME", settings_home.path());  // no settings file: the defaults
    env.Set("QUILAR_SYSTEM_DIR", settings_home.path());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!ws.Initialize()) GTEST_SKIP() << "SDL offscreen video unavailable: " << ws.error();
    platform::SetWindowSystem(&ws);
    platform::SetHaltThrows(true);
    InitializeConsole();
  }
  void TearDown() override {
    if (ConsoleCreated) {
      try {
        CloseConsoleAndHalt();
      } catch (const platform::HaltRequested&) {
      }
    }
    FinalizeConsole();
  }
  zftest::TempFolder settings_home;
  zftest::ScopedEnv env;
  platform::SdlWindowSystem ws;
};

TEST_F(SdlBackendTest, WindowCellsAndKeys) {
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // The cells' size, but never more than the screen (the size limits of the window).
  EXPECT_EQ(w, std::min(CharWidth * 80, ws.GetSystemMetric(platform::Metric::kCxScreen)));
  EXPECT_EQ(h, std::min(CharHeight * 25, ws.GetSystemMetric(platform::Metric::kCyScreen)));

  TextAttribute = 0x1E;  // yellow on blue
  MoveCursorTo(3, 2);
  WriteConsoleText("W");
  IsKeyWaiting();
  EXPECT_EQ(ws.ReadPixel(2 * CharWidth, CharHeight), 0x0000FFu);  // background corner: blue
  int yellow = 0;
  for (int y = CharHeight; y < 2 * CharHeight; ++y) {
    for (int x = 2 * CharWidth; x < 3 * CharWidth; ++x) {
      const uint32_t p = ws.ReadPixel(x, y);
      if (p == 0xFFFF00u) ++yellow;
    }
  }
  EXPECT_GT(yellow, 4) << "the glyph's strokes are drawn in the foreground colour";
  EXPECT_EQ(ws.ReadPixel(4 * CharWidth + 1, CharHeight + 1), 0u);  // the next cell: black

  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.windowID = 1;
  e.key.keysym.sym = SDLK_F5;
  e.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&e);
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&e);
  ASSERT_TRUE(IsKeyWaiting());
  EXPECT_EQ(WaitForKey(), 0);
  EXPECT_EQ(WaitForKey(), 98);
  EXPECT_EQ(WaitForKey(), 13);
}

}  // namespace
