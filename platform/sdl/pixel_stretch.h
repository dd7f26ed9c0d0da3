// Nearest-pixel stretching of 32-bit pixels: the zoom draws a part of a picture of the window
// several times larger, once per pointer move, so it must be cheap at full-screen sizes.
#ifndef ZENTAFLUX_PLATFORM_SDL_PIXEL_STRETCH_H_
#define ZENTAFLUX_PLATFORM_SDL_PIXEL_STRETCH_H_

#include <cstdint>

#include "platform/window.h"

namespace platform {

// 32-bit pixels, `pitch` bytes from one row to the next.
struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;
};

// Draws `source` of `from` (held to `from`'s bounds) stretched over `dest` of `to`; each drawn
// pixel takes the source pixel its position falls in. The part of `dest` outside `to` is not
// drawn. `from` and `to` must not share pixels.
void StretchPixels(const PixelView& from, Rect source, const PixelView& to, const Rect& dest);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_PIXEL_STRETCH_H_
