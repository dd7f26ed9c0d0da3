// The classic build's right-button zoom of the console window: while the right button is held,
// a picture of the window taken at the press is shown ZoomFactor times larger around the
// pointer, and moving pans over it; the release gives the console back its own drawing. The
// classic build's window procedure is the only caller.
#ifndef ZENTAFLUX_CONSOLE_KXZOOM_H_
#define ZENTAFLUX_CONSOLE_KXZOOM_H_

#include <cstdint>

#include "platform/window.h"

extern bool ZoomActive;
extern int32_t ZoomFactor;  // 1 to 7, from [VIDEO] AMPLIF when the window opens

// The zoom off, factor 2, no picture held (the console's start).
void InitializeConsoleZoom();

// WM_RBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP: the pointer in client coordinates, x in the low
// word of lParam and y in the high word. A second press while the zoom shows is ignored.
void BeginConsoleZoom(platform::LParam lparam);
void TrackConsoleZoom(platform::LParam lparam);
// Also when the window loses the focus or closes: the picture is freed, the window repainted.
void EndConsoleZoom();

// The part of a width x height picture that the zoom shows enlarged `factor` times with the
// pointer at (x, y): the point under the pointer stays under it, and the part stays inside the
// picture wherever the pointer is (also outside the window).
platform::Rect ZoomSourceRect(int32_t x, int32_t y, int32_t factor, int32_t width, int32_t height);

#endif  // ZENTAFLUX_CONSOLE_KXZOOM_H_
