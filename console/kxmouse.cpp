#include "console/kxmouse.h"

#include "console/kxcrt.h"

namespace {

#if ZF_CLASSIC
constexpr bool kHasMouseKeys = false;  // the classic right button drives the zoom instead
#else
constexpr bool kHasMouseKeys = true;
#endif

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kF9Code = 67;
constexpr uint8_t kUpCode = 72;
constexpr uint8_t kDownCode = 80;

// True when the event is the one to swallow (and forgets it).
bool SwallowClick() {
  if (!IgnoreNextClick) return false;
  IgnoreNextClick = false;
  return true;
}

// A two-byte key goes in whole or not at all.
void PushExtendedKey(uint8_t code) {
  if (KeyQueueCount() > kConsoleKeyBufferSize - 2) return;
  PushKey(0);
  PushKey(code);
}

}  // namespace

// Set before any message can arrive; InitializeMouseKeys sets it again.
bool MouseKeysEnabled = kHasMouseKeys;
bool IgnoreNextClick = false;

void InitializeMouseKeys() {
  MouseKeysEnabled = kHasMouseKeys;
  IgnoreNextClick = false;
}

bool HandleMouseMessage(uint32_t message, platform::WParam wparam, platform::LParam) {
  if (!MouseKeysEnabled) return false;
  switch (message) {
    case platform::WM_LBUTTONDOWN:
      MouseLeftClick();
      return true;
    case platform::WM_RBUTTONDOWN:
      MouseRightClick();
      return true;
    case platform::WM_MBUTTONDOWN:
      MouseMiddleClick();
      return true;
    case platform::WM_MOUSEWHEEL:
      MouseWheelTurn(wparam);
      return true;
    default:
      return false;
  }
}

void MouseLeftClick() {
  if (!SwallowClick()) PushKey(kEnter);
}

void MouseRightClick() {
  if (!SwallowClick()) PushKey(kEscape);
}

void MouseMiddleClick() {
  if (!SwallowClick()) PushExtendedKey(kF9Code);
}

void MouseWheelTurn(platform::WParam wparam) {
  if (SwallowClick()) return;
  // One key per message, whatever the distance; away from the user is up.
  const auto distance = static_cast<int16_t>((wparam >> 16) & 0xFFFF);
  if (distance < 0) {
    PushExtendedKey(kDownCode);
  } else if (distance > 0) {
    PushExtendedKey(kUpCode);
  }
}

void MouseFocusGained(bool button_down) {
  if (MouseKeysEnabled) IgnoreNextClick = button_down;
}

void MouseFocusLost() {
  if (MouseKeysEnabled) IgnoreNextClick = false;
}
