// The classic build's right-button zoom, drawn from a picture of the client area through the
// window system's picture service.
#include "console/kxzoom.h"

#include <algorithm>

#include "console/kxcrt.h"

bool ZoomActive = false;
int32_t ZoomFactor = 2;

namespace {

platform::Picture g_capture;  // handle 0: none held

// A coordinate of the pointer: the window system gives positions left of or above the window as
// negative 16-bit values while the button is held.
int32_t PointerCoordinate(uint16_t word) { return static_cast<int16_t>(word); }

void CaptureConsoleForZoom() { g_capture = platform::Windows().CaptureClientArea(ConsoleWindow); }

void DrawZoomedConsole(int32_t x, int32_t y, int32_t factor) {
  if (g_capture.handle == 0) return;
  const platform::Rect source = ZoomSourceRect(x, y, factor, g_capture.width, g_capture.height);
  platform::Windows().DrawPicture(ConsoleWindow, g_capture.handle, source,
                                  platform::Rect{0, 0, g_capture.width, g_capture.height});
}

void DrawZoomAt(platform::LParam lparam) {
  const auto bits = static_cast<uint32_t>(lparam);
  DrawZoomedConsole(PointerCoordinate(bits & 0xFFFF), PointerCoordinate(bits >> 16), ZoomFactor);
}

void ReleaseZoomCapture() {
  if (g_capture.handle != 0) platform::Windows().ReleasePicture(g_capture.handle);
  g_capture = platform::Picture{};
}

}  // namespace

platform::Rect ZoomSourceRect(int32_t x, int32_t y, int32_t factor, int32_t width, int32_t height) {
  factor = std::max(factor, 1);
  x = std::clamp(x, 0, std::max(width - 1, 0));
  y = std::clamp(y, 0, std::max(height - 1, 0));
  const int32_t w = width / factor, h = height / factor;
  const int32_t left = std::clamp(x - x / factor, 0, std::max(width - w, 0));
  const int32_t top = std::clamp(y - y / factor, 0, std::max(height - h, 0));
  return platform::Rect{left, top, left + w, top + h};
}

void InitializeConsoleZoom() {
  ZoomActive = false;
  ZoomFactor = 2;
  g_capture = platform::Picture{};  // a picture of an earlier window system is not ours to free
}

void BeginConsoleZoom(platform::LParam lparam) {
  if (ZoomActive) return;
  ZoomActive = true;
  CaptureConsoleForZoom();
  DrawZoomAt(lparam);
}

void TrackConsoleZoom(platform::LParam lparam) {
  if (ZoomActive) DrawZoomAt(lparam);
}

void EndConsoleZoom() {
  ZoomActive = false;
  if (g_capture.handle == 0) {
    if (ConsoleWindow != 0) platform::Windows().InvalidateRect(ConsoleWindow, nullptr);
    return;
  }
  // Erased to the window's black background first: the enlarged picture covered the whole client
  // area, and the paint draws only the text cells.
  auto& ws = platform::Windows();
  ws.FillRect(ConsoleWindow, platform::Rect{0, 0, g_capture.width, g_capture.height},
              platform::Rgb(0, 0, 0));
  ReleaseZoomCapture();
  ws.InvalidateRect(ConsoleWindow, nullptr);
}
