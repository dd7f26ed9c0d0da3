// The console on the fake window system, its window open and its key queue empty, for the
// Braille, mouse-key and magnifier tests.
#ifndef ZENTAFLUX_TESTS_CONSOLE_EXTRAS_FIXTURE_H_
#define ZENTAFLUX_TESTS_CONSOLE_EXTRAS_FIXTURE_H_

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "tests/support/fake_console.h"

class ConsoleExtrasTest : public FakeConsoleTest {
 protected:
  void SetUp() override {
    FakeConsoleTest::SetUp();
    InitializeMouseKeys();
    OpenConsoleWindow();
    TakeAllKeys();
  }
  void TearDown() override {
    SetMagnifier(1, 0);
    SetBrailleMode(0);
    FakeConsoleTest::TearDown();
  }
};

#endif  // ZENTAFLUX_TESTS_CONSOLE_EXTRAS_FIXTURE_H_
