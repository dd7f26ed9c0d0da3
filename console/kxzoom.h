// The classic build's right-button zoom of the console window.
#ifndef ZENTAFLUX_CONSOLE_KXZOOM_H_
#define ZENTAFLUX_CONSOLE_KXZOOM_H_

#include <cstdint>

#include "platform/window.h"

extern bool ZoomActive;
extern int32_t ZoomFactor;

void BeginConsoleZoom(platform::LParam lparam);
void TrackConsoleZoom(platform::LParam lparam);
void EndConsoleZoom();

#endif  // ZENTAFLUX_CONSOLE_KXZOOM_H_
