// Mouse keys: the left button as ENTER, the right as ESC, the middle as F9 and the wheel as the
// Up and Down arrows, queued like typed keys.
#ifndef ZENTAFLUX_CONSOLE_KXMOUSE_H_
#define ZENTAFLUX_CONSOLE_KXMOUSE_H_

#include <cstdint>

#include "platform/window.h"

extern bool MouseKeysEnabled;
extern bool IgnoreNextClick;

bool HandleMouseMessage(uint32_t message, platform::WParam wparam, platform::LParam lparam);
void MouseLeftClick();
void MouseRightClick();
void MouseMiddleClick();
void MouseWheelTurn(platform::WParam wparam);
// The focus rule of the window procedure: the click that activates the window is no key.
// `button_down`: a mouse button was down when the focus came (WM_SETFOCUS carries it, so that a
// click that was over before the program could handle the focus is still known).
void MouseFocusGained(bool button_down);
void MouseFocusLost();
void InitializeMouseKeys();

#endif  // ZENTAFLUX_CONSOLE_KXMOUSE_H_
