// Mouse keys: the left button answers as ENTER, the right as ESC, the middle as F9 and the
// wheel as the Up and Down arrows, queued like typed keys. The classic build has none.
#ifndef ZENTAFLUX_CONSOLE_KXMOUSE_H_
#define ZENTAFLUX_CONSOLE_KXMOUSE_H_

#include <cstdint>

#include "platform/window.h"

extern bool MouseKeysEnabled;
extern bool IgnoreNextClick;  // the next button or wheel event is swallowed

void InitializeMouse();

// Button-down and wheel messages of the console window: true when taken.
bool HandleMouseMessage(uint32_t message, platform::WParam wparam, platform::LParam lparam);
void MouseLeftClick();
void MouseRightClick();
void MouseMiddleClick();
void MouseWheelTurn(platform::WParam wparam);

// The focus rule: the click that brings the window to the front is no key.
void MouseFocusGained();
void MouseFocusLost();

#endif  // ZENTAFLUX_CONSOLE_KXMOUSE_H_
