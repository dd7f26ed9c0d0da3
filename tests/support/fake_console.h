// A test fixture: the fake window system and clock installed, the console started, and the
// program's end turned into an exception (platform::HaltRequested) a test can expect.
#ifndef ZENTAFLUX_TESTS_SUPPORT_FAKE_CONSOLE_H_
#define ZENTAFLUX_TESTS_SUPPORT_FAKE_CONSOLE_H_

#include <gtest/gtest.h>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"
#include "tests/support/console_end.h"
#include "tests/support/test_support.h"

class FakeConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No settings file anywhere: every console setting takes its default.
    env.Set("XDG_CONFIG_HOME", settings_home.path());
    env.Set("QUILAR_SYSTEM_DIR", settings_home.path());
    // A session's runtime folder of its own: a library that looks for a sound server
    // (libespeak-ng's audio output) would otherwise leave one in the temporary folder.
    env.Set("XDG_RUNTIME_DIR", runtime_home.path());
    ConsoleFontFace.clear();
    ConsoleFontWidth = ConsoleFontHeight = ConsoleFontWeight = 0;
    platform::SetWindowSystem(&ws);
    platform::SetAudioSystem(&audio);
    platform::SetClock(&clock);
    platform::SetHaltThrows(true);
    InitializeConsole();
  }
  void TearDown() override {
    EndTestConsole();
    platform::SetClock(nullptr);
  }
  // Runs the program's message pumps once (as any wait does).
  void Pump() { IsKeyWaiting(); }
  std::string TakeAllKeys() {
    std::string keys;
    while (IsKeyWaiting()) keys += static_cast<char>(WaitForKey());
    return keys;
  }

  zftest::TempFolder settings_home;
  zftest::TempFolder runtime_home{"zf-run-"};
  zftest::ScopedEnv env;
  platform::FakeWindowSystem ws;
  platform::FakeAudioSystem audio;
  platform::FakeClock clock;
};

#endif  // ZENTAFLUX_TESTS_SUPPORT_FAKE_CONSOLE_H_
