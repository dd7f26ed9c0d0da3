#include "tests/support/fake_console.h"

namespace {

using ClassicConsoleTest = FakeConsoleTest;

TEST_F(ClassicConsoleTest, DarkGreyIsTheEarlierGrey) {
  EXPECT_EQ(PaletteColor(8), platform::Rgb(128, 128, 128));
}

TEST_F(ClassicConsoleTest, CtrlBreakHaltsWithCode255) {
  WriteConsoleText("x");
  ws.PressKey(platform::VK_CANCEL, platform::kModCtrl);
  try {
    Pump();
    FAIL() << "the program did not end";
  } catch (const platform::HaltRequested& h) {
    EXPECT_EQ(h.exit_code, 255);
  }
  // The window stays, retitled by the exit procedure.
  EXPECT_TRUE(ws.window_exists());
  EXPECT_EQ(ws.title(), "Programa terminado");
}

TEST_F(ClassicConsoleTest, NoRegisteredLineMessage) { EXPECT_EQ(LinBrlMessage, 0u); }

}  // namespace
