// Ends a test's console as the program's end would, without ending the test program.
#ifndef ZENTAFLUX_TESTS_SUPPORT_CONSOLE_END_H_
#define ZENTAFLUX_TESTS_SUPPORT_CONSOLE_END_H_

#include "console/kxcrt.h"
#include "platform/window.h"

inline void EndTestConsole() {
  if (ConsoleCreated) {
    try {
      CloseConsoleAndHalt();
    } catch (const platform::HaltRequested&) {
    }
  }
  FinalizeConsole();
}

#endif  // ZENTAFLUX_TESTS_SUPPORT_CONSOLE_END_H_
