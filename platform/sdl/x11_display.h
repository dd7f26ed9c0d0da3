// The connection to the X server the SDL window is on, as far as the program's end needs it:
// the connection broken, the window destroyed by another program, and every other protocol
// error, which Xlib would otherwise answer by ending the process at once.
#ifndef ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_
#define ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_

struct SDL_Window;
union SDL_Event;

namespace platform {

// From now on a broken connection to the X server (the server or the session ended) calls
// `on_lost`, which must end the process: Xlib ends it at once should its handler return, and
// the handler never does (it exits with status 1 after `on_lost`). A protocol error about the
// watched window (WatchWindow: BadWindow or BadDrawable, another program destroyed it) calls
// `on_window_gone`, once, from inside Xlib's reply handling, where it may only take note (no
// Xlib call); any other protocol error is written to standard error and the program goes on.
// Call it once the display is open.
void WatchDisplayConnection(void (*on_lost)(), void (*on_window_gone)());

// The X window whose errors mean it is gone; 0: none (before it is made, and from the moment the
// program destroys it itself).
void WatchWindow(unsigned long x_window);

// The X window of an SDL window; 0 when it is on no X server.
unsigned long XWindowOf(SDL_Window* window);

// Whether `event` tells that the X window was destroyed: a DestroyNotify of it, which SDL passes
// on as an SDL_SYSWMEVENT while such events are enabled (it has no event of its own for it).
bool TellsWindowDestroyed(const SDL_Event& event, unsigned long x_window);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_
