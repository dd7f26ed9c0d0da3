// One frame of the classic build's zoom at full-screen size: an 80 x 25 console of 16 x 41
// cells fills 1280 x 1024, and a picture of it is drawn twice as large around the centre, as
// each pointer move does. Beside it, SDL's own nearest-pixel stretch of the same part on the
// same surfaces, the peer it is measured against; and the frame with its presentation.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/sdl/sdl_window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

platform::LResult Quiet(platform::WindowHandle, uint32_t, platform::WParam, platform::LParam) {
  return 0;
}

struct Screen {
  Screen() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!ws.Initialize()) return;
    window = ws.CreateMainWindow("zoom", kWidth, kHeight, &Quiet);
    if (window == 0) return;
    ws.ShowMainWindow(window, false);
    // Text-like stripes, so that the picture is not one colour.
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; column += 3) {
        ws.FillRect(
            window, platform::Rect{column * 16, row * 41, column * 16 + 9, row * 41 + 30},
            platform::Rgb(192, static_cast<uint8_t>(row * 10), static_cast<uint8_t>(column)));
      }
    }
    picture = ws.CaptureClientArea(window);
  }
  // The window's first paint and events answered, so that a peek only shows the frame.
  void Drain() {
    platform::Message m;
    for (int i = 0; i < 100 && ws.PeekMessage(&m, 0); ++i) {
      if (m.message == platform::WM_PAINT) {
        ws.BeginPaint(window);
        ws.EndPaint(window);
      }
    }
  }
  bool ready() const { return picture.handle != 0; }
  platform::SdlWindowSystem ws;
  platform::WindowHandle window = 0;
  platform::Picture picture;
};

const platform::Rect kCentre{kWidth / 4, kHeight / 4, kWidth / 4 + kWidth / 2,
                             kHeight / 4 + kHeight / 2};

void BM_ZoomFrame(benchmark::State& state) {
  Screen s;
  if (!s.ready()) return state.SkipWithError("SDL offscreen video unavailable");
  for (auto _ : state) {
    s.ws.DrawPicture(s.window, s.picture.handle, kCentre,
                     platform::Rect{0, 0, s.picture.width, s.picture.height});
  }
}
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMillisecond);

void BM_ZoomFramePresented(benchmark::State& state) {
  Screen s;
  if (!s.ready()) return state.SkipWithError("SDL offscreen video unavailable");
  s.Drain();
  platform::Message m;
  for (auto _ : state) {
    s.ws.DrawPicture(s.window, s.picture.handle, kCentre,
                     platform::Rect{0, 0, s.picture.width, s.picture.height});
    s.ws.PeekMessage(&m, 0);  // nothing queued: the frame is shown
  }
}
BENCHMARK(BM_ZoomFramePresented)->Unit(benchmark::kMillisecond);

void BM_PeerSdlSoftStretch(benchmark::State& state) {
  SDL_Surface* from =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_FillRect(from, nullptr, 0x00C01020);
  const SDL_Rect source{kCentre.left, kCentre.top, kWidth / 2, kHeight / 2};
  SDL_Rect dest{0, 0, kWidth, kHeight};
  for (auto _ : state) SDL_SoftStretch(from, &source, to, &dest);
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
}
BENCHMARK(BM_PeerSdlSoftStretch)->Unit(benchmark::kMillisecond);

}  // namespace
