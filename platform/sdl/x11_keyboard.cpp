/*
 * Asks the X server, through XKB, which symbol a named key produces in the active layout group.
 * RightAltIsAltGr takes the display from the SDL window and passes it on with the key name RALT.
 */
#include "platform/sdl/x11_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace platform {

std::optional<bool> XKeyIsLevel3Shift(Display* display, const char* key_name) {
  if (display == nullptr) return std::nullopt;
  XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (xkb == nullptr) return std::nullopt;
  std::optional<bool> result;
  if (XkbGetNames(display, XkbKeyNamesMask, xkb) == Success && xkb->names != nullptr &&
      xkb->names->keys != nullptr) {
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
      // XKB key names fill four bytes and need not end in a zero, so the comparison is bounded.
      if (std::strncmp(xkb->names->keys[code].name, key_name, XkbKeyNameLength) != 0) continue;
      XkbStateRec state{};
      XkbGetState(display, XkbUseCoreKbd, &state);
      KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), state.group, 0);
      // A key may have no symbol in the active group, such as one defined for the first group
      // only; the first group then decides.
      if (sym == NoSymbol) sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
      result = sym == XK_ISO_Level3_Shift || sym == XK_Mode_switch;
      break;
    }
  }
  XkbFreeKeyboard(xkb, 0, True);
  return result;
}

std::optional<bool> RightAltIsAltGr(SDL_Window* window) {
  if (window == nullptr) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return XKeyIsLevel3Shift(info.info.x11.display, "RALT");
}

}  // namespace platform
