// The window system users run: SDL2 with SDL2_ttf, the face found through fontconfig.
#ifndef ZENTAFLUX_PLATFORM_SDL_SDL_WINDOW_H_
#define ZENTAFLUX_PLATFORM_SDL_SDL_WINDOW_H_

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/basic_window.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class SdlWindowSystem : public BasicWindowSystem {
 public:
  SdlWindowSystem();
  ~SdlWindowSystem() override;

  // Opens the video subsystem; false (with error()) when it cannot open at all. Where no
  // display answers, it opens on a driver that draws off screen, and NoDisplayReason says so.
  bool Initialize();
  const std::string& error() const { return error_; }
  // Test access: the colour drawn at a client pixel, as 0x00RRGGBB.
  uint32_t ReadPixel(int x, int y);
  // Asked each time the right Alt key goes down: whether the layout makes it AltGr (nothing:
  // not known, taken as AltGr). The X server's layout unless a test says otherwise.
  using RightAltProbe = std::function<std::optional<bool>()>;
  void SetRightAltProbe(RightAltProbe probe) { right_alt_probe_ = std::move(probe); }
  // Asks the program to end as the window's close box does (WM_CLOSE to the window, or the quit
  // message before there is one), ending with `exit_code`, and wakes its wait; from any thread
  // (a signal's).
  void RequestClose(int exit_code);
  // Whether the connection to the display broke, or the window was destroyed by another
  // program: nothing more is asked of the display.
  bool display_lost() const { return display_lost_; }

  WindowHandle CreateMainWindow(const std::string& title, int outer_width, int outer_height,
                                WindowProc proc) override;
  void ShowMainWindow(WindowHandle window, bool maximized) override;
  std::string NoDisplayReason() override { return no_display_reason_; }
  void DestroyMainWindow(WindowHandle window) override;
  void SetWindowProc(WindowHandle window, WindowProc proc) override;
  void SetWindowTitle(WindowHandle window, const std::string& title_cp1252) override;
  Rect GetWindowRect(WindowHandle window) override;
  bool IsActiveWindow(WindowHandle window) override;
  bool HasFocus(WindowHandle window) override;
  int GetSystemMetric(Metric metric) override;
  Rect GetWorkArea() override;
  void PostMessage(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) override;
  void PostQuitMessage(int code) override;
  bool PeekMessage(Message* out, WindowHandle window) override;
  void WaitMessage() override;
  LResult DispatchMessage(const Message& message) override;
  FontHandle CreateFont(const FontSpec& spec) override;
  void DeleteFont(FontHandle font) override;
  TextMetrics GetTextMetrics(FontHandle font) override;
  void DrawText(WindowHandle window, FontHandle font, int x, int y, const uint8_t* text,
                size_t count, RgbColor foreground, RgbColor background) override;
  void FillRect(WindowHandle window, const Rect& rect, RgbColor color) override;
  void CopyRect(WindowHandle window, const Rect& source, int dest_x, int dest_y) override;
  void StretchCopy(WindowHandle window, const Rect& source, const Rect& dest) override;
  Picture CaptureClientArea(WindowHandle window) override;
  void DrawPicture(WindowHandle window, PictureHandle picture, const Rect& source,
                   const Rect& dest) override;
  void ReleasePicture(PictureHandle picture) override;
  void UpdateWindow(WindowHandle window) override;
  Rect BeginPaint(WindowHandle window) override;
  void EndPaint(WindowHandle window) override;
  void CreateCaret(WindowHandle window, int width, int height) override;
  void SetCaretPos(int x, int y) override;
  void ShowCaret() override;
  void DestroyCaret() override;
  bool SetClipboardText(const std::string& text_cp1252) override;
  std::string GetClipboardText() override;
  void MessageBeep() override;

 private:
  struct Font;
  void Enqueue(const Message& m);
  void Wake();  // ends a wait for a message, from any thread
  uint8_t ModsOf(uint16_t sdl_mods) const;
  void EnqueueFocus(WindowHandle h);
  void EnqueueMouseMove(const Message& m);
  void TranslateEvent(const SDL_Event& e);
  void PollEvents();
  void Present();
  Font* FindFont(FontHandle font);
  void EnsureCanvas(int width, int height);
  // The connection to the X server broke (the server or the session ended).
  static void OnDisplayLost();
  // An X error said the window is gone (from inside Xlib: only noted).
  static void OnWindowGone();
  // The window was destroyed by another program: the way out of a lost display, taken on the
  // program's thread.
  void EndWhenWindowGone();

  std::string error_;
  std::string no_display_reason_;
  bool initialized_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* canvas_ = nullptr;
  std::atomic<WindowHandle> handle_ = 0;  // read by RequestClose on other threads
  std::atomic<bool> display_lost_ = false;
  std::atomic<bool> window_gone_ = false;
  unsigned long x_window_ = 0;  // the window's own X id, 0 off X
  WindowProc proc_ = nullptr;
  std::mutex mutex_;
  std::deque<Message> queue_;
  uint32_t wake_event_ = 0;
  uint8_t text_mods_ = 0;  // the modifiers of the last key-down, which typed text carries
  bool right_alt_is_altgr_ = true;
  RightAltProbe right_alt_probe_;
  bool dirty_ = false;
  bool shown_ = false;
  bool caret_exists_ = false, caret_visible_ = false;
  int caret_x_ = 0, caret_y_ = 0, caret_w_ = 0, caret_h_ = 0;
  std::map<FontHandle, std::unique_ptr<Font>> fonts_;
  FontHandle next_font_ = 1;
  std::map<PictureHandle, SDL_Surface*> pictures_;  // copies of the canvas's client part
  PictureHandle next_picture_ = 1;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_SDL_WINDOW_H_
