// Xlib's handlers of a broken connection and of protocol errors, turned into the program's own
// end or a line on standard error.
#include "platform/sdl/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

void (*g_on_lost)() = nullptr;
void (*g_on_window_gone)() = nullptr;
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_window_gone{false};

int OnIoError(Display*) {
  if (g_on_lost != nullptr) g_on_lost();
  std::exit(1);  // never back into Xlib, whose connection is gone
}

// Runs inside Xlib, which holds the display: nothing here asks the server anything.
// XGetErrorText only looks in Xlib's own tables, as Xlib's handler does.
int OnProtocolError(Display* display, XErrorEvent* error) {
  const unsigned long window = g_window;
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    if (!g_window_gone.exchange(true) && g_on_window_gone != nullptr) g_on_window_gone();
    return 0;
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr,
               "zentaflux: X error %s (request %d.%d, resource 0x%lx); the program goes on\n", text,
               error->request_code, error->minor_code, error->resourceid);
  return 0;
}

}  // namespace

void WatchDisplayConnection(void (*on_lost)(), void (*on_window_gone)()) {
  g_on_lost = on_lost;
  g_on_window_gone = on_window_gone;
  XSetIOErrorHandler(&OnIoError);
  // In place of SDL's, which restores the screen's mode (never changed here) and then hands the
  // error to Xlib's, which ends the process. SDL's passing handlers put back whichever they found.
  XSetErrorHandler(&OnProtocolError);
}

void WatchWindow(unsigned long x_window) {
  g_window_gone = false;
  g_window = x_window;
}

unsigned long XWindowOf(SDL_Window* window) {
  if (window == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

bool TellsWindowDestroyed(const SDL_Event& event, unsigned long x_window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || x_window == 0) return false;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  return message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify &&
         message.msg.x11.event.xdestroywindow.window == x_window;
}

}  // namespace platform
