/*
 * Keeps the state the window systems share: the modifiers of the message in hand and a single
 * rectangle that needs painting. InvalidateRect grows that rectangle, and TakeInvalidRect hands it
 * over and clears it. CallWithModifiers puts a message's modifiers in force around the window
 * procedure, which is what IsKeyDown and the Alt test in DefWindowProc read.
 */
#include "platform/basic_window.h"

#include <algorithm>

namespace platform {

LResult BasicWindowSystem::DefWindowProc(WindowHandle window, uint32_t message, WParam wparam,
                                         LParam) {
  if (message == WM_SYSKEYDOWN && (wparam & 0xFF) == VK_F4 && (current_modifiers_ & kModAlt)) {
    // Posted rather than destroyed here, so the window's own procedure meets WM_CLOSE first.
    PostMessage(window, WM_CLOSE, 0, 0);
  } else if (message == WM_CLOSE) {
    DestroyMainWindow(window);
  } else if (message == WM_PAINT) {
    invalid_ = false;
  }
  return 0;
}

bool BasicWindowSystem::IsKeyDown(uint8_t vk) {
  switch (vk) {
    case VK_SHIFT:
      return current_modifiers_ & kModShift;
    case VK_CONTROL:
      return current_modifiers_ & kModCtrl;
    case VK_MENU:
      return current_modifiers_ & kModAlt;
    default:
      return false;
  }
}

void BasicWindowSystem::InvalidateRect(WindowHandle, const Rect* rect) {
  const Rect all{0, 0, 1 << 15, 1 << 15};
  const Rect r = rect != nullptr ? *rect : all;
  if (!invalid_) {
    invalid_rect_ = r;
  } else {
    // One bounding box, not a list: {0,0,10,10} joined with {20,5,30,8} gives {0,0,30,10}.
    invalid_rect_.left = std::min(invalid_rect_.left, r.left);
    invalid_rect_.top = std::min(invalid_rect_.top, r.top);
    invalid_rect_.right = std::max(invalid_rect_.right, r.right);
    invalid_rect_.bottom = std::max(invalid_rect_.bottom, r.bottom);
  }
  invalid_ = true;
}

LResult BasicWindowSystem::CallWithModifiers(WindowProc proc, const Message& message) {
  // Restored afterwards because a procedure may pump messages and re-enter here.
  const uint8_t saved = current_modifiers_;
  current_modifiers_ = message.modifiers;
  // A window whose procedure was taken away gets the default handling: a paint is validated
  // (else every pump would meet the same paint for ever) and a close still closes.
  const LResult r =
      proc != nullptr
          ? proc(message.window, message.message, message.wparam, message.lparam)
          : DefWindowProc(message.window, message.message, message.wparam, message.lparam);
  current_modifiers_ = saved;
  return r;
}

Rect BasicWindowSystem::TakeInvalidRect() {
  const Rect r = invalid_ ? invalid_rect_ : Rect{};
  invalid_ = false;
  return r;
}

}  // namespace platform
