// What every window system shares: the default window procedure, the modifier state of the
// message being handled, and the invalid region that the next paint covers.
#ifndef ZENTAFLUX_PLATFORM_BASIC_WINDOW_H_
#define ZENTAFLUX_PLATFORM_BASIC_WINDOW_H_

#include <atomic>

#include "platform/window.h"

namespace platform {

class BasicWindowSystem : public WindowSystem {
 public:
  // Alt+F4 becomes WM_CLOSE, WM_CLOSE destroys the window, WM_PAINT validates it.
  LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wparam,
                        LParam lparam) override;
  bool IsKeyDown(uint8_t virtual_key) override;
  void InvalidateRect(WindowHandle window, const Rect* rect) override;

 protected:
  // Calls `proc` (DefWindowProc when null) with the message, the message's modifiers in force
  // meanwhile.
  LResult CallWithModifiers(WindowProc proc, const Message& message);
  // The invalid region, which is then valid again (an empty rectangle when nothing was).
  Rect TakeInvalidRect();

  // Read by PostMessage, which any thread may call (the sound device's thread does).
  std::atomic<uint8_t> current_modifiers_{0};
  bool invalid_ = false;
  Rect invalid_rect_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_BASIC_WINDOW_H_
