// What the X keyboard layout makes of a key, asked of the X server the SDL window is on.
#ifndef ZENTAFLUX_PLATFORM_SDL_X11_KEYBOARD_H_
#define ZENTAFLUX_PLATFORM_SDL_X11_KEYBOARD_H_

#include <optional>

struct SDL_Window;
typedef struct _XDisplay Display;

namespace platform {

// Whether the key of that XKB name ("RALT" is the right Alt key, "LVL3" the third-level shift)
// shifts to the third level (AltGr) in the layout group now in use. Nothing when the server
// has no such key or no XKB.
std::optional<bool> XKeyIsLevel3Shift(Display* display, const char* key_name);

// Whether the right Alt key is AltGr in the layout of the window's display; nothing when the
// window is not on an X server.
std::optional<bool> RightAltIsAltGr(SDL_Window* window);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_X11_KEYBOARD_H_
