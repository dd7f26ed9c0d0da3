#include <iostream>
#include <vector>

#include "console/kxamplia.h"
#include "platform/system.h"
#include "tests/support/fake_console.h"

namespace {

using WindowTest = FakeConsoleTest;

TEST_F(WindowTest, SizesTheWindowToItsCells) {
  OpenConsoleWindow();
  // Fake metrics: a 1024 x 734 work area gives 13 x 28 cells; frame 4, caption 20.
  EXPECT_EQ(ws.outer_width(), 2 * 4 + 13 * 80);
  EXPECT_EQ(ws.outer_height(), 2 * 4 + 28 * 25 + 20);
  // Until the program names it, the window bears the program's file name.
  EXPECT_EQ(ws.title(), platform::ProgramPath().substr(0, 80));
  EXPECT_FALSE(ws.title().empty());
  const auto& mm = ws.min_max();
  EXPECT_EQ(mm.max_track_width, 1024 + 8);  // no wider than the 1024-pixel screen
  EXPECT_EQ(mm.max_track_height, 720 + 8);
  EXPECT_EQ(mm.min_track_width, 8 + 16 * 13);
  EXPECT_EQ(mm.min_track_height, 8 + 4 * 28 + 20);
}

TEST_F(WindowTest, OddFontSizesKeepTheWindowSizesSound) {
  const char* sizes[] = {"2000000000", "-2147483648", "0"};
  for (const char* size : sizes) {
    SCOPED_TRACE(size);
    settings_home.Write("Quilar/Quilar.ini", std::string("[VIDEO]\nLARGURALETRA=") + size +
                                                 "\nALTURALETRA=" + size + "\n");
    ConsoleFontWidth = ConsoleFontHeight = 0;
    OpenConsoleWindow();
    ASSERT_TRUE(ConsoleCreated);
    EXPECT_GT(ws.outer_width(), 0);
    EXPECT_GT(ws.outer_height(), 0);
    for (int i = 0; i < 30; ++i) WriteConsoleText("linha\r\n");  // scrolls
    SetMagnifier(1, 10);
    ShowMagnified("abc", 2);
    SetMagnifier(1, 0);
    EXPECT_THROW(CloseConsoleAndHalt(), platform::HaltRequested);
  }
}

TEST_F(WindowTest, AWindowThatCannotBeMadeEndsTheWaitForAKey) {
  ws.set_create_fails(true);
  WriteConsoleText("x");
  EXPECT_FALSE(ConsoleCreated);
  EXPECT_FALSE(IsKeyWaiting());
  EXPECT_EQ(ConsoleDisplayFault(), "the console window could not be opened");
  try {
    WaitForKey();
    ADD_FAILURE() << "the wait for a key went on";
  } catch (const platform::HaltRequested& halt) {
    EXPECT_EQ(halt.exit_code, 1);  // it failed
  }
}

TEST_F(WindowTest, AWindowNoDisplayShowsEndsTheWaitForAKey) {
  ws.set_no_display_reason("no display answers at DISPLAY=:9");
  WriteConsoleText("x");
  EXPECT_TRUE(ConsoleCreated);
  EXPECT_EQ(ConsoleDisplayFault(), "no display answers at DISPLAY=:9");
  testing::internal::CaptureStderr();
  try {
    WaitForKey();
    ADD_FAILURE() << "the wait for a key went on";
  } catch (const platform::HaltRequested& halt) {
    EXPECT_EQ(halt.exit_code, 1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zentaflux: no display answers at DISPLAY=:9\n");
  EXPECT_FALSE(ConsoleCreated);  // the window closed on the way out
}

TEST_F(WindowTest, StandardOutputWritesToTheScreen) {
  std::cout << "Ol\xE1, mundo" << 42;
  EXPECT_TRUE(ws.window_exists());
  EXPECT_EQ(ws.RowText(0), "Ol\xE1, mundo42");
}

TEST_F(WindowTest, CloseBoxEndsTheProgram) {
  std::cout << "x";
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  EXPECT_THROW(Pump(), platform::HaltRequested);
  EXPECT_FALSE(ConsoleCreated);
  EXPECT_FALSE(ws.window_exists());
}

TEST_F(WindowTest, AltF4ReachesCloseThroughTheDefaultProcedure) {
  std::cout << "x";
  ws.PressKey(platform::VK_F4, platform::kModAlt);
  EXPECT_THROW(Pump(), platform::HaltRequested);
}

TEST_F(WindowTest, QuitMessageEndsTheProgram) {
  std::cout << "x";
  ws.PostQuitMessage(0);
  EXPECT_THROW(Pump(), platform::HaltRequested);
}

// The close and the quit carry the status the program ends with: 0 from the user's close box, a
// signal's 128 + N, 1 for a display lost (the window system posts them so).
TEST_F(WindowTest, TheCloseOrQuitSaysTheStatusTheProgramEndsWith) {
  struct Case {
    uint32_t message;
    int status;
  };
  for (const Case c : {Case{platform::WM_CLOSE, 0}, Case{platform::WM_CLOSE, 143},
                       Case{platform::WM_CLOSE, 1}, Case{platform::WM_QUIT, 129}}) {
    SCOPED_TRACE(testing::Message() << c.message << " " << c.status);
    std::cout << "x";
    if (c.message == platform::WM_QUIT) {
      ws.PostQuitMessage(c.status);
    } else {
      ws.PostMessage(ConsoleWindow, c.message, static_cast<platform::WParam>(c.status), 0);
    }
    int status = -1;
    try {
      Pump();
    } catch (const platform::HaltRequested& halt) {
      status = halt.exit_code;
    }
    EXPECT_EQ(status, c.status);
  }
}

// A close kept back while a sound is waited for: a key waited for inside it (no sound is, then)
// lets the end run rather than wait for a key that may never come.
TEST_F(WindowTest, AHeldCloseRunsWhenAKeyIsWaitedFor) {
  std::cout << "x";
  const EndHold hold;
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(EndHeld());
  EXPECT_TRUE(ConsoleCreated);
  EXPECT_THROW(WaitForKey(), platform::HaltRequested);
  EXPECT_FALSE(EndHeld());
}

int g_block_done = 0;
void CountBlockDone(platform::WindowHandle, platform::WParam, platform::LParam) { ++g_block_done; }

TEST_F(WindowTest, ClosingDoesNotReenterOnAnotherCloseQuitOrBlockDone) {
  std::cout << "x";
  g_block_done = 0;
  WaveDoneHook = {true, &CountBlockDone};
  ws.TypeText("abc");
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  ws.PostQuitMessage(0);
  ws.PostMessage(ConsoleWindow, platform::MM_WOM_DONE, 0, 0);
  int halts = 0;
  try {
    Pump();
  } catch (const platform::HaltRequested&) {
    ++halts;
  }
  EXPECT_EQ(halts, 1);
  EXPECT_EQ(KeyQueueCount(), 0);
  EXPECT_EQ(g_block_done, 0);
  WaveDoneHook = {};
}

TEST_F(WindowTest, BlockDoneGoesToTheHookOrTheDefaultProcedure) {
  std::cout << "x";
  g_block_done = 0;
  const int before = ws.default_procs();
  ws.PostMessage(ConsoleWindow, platform::MM_WOM_DONE, 0, 0);
  Pump();
  EXPECT_EQ(ws.default_procs(), before + 1);
  WaveDoneHook = {true, &CountBlockDone};
  ws.PostMessage(ConsoleWindow, platform::MM_WOM_DONE, 0, 0);
  Pump();
  EXPECT_EQ(g_block_done, 1);
  WaveDoneHook = {};
}

TEST_F(WindowTest, PauseSleepsThenPumps) {
  std::cout << "x";
  const uint32_t t0 = clock.TickCount();
  ws.TypeText("p");
  PauseMilliseconds(0);
  EXPECT_EQ(clock.TickCount(), t0);
  EXPECT_EQ(KeyQueueCount(), 1);
  PauseMilliseconds(20);
  EXPECT_EQ(clock.TickCount(), t0 + 20);
}

TEST_F(WindowTest, RepaintDrawsFromTheBuffers) {
  std::cout << "linha\r\noutra";
  ws.ClearDraws();
  ws.InvalidateRect(ConsoleWindow, nullptr);
  Pump();
  EXPECT_GE(ws.paints(), 1);
  EXPECT_EQ(ws.RowText(0), "linha");
  EXPECT_EQ(ws.RowText(1), "outra");
  EXPECT_FALSE(ws.draws().empty());
}

TEST_F(WindowTest, FocusShowsTheCaretOnlyWhileReading) {
  std::cout << "x";
  // Outside a read, gaining the focus shows no caret.
  ws.SetFocus(false);
  Pump();
  EXPECT_FALSE(ConsoleFocused);
  ws.SetFocus(true);
  Pump();
  EXPECT_TRUE(ConsoleFocused);
  EXPECT_FALSE(ws.caret_visible());
  // While WaitForKey sleeps, the caret shows; it goes with the focus and comes back with it.
  std::vector<bool> caret_while_reading;
  int step = 0;
  ws.set_on_idle([&] {
    caret_while_reading.push_back(ws.caret_visible());
    if (step == 0) ws.SetFocus(false);
    if (step == 1) ws.SetFocus(true);
    if (step >= 2) ws.TypeText("k");
    ++step;
  });
  EXPECT_EQ(WaitForKey(), 'k');
  EXPECT_EQ(caret_while_reading, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(ws.caret_visible());
  EXPECT_FALSE(ConsoleReading);
}

TEST_F(WindowTest, AnEndWithoutTheConsolesFinalisationStillEndsCleanly) {
  // Whatever ends the program without the console's finalisation (exit from anywhere), the
  // standard streams stay usable to the very end: the library flushes them after every static
  // object of ours is gone.
  EXPECT_EXIT(
      {
        std::cout << "x" << std::flush;
        std::cout.unsetf(std::ios::unitbuf);
        std::cout << "y";  // left in the buffer for the final flush
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST_F(WindowTest, TheBrailleLineMessageQueuesWhatItsHandlerGives) {
  WriteConsoleText("x");
  ASSERT_EQ(LinBrlMessage, 0xC0F1u);
  ws.PostMessage(ConsoleWindow, LinBrlMessage, 0, 0);  // no handler: nothing
  EXPECT_EQ(TakeAllKeys(), "");
  BrailleLineHook.proc = [](platform::WindowHandle, platform::WParam wparam, platform::LParam,
                            uint8_t& character, uint8_t& code) {
    character = static_cast<uint8_t>(wparam & 0xFF);
    code = static_cast<uint8_t>(wparam >> 8);
  };
  BrailleLineHook.installed = true;
  ws.PostMessage(ConsoleWindow, LinBrlMessage, 'b', 0);
  ws.PostMessage(ConsoleWindow, LinBrlMessage, 72 << 8, 0);  // a code alone: an extended key
  ws.PostMessage(ConsoleWindow, LinBrlMessage, 0, 0);        // neither: nothing
  EXPECT_EQ(TakeAllKeys(), std::string("b\0H", 3));
  BrailleLineHook = {};
}

TEST_F(WindowTest, ServicesClipboardDateAndTime) {
  std::cout << "x";
  CopyTextToClipboard("copiado");
  EXPECT_EQ(ws.clipboard(), "copiado");
  ws.set_clipboard(std::string(300, 'c'));
  char buf[256];
  PasteTextFromClipboard(buf, sizeof(buf));
  EXPECT_EQ(std::string(buf), std::string(255, 'c'));
  std::string unchanged = "keep";
  PasteTextFromClipboard(unchanged.data(), 0);
  EXPECT_EQ(unchanged, "keep");

  platform::LocalDateTime now;
  now.year = 2026, now.month = 12, now.day = 13, now.day_of_week = 0;
  now.hour = 13, now.minute = 45, now.second = 30, now.millisecond = 789;
  clock.set_now(now);
  uint16_t y, mo, d, dow, h, mi, s, hs;
  GetDateParts(y, mo, d, dow);
  GetTimeParts(h, mi, s, hs);
  EXPECT_EQ(std::vector<uint16_t>({y, mo, d, dow, h, mi, s, hs}),
            std::vector<uint16_t>({2026, 12, 13, 0, 13, 45, 30, 78}));
}

}  // namespace
