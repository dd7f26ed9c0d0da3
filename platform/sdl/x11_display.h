// The connection to the X server the SDL window is on, as far as the program's end needs it.
#ifndef ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_
#define ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_

namespace platform {

// From now on a broken connection to the X server (the server or the session ended) calls
// `on_lost`, which must end the process: Xlib ends it at once should its handler return, and
// the handler never does (it exits with status 1 after `on_lost`). Call it once the display is
// open.
void WatchDisplayConnection(void (*on_lost)());

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_X11_DISPLAY_H_
