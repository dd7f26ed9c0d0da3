// Minimal stand-ins for console pieces that land separately (Braille, mouse keys, zoom,
// tone); each is replaced by its own unit.
#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "console/kxzoom.h"

bool MouseKeysEnabled = true;
bool IgnoreNextClick = false;
bool ZoomActive = false;
int32_t ZoomFactor = 2;

void SetBrailleMode(uint8_t mode) { BrailleMode = mode % 3; }
void BrailleChordKeyDown(uint8_t) {}
bool HandleWmKeyUp(uint8_t) { return false; }
void BrailleFocusLost() {}
bool HandleMouseMessage(uint32_t, platform::WParam, platform::LParam) { return false; }
void MouseFocusGained() {}
void MouseFocusLost() {}
void BeginConsoleZoom(platform::LParam) {}
void TrackConsoleZoom(platform::LParam) {}
void EndConsoleZoom() {}
void StartTone(uint16_t) {}
void StopTone() {}
