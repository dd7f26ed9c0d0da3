// The SDL backend itself, under SDL's offscreen video driver: the window opens at the size the
// console computes, a written character shows in its colours at its cell, a key event reaches
// the key queue as the right bytes, the click that activates the window is no key, and BEL
// sounds through the sound device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "platform/fake/fake_audio.h"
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
    platform::SetAudioSystem(&audio);
    platform::SetHaltThrows(true);
    InitializeConsole();
  }
  void TearDown() override {
    EndTestConsole();
    platform::SetAudioSystem(nullptr);
  }
  zftest::TempFolder settings_home;
  zftest::ScopedEnv env;
  platform::SdlWindowSystem ws;
  platform::FakeAudioSystem audio;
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
  ASSERT_TRUE(ConsoleCreated) << ws.error();
  int w = 0, h = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(1), &w, &h);
  EXPECT_LE(w, ws.GetSystemMetric(platform::Metric::kCxScreen));
  EXPECT_LE(h, ws.GetSystemMetric(platform::Metric::kCyScreen));
  // The first letter is drawn, white on black, where the window shows it.
  TextAttribute = 0x0F;
  WriteConsoleText("x\r\n");
  EXPECT_FALSE(IsKeyWaiting());
  int lit = 0;
  for (int y = 0; y < std::min(h, CharHeight); ++y) {
    for (int x = 0; x < std::min(w, CharWidth); ++x) {
      if ((ws.ReadPixel(x, y) & 0x808080u) == 0x808080u) ++lit;
    }
  }
  EXPECT_GT(lit, 0) << "the letter is drawn";
  EXPECT_EQ(GetScreenChar(1, 1), 'x');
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

namespace {

void PushKey(Uint32 type, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PressKey(SDL_Keycode sym, uint16_t mod) {
  PushKey(SDL_KEYDOWN, sym, mod);
  PushKey(SDL_KEYUP, sym, mod);
}

std::vector<uint8_t> TakeKeys() {
  std::vector<uint8_t> keys;
  while (IsKeyWaiting()) keys.push_back(WaitForKey());
  return keys;
}

}  // namespace

TEST_F(SdlBackendTest, CtrlShiftWithF11AndF12SwitchTheBrailleModes) {
  // Linux desktops keep Ctrl+Alt+F11 and F12: Ctrl+Shift stands for Ctrl+Alt.
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  const uint16_t ctrl_shift = KMOD_LCTRL | KMOD_LSHIFT;
  PressKey(SDLK_F11, ctrl_shift);
  EXPECT_TRUE(TakeKeys().empty());
  EXPECT_EQ(BrailleMode, 1);
  PressKey(SDLK_F11, ctrl_shift);
  TakeKeys();
  EXPECT_EQ(BrailleMode, 2);
  const int tones = audio.loop_starts();
  EXPECT_GE(tones, 4) << "each mode says itself with two tones";
  PressKey(SDLK_F12, ctrl_shift);
  TakeKeys();
  EXPECT_EQ(BrailleMode, 0);
  EXPECT_EQ(audio.loop_starts(), tones + 1);
  // The desktops that pass Ctrl+Alt on still have it.
  PressKey(SDLK_F11, KMOD_LCTRL | KMOD_LALT);
  TakeKeys();
  EXPECT_EQ(BrailleMode, 1);
  SetBrailleMode(0);
}

TEST_F(SdlBackendTest, RightAltIsCtrlAltOnlyWhereTheLayoutMakesItAltGr) {
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  struct Case {
    bool altgr;
    SDL_Keycode sym;
    std::vector<uint8_t> queued;
  };
  const Case cases[] = {
      // A layout without AltGr: Right-Alt+N is Alt+N (nothing, not the credits' Ctrl+Alt+N),
      // Right-Alt+Left is Alt+Left (Left, not Ctrl+Left).
      {false, SDLK_n, {}},
      {false, SDLK_LEFT, {0, 75}},
      {true, SDLK_n, {0, 49}},
      {true, SDLK_LEFT, {0, 115}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.altgr ? "AltGr layout, " : "plain Alt layout, ") +
                 SDL_GetKeyName(c.sym));
    int asked = 0;
    ws.SetRightAltProbe([&] {
      ++asked;
      return std::optional<bool>(c.altgr);
    });
    PushKey(SDL_KEYDOWN, SDLK_RALT, KMOD_RALT);
    PressKey(c.sym, KMOD_RALT);
    PushKey(SDL_KEYUP, SDLK_RALT, 0);
    EXPECT_EQ(TakeKeys(), c.queued);
    EXPECT_EQ(asked, 1);
  }
}

TEST_F(SdlBackendTest, TheClickThatActivatesTheWindowIsNoKeyHoweverLateItIsRead) {
  OpenConsoleWindow();
  ASSERT_TRUE(ConsoleCreated);
  auto push_focus = [] {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
  };
  auto push_click = [] {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
  };
  // The program was busy: the focus and the whole click wait together, the button is up by the
  // time they are read. The window system gives the focus first, or the click first.
  for (bool focus_first : {true, false}) {
    SCOPED_TRACE(focus_first ? "focus, then the click" : "the click, then the focus");
    if (focus_first) push_focus();
    push_click();
    if (!focus_first) push_focus();
    EXPECT_TRUE(TakeKeys().empty());
    push_click();  // the next click is ENTER
    EXPECT_EQ(TakeKeys(), std::vector<uint8_t>{13});
  }
  // A focus that came without a click swallows nothing.
  push_focus();
  EXPECT_TRUE(TakeKeys().empty());
  push_click();
  EXPECT_EQ(TakeKeys(), std::vector<uint8_t>{13});
}

TEST_F(SdlBackendTest, BellSoundsThroughTheSoundDevice) {
  WriteConsoleText("a\ab");
  EXPECT_EQ(audio.beeps(), 1);
  EXPECT_EQ(GetScreenChar(1, 1), 'a');
  EXPECT_EQ(GetScreenChar(2, 1), 'b');
}

// Each way the window system closes the program carries its status: a signal's (before the
// window is there, as the quit message), the close box's 0.
TEST_F(SdlBackendTest, EveryCloseSaysTheStatusTheProgramEndsWith) {
  const auto status_of_next_end = [] {
    try {
      IsKeyWaiting();
    } catch (const platform::HaltRequested& halt) {
      return halt.exit_code;
    }
    return -1;
  };
  ws.RequestClose(130);  // no window yet
  EXPECT_EQ(status_of_next_end(), 130);
  OpenConsoleWindow();
  ws.RequestClose(143);
  EXPECT_EQ(status_of_next_end(), 143);
  OpenConsoleWindow();
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = 1;
  SDL_PushEvent(&e);
  EXPECT_EQ(status_of_next_end(), 0);
}
