// The classic build's right-button zoom. Not built yet: the right button shows nothing.
#include "console/kxzoom.h"

bool ZoomActive = false;
int32_t ZoomFactor = 2;

void BeginConsoleZoom(platform::LParam) {}
void TrackConsoleZoom(platform::LParam) {}
void EndConsoleZoom() {}
