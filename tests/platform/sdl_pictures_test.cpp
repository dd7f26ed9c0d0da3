// The SDL window system's pictures under the offscreen video driver: a picture is the client
// area as drawn, drawn back enlarged it shows the same pixels, and it keeps what it showed
// whatever is drawn later.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/sdl_window.h"

namespace {

using platform::Rect;

platform::LResult Quiet(platform::WindowHandle, uint32_t, platform::WParam, platform::LParam) {
  return 0;
}

class SdlPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!ws.Initialize()) GTEST_SKIP() << "SDL offscreen video unavailable: " << ws.error();
    window = ws.CreateMainWindow("pictures", 200, 100, &Quiet);
    ASSERT_NE(window, 0u);
    ws.ShowMainWindow(window, false);
    // A pattern of stripes: a pixel's colour says where it was.
    for (int x = 0; x < 200; x += 10) {
      ws.FillRect(window, Rect{x, 0, x + 10, 100},
                  platform::Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(x / 2), 7));
    }
  }
  platform::SdlWindowSystem ws;
  platform::WindowHandle window = 0;
};

TEST_F(SdlPicturesTest, TakenAtTheClientSizeAndDrawnEnlarged) {
  // The canvas covers the largest size the window may take; the picture only what it shows.
  SDL_SetWindowSize(SDL_GetWindowFromID(1), 160, 90);
  const platform::Picture p = ws.CaptureClientArea(window);
  ASSERT_NE(p.handle, 0u);
  EXPECT_EQ(p.width, 160);
  EXPECT_EQ(p.height, 90);
  const uint32_t at_45 = ws.ReadPixel(45, 20);
  ws.FillRect(window, Rect{0, 0, 200, 100}, platform::Rgb(0, 0, 0));  // drawn over later
  ws.DrawPicture(window, p.handle, Rect{40, 0, 120, 45}, Rect{0, 0, 160, 90});
  EXPECT_EQ(ws.ReadPixel(10, 40), at_45) << "(10, 40) shows source (45, 20)";
  EXPECT_EQ(ws.ReadPixel(159, 89), 0x6E3707u) << "the last column shows source 119, stripe 110";
  EXPECT_EQ(ws.ReadPixel(170, 50), 0u) << "nothing drawn past the destination";
  ws.ReleasePicture(p.handle);
  ws.FillRect(window, Rect{0, 0, 200, 100}, platform::Rgb(0, 0, 0));
  ws.DrawPicture(window, p.handle, Rect{0, 0, 80, 45}, Rect{0, 0, 160, 90});
  EXPECT_EQ(ws.ReadPixel(10, 40), 0u) << "a released picture draws nothing";
}

TEST_F(SdlPicturesTest, NoWindowNoPicture) {
  EXPECT_EQ(ws.CaptureClientArea(window + 1).handle, 0u);
  ws.DestroyMainWindow(window);
  EXPECT_EQ(ws.CaptureClientArea(window).handle, 0u);
}

}  // namespace
