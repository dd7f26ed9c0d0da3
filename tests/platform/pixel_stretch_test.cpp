// Nearest-pixel stretching: every drawn pixel takes the source pixel its position falls in, the
// source is held to its picture and nothing is drawn outside the target.
#include "platform/sdl/pixel_stretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PixelView;
using platform::Rect;
using platform::StretchPixels;

struct Pixels {
  Pixels(int w, int h, int pad = 0) : width(w), height(h), stride(w + pad), data(stride * h, 0) {}
  PixelView view() { return PixelView{data.data(), width, height, stride * 4}; }
  uint32_t& at(int x, int y) { return data[y * stride + x]; }
  int width, height, stride;
  std::vector<uint32_t> data;
};

// Each source pixel holds its own position: 0x00XXYY.
Pixels Numbered(int w, int h) {
  Pixels p(w, h, 3);  // rows longer than the picture, as surfaces have them
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<uint32_t>(x << 8 | y);
  return p;
}

TEST(PixelStretchTest, EveryPixelTakesTheSourcePixelItFallsIn) {
  Pixels from = Numbered(40, 30);
  struct Case {
    Rect source, dest;
  } cases[] = {
      {{10, 5, 20, 15}, {0, 0, 20, 20}},  // twice as large
      {{0, 0, 13, 10}, {0, 0, 40, 30}},   // a factor that does not divide the size
      {{3, 4, 40, 30}, {5, 6, 42, 32}},   // the same size, moved
      {{20, 10, 30, 20}, {2, 3, 9, 8}},   // made smaller
  };
  for (const Case& c : cases) {
    Pixels to(44, 34);
    StretchPixels(from.view(), c.source, to.view(), c.dest);
    const int sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
    const int dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
    int wrong = 0;
    for (int y = 0; y < to.height; ++y) {
      for (int x = 0; x < to.width; ++x) {
        const bool inside =
            x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom;
        const uint32_t want = inside ? from.at(c.source.left + (x - c.dest.left) * sw / dw,
                                               c.source.top + (y - c.dest.top) * sh / dh)
                                     : 0u;
        if (to.at(x, y) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "source " << c.source.left << "," << c.source.top << " dest "
                        << c.dest.left << "," << c.dest.top;
  }
}

TEST(PixelStretchTest, SourceHeldToThePictureAndTargetClipped) {
  Pixels from = Numbered(16, 8);
  Pixels to(20, 10);
  // A source reaching past the picture's right and bottom: only what the picture has is read.
  StretchPixels(from.view(), Rect{8, 4, 99, 99}, to.view(), Rect{-10, -10, 30, 30});
  EXPECT_EQ(to.at(0, 0), from.at(8 + 10 * 8 / 40, 4 + 10 * 4 / 40));
  EXPECT_EQ(to.at(19, 9), from.at(8 + 29 * 8 / 40, 4 + 19 * 4 / 40));
  // Nothing to read or nowhere to draw: nothing drawn.
  Pixels untouched(20, 10);
  StretchPixels(from.view(), Rect{16, 0, 20, 8}, untouched.view(), Rect{0, 0, 20, 10});
  StretchPixels(from.view(), Rect{0, 0, 8, 8}, untouched.view(), Rect{20, 0, 40, 10});
  StretchPixels(from.view(), Rect{0, 0, 8, 8}, untouched.view(), Rect{5, 5, 5, 9});
  for (uint32_t p : untouched.data) ASSERT_EQ(p, 0u);
}

}  // namespace
