// The earlier release's console reads its settings from QUILAR.INI in the system folder only.
#include <gtest/gtest.h>

#include "console/kxcrt.h"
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
  EXPECT_EQ(TextAttribute, 15);  // the user's file is not read
  system.Write("Quilar.ini", "[VIDEO]\nCORLETRA=3\nCORFUNDO=1\n");
  LoadVideoSettings();
  EXPECT_EQ(TextAttribute, 0x13);
  platform::SetWindowSystem(nullptr);
}

}  // namespace
