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

TEST_F(ClassicConsoleTest, EndedWindowStillPaintsAndCloses) {
  WriteConsoleText("x");
  ws.PressKey(platform::VK_CANCEL, platform::kModCtrl);
  EXPECT_THROW(Pump(), platform::HaltRequested);
  // The window has no procedure of ours now: a paint must not stay pending for ever, and the
  // close box must still close it.
  ws.InvalidateRect(ConsoleWindow, nullptr);
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  int dispatched = 0;
  platform::Message m;
  while (dispatched < 10 && ws.PeekMessage(&m, 0)) {
    ws.DispatchMessage(m);
    ++dispatched;
  }
  EXPECT_LT(dispatched, 10);
  EXPECT_FALSE(ws.window_exists());
}

TEST_F(ClassicConsoleTest, TheBrailleLineMessageMeansNothing) {
  // The main build's registered message, with a handler installed that would give a letter:
  // the classic window procedure leaves it to the default procedure and queues nothing.
  WriteConsoleText("x");
  BrailleLineHook.proc = [](platform::WindowHandle, platform::WParam, platform::LParam,
                            uint8_t& character, uint8_t&) { character = 'b'; };
  BrailleLineHook.installed = true;
  const int defaults = ws.default_procs();
  ws.PostMessage(ConsoleWindow, 0xC0F1, 0, 0);
  EXPECT_EQ(TakeAllKeys(), "");
  EXPECT_EQ(ws.default_procs(), defaults + 1);
  BrailleLineHook = {};
}

}  // namespace
