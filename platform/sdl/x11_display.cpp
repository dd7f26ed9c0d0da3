// Xlib's handler of a broken connection, turned into the program's own end.
#include "platform/sdl/x11_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace platform {
namespace {

void (*g_on_lost)() = nullptr;

int OnIoError(Display*) {
  if (g_on_lost != nullptr) g_on_lost();
  std::exit(1);  // never back into Xlib, whose connection is gone
}

}  // namespace

void WatchDisplayConnection(void (*on_lost)()) {
  g_on_lost = on_lost;
  XSetIOErrorHandler(&OnIoError);
}

}  // namespace platform
