// What the console's own files share and nobody else uses.
#ifndef ZENTAFLUX_CONSOLE_KXCRT_INTERNAL_H_
#define ZENTAFLUX_CONSOLE_KXCRT_INTERNAL_H_

#include <cstdint>
#include <vector>

namespace kxcrt {

extern std::vector<uint8_t> ScreenChars;
extern std::vector<uint8_t> ScreenAttrs;
extern bool Painting;

void AllocateScreen();
void FreeScreen();

// The key queue's bytes, for emptying at the end.
void ClearKeyQueue();

// The paint handler draws the picture overlay again after the text.
void DrawPictureOverlayOnPaint();

}  // namespace kxcrt

#endif  // ZENTAFLUX_CONSOLE_KXCRT_INTERNAL_H_
