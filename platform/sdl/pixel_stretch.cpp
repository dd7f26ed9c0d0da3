/*
 * Copies a stretched part of one 32-bit pixel view into another by picking the nearest source
 * pixel, with the column choices worked out once per call and repeated rows copied whole.
 */
#include "platform/sdl/pixel_stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The pitch counts bytes, so the row offset is added to a byte pointer before going back to
// pixels.
uint32_t* RowOf(const PixelView& view, int y) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(view.pixels) +
                                     static_cast<ptrdiff_t>(y) * view.pitch);
}

}  // namespace

void StretchPixels(const PixelView& from, Rect source, const PixelView& to, const Rect& dest) {
  if (from.pixels == nullptr || to.pixels == nullptr) return;
  source.left = std::clamp(source.left, 0, from.width);
  source.top = std::clamp(source.top, 0, from.height);
  // Left and top are clamped first because they are the lower bounds here; a source wholly outside
  // the picture shrinks to zero size and draws nothing.
  source.right = std::clamp(source.right, source.left, from.width);
  source.bottom = std::clamp(source.bottom, source.top, from.height);
  const int64_t source_w = source.right - source.left, source_h = source.bottom - source.top;
  const int64_t dest_w = static_cast<int64_t>(dest.right) - dest.left;
  const int64_t dest_h = static_cast<int64_t>(dest.bottom) - dest.top;
  if (source_w <= 0 || source_h <= 0 || dest_w <= 0 || dest_h <= 0) return;
  const int x0 = std::max(dest.left, 0), x1 = std::min(dest.right, to.width);
  const int y0 = std::max(dest.top, 0), y1 = std::min(dest.bottom, to.height);
  if (x0 >= x1 || y0 >= y1) return;

  std::vector<int> columns(static_cast<size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    // The offset runs from dest.left, not x0, so a clipped destination keeps its scale. With 3
    // source pixels over 6, offsets 0 to 5 pick 0, 0, 1, 1, 2, 2.
    columns[x - x0] = source.left + static_cast<int>((x - dest.left) * source_w / dest_w);
  }
  const size_t row_bytes = columns.size() * sizeof(uint32_t);
  // An enlarged row repeats: it is worked out once and copied to the rows that show it again.
  int last_source_row = -1;
  const uint32_t* last_row = nullptr;
  for (int y = y0; y < y1; ++y) {
    const int source_row = source.top + static_cast<int>((y - dest.top) * source_h / dest_h);
    uint32_t* out = RowOf(to, y) + x0;
    if (source_row == last_source_row) {
      std::memcpy(out, last_row, row_bytes);
      continue;
    }
    const uint32_t* in = RowOf(from, source_row);
    for (size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]];
    last_source_row = source_row;
    last_row = out;
  }
}

}  // namespace platform
