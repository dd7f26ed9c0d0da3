// The SDL backend itself, under SDL's offscreen video driver: the window opens at the size the
// console computes, a written character shows in its colours at its cell, and a key event
// reaches the key queue as the right bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/sdl/sdl_window.h"
#include "tests/support/console_end.h"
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
  void TearDown() override { EndTestConsole(); }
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

TEST_F(SdlBackendTest, HugeFontSettingStaysWithinTheScreen) {
  settings_home.Write("Quilar/Quilar.ini", "[VIDEO]\nALTURALETRA=100000\nLARGURALETRA=9000\n");
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  EXPECT_LE(CharHeight, 1024);
  WriteConsoleText("x\r\n");
  EXPECT_FALSE(IsKeyWaiting());
}

void PushKeyEvent(Uint32 type, SDL_Keycode sym, const char* text = nullptr) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.key.keysym.sym = sym;
  SDL_PushEvent(&e);
  if (text != nullptr) {
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", text);
    SDL_PushEvent(&e);
  }
}

TEST_F(SdlBackendTest, APunctuationKeyEndsTheBrailleSigns) {
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  BrailleMode = 2;
  const struct {
    SDL_Keycode sym;
    const char* text;
  } keys[] = {{SDLK_PERIOD, "."}, {SDLK_KP_MINUS, "-"}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.text);
    // The number sign (dots 3 4 5 6), the key with its character, then dot 1.
    for (SDL_Keycode k : {SDLK_s, SDLK_j, SDLK_k, SDLK_l}) PushKeyEvent(SDL_KEYDOWN, k);
    for (SDL_Keycode k : {SDLK_s, SDLK_j, SDLK_k, SDLK_l}) PushKeyEvent(SDL_KEYUP, k);
    PushKeyEvent(SDL_KEYDOWN, key.sym, key.text);
    PushKeyEvent(SDL_KEYUP, key.sym);
    PushKeyEvent(SDL_KEYDOWN, SDLK_f);
    PushKeyEvent(SDL_KEYUP, SDLK_f);
    std::string queued;
    while (IsKeyWaiting()) queued += static_cast<char>(WaitForKey());
    EXPECT_EQ(queued, std::string(key.text) + "a");
  }
  BrailleMode = 0;
}

struct SdlKeyCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mod;       // the modifiers of the key event
  const char* text;   // the text SDL types with it, or null
  uint16_t mod_then;  // the modifier state when the events are read
  std::vector<uint8_t> queued;
  int alt_held = -1;  // 1 or 0: whether the last key taken tells Alt held; -1 unchecked
};

TEST_F(SdlBackendTest, KeysArriveAsTheKeyHandlingExpects) {
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  const SdlKeyCase cases[] = {
      {"F5", SDLK_F5, 0, nullptr, 0, {0, 63}},
      {"Alt+Left", SDLK_LEFT, KMOD_LALT, nullptr, 0, {0, 75}},
      {"F10 alone", SDLK_F10, 0, nullptr, 0, {}},
      {"Alt+A alone", SDLK_a, KMOD_LALT, "a", 0, {}},
      {"Ctrl+Alt+A", SDLK_a, KMOD_LCTRL | KMOD_LALT, nullptr, 0, {0, 30}},
      {"AltGr+Q types its character", SDLK_q, KMOD_RALT, "/", KMOD_RALT, {0, 16, '/'}},
      {"AltGr+E types the euro sign", SDLK_e, KMOD_RALT, "\xE2\x82\xAC", KMOD_RALT, {0, 18, 0x80}},
      {"Shift+Insert", SDLK_INSERT, KMOD_LSHIFT, nullptr, 0, {0, 254}},
      {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, nullptr, 0, {127}},
      {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, nullptr, 0, {10}},
      {"Ctrl+backslash", SDLK_BACKSLASH, KMOD_LCTRL, nullptr, 0, {28}},
      {"backslash", SDLK_BACKSLASH, 0, "\\", 0, {'\\'}},
      {"keypad 8 without Num Lock", SDLK_KP_8, 0, nullptr, 0, {0, 72}},
      {"keypad 3 without Num Lock", SDLK_KP_3, 0, nullptr, 0, {0, 81}},
      {"keypad 0 without Num Lock", SDLK_KP_0, 0, nullptr, 0, {0, 82}},
      {"keypad point without Num Lock", SDLK_KP_PERIOD, 0, nullptr, 0, {0, 83}},
      {"Ctrl+keypad 7 without Num Lock", SDLK_KP_7, KMOD_LCTRL, nullptr, 0, {0, 119}},
      {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, "8", KMOD_NUM, {'8'}},
      {"a typed before Alt was pressed", SDLK_a, 0, "a", KMOD_LALT, {'a'}},
      // Desktops keep Ctrl+Alt with a function key: Ctrl+Shift stands for it.
      {"Ctrl+Shift+F9 as Ctrl+Alt+F9", SDLK_F9, KMOD_LCTRL | KMOD_LSHIFT, nullptr, 0, {0, 102}, 1},
      {"Ctrl+F9", SDLK_F9, KMOD_LCTRL, nullptr, 0, {0, 102}, 0},
      {"Shift+F9", SDLK_F9, KMOD_LSHIFT, nullptr, 0, {0, 67}, 0},
      {"Ctrl+Shift+F12 as a Braille mode key", SDLK_F12, KMOD_LCTRL | KMOD_LSHIFT, nullptr, 0, {}},
      {"Ctrl+Shift+Insert", SDLK_INSERT, KMOD_LCTRL | KMOD_LSHIFT, nullptr, 0, {0, 255}, 0},
  };
  for (const SdlKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.sym;
    e.key.keysym.mod = c.mod;
    SDL_PushEvent(&e);
    if (c.text != nullptr) {
      SDL_Event t;
      SDL_zero(t);
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof(t.text.text), "%s", c.text);
      SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    SDL_SetModState(static_cast<SDL_Keymod>(c.mod_then));
    std::vector<uint8_t> keys;
    while (IsKeyWaiting()) keys.push_back(WaitForKey());
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(keys, c.queued);
    if (c.alt_held >= 0) {
      EXPECT_EQ(LastKeyHeld(platform::VK_MENU), c.alt_held == 1);
    }
  }
}

}  // namespace
