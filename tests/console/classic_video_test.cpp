// The earlier release's console reads its settings from QUILAR.INI in the system folder only.
#include <gtest/gtest.h>

#include "console/kxcrt.h"
#include "console/kxzoom.h"
#include "platform/fake/fake_window.h"
#include "tests/support/test_support.h"

namespace {

TEST(ClassicVideoSettingsTest, OnlyTheSystemFolderCounts) {
  zftest::TempFolder config, system;
  zftest::ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", config.path());
  env.Set("QUILAR_SYSTEM_DIR", system.path());
  platform::FakeWindowSystem windows;
  platform::SetWindowSystem(&windows);
  config.Write("Quilar/Quilar.ini", "[VIDEO]\nCORLETRA=2\n");
  LoadVideoSettings();
  // 15 is the attribute with no setting read; the user's CORLETRA=2 would have changed its low
  // digit.
  EXPECT_EQ(TextAttribute, 15);  // the user's file is not read
  system.Write("Quilar.ini", "[VIDEO]\nCORLETRA=3\nCORFUNDO=1\n");
  LoadVideoSettings();
  // The background goes in the high four bits and the letter colour in the low four: 1 * 16 + 3 =
  // 0x13.
  EXPECT_EQ(TextAttribute, 0x13);
  // The fake is a local of this test, so it is unregistered before it is destroyed.
  platform::SetWindowSystem(nullptr);
}

TEST(ClassicVideoSettingsTest, ZoomFactor) {
  zftest::TempFolder system;
  zftest::ScopedEnv env;
  env.Set("QUILAR_SYSTEM_DIR", system.path());
  platform::FakeWindowSystem windows;
  platform::SetWindowSystem(&windows);
  // Missing, empty, 0 and 8 all give 2, 9 gives 1, and digits followed by other text still count,
  // as 7x does.
  struct Case {
    const char* ini;
    int32_t factor;
  } cases[] = {{"", 2},           {"AMPLIF=4\n", 4},  {"AMPLIF=0\n", 2}, {"AMPLIF=8\n", 2},
               {"AMPLIF=9\n", 1}, {"AMPLIF=7x\n", 7}, {"AMPLIF=\n", 2}};
  for (const Case& c : cases) {
    // No row expects 5, so a load that left the factor untouched would fail.
    ZoomFactor = 5;
    system.Write("QUILAR.INI", std::string("[VIDEO]\n") + c.ini);
    LoadVideoSettings();
    EXPECT_EQ(ZoomFactor, c.factor) << c.ini;
  }
  platform::SetWindowSystem(nullptr);
}

}  // namespace
