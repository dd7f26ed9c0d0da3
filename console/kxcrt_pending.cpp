// Minimal stand-ins for console pieces that land separately (settings, Braille, mouse keys,
// zoom, tone); each is replaced by its own unit.
#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "console/kxzoom.h"

uint8_t BrailleMode = 0;
std::string ConsoleFontFace;
int32_t ConsoleFontWidth = 0;
int32_t ConsoleFontHeight = 0;
int32_t ConsoleFontWeight = 0;
bool MaximizeWindow = false;
platform::FontHandle ConsoleFont = 0;
bool MouseKeysEnabled = true;
bool IgnoreNextClick = false;
bool ZoomActive = false;
int32_t ZoomFactor = 2;

std::string FindFamilySettingsFolder() { return std::string(); }
void LoadVideoSettings() {
  TextAttribute = 15;
  if (ConsoleFont == 0) {
    platform::FontSpec spec;
    spec.face = "Lucida Console";
    spec.height = 16;
    spec.width = 8;
    spec.bold = true;
    ConsoleFont = platform::Windows().CreateFont(spec);
  }
}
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
