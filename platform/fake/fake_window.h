// The window system tests run on: scripted keyboard and mouse messages, a virtual window that
// records every draw call and keeps the cells it drew, and a wait that fails instead of hanging
// when the script has run dry.
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_WINDOW_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_WINDOW_H_

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/basic_window.h"

namespace platform {

// Thrown by WaitMessage when nothing is queued and the idle hook adds nothing.
struct ScriptRanDry : std::runtime_error {
  ScriptRanDry() : std::runtime_error("the key script ran dry while the program waited") {}
};

struct DrawCall {
  enum Kind { kText, kFill, kCopy, kStretch, kPicture } kind = kText;
  FontHandle font = 0;
  int x = 0, y = 0;
  std::string text;  // Windows-1252
  RgbColor foreground = 0, background = 0;
  Rect rect;  // fill / copy source / stretch source / picture source, as asked
  Rect dest;  // stretch and picture destination; copy destination in left/top
  PictureHandle picture = 0;
};

struct FakeCell {
  uint8_t ch = ' ';
  RgbColor foreground = 0, background = 0;
};

class FakeWindowSystem : public BasicWindowSystem {
 public:
  static constexpr int kCols = 80, kRows = 25;

  FakeWindowSystem();
  ~FakeWindowSystem() override;

  // --- Script -------------------------------------------------------------------------------
  // A key press as the window system delivers it: key-down (system key-down with Alt and no
  // Ctrl, and for F10), then the character if `ch` is not 0, then the key-up.
  void PressKey(uint8_t virtual_key, uint8_t modifiers = 0, uint8_t ch = 0);
  void KeyDown(uint8_t virtual_key, uint8_t modifiers = 0);
  void KeyUp(uint8_t virtual_key, uint8_t modifiers = 0);
  void Char(uint8_t ch, uint8_t modifiers = 0);
  // Each byte as a typed character (with its key-down/up for letters and digits).
  void TypeText(const std::string& text_cp1252);
  // Held by a thread that scripts several keys beside the running program: the program sees
  // all of them or none, so it never waits for a key between two of them (a wait with nothing
  // queued ends the test).
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Burst() {
    return std::unique_lock<std::recursive_mutex>(mutex_);
  }
  void Click(uint32_t button_message);  // WM_LBUTTONDOWN, ... (with its button-up)
  void Wheel(int distance);             // +120 away from the user
  // Posts WM_SETFOCUS / WM_KILLFOCUS; the focus carries whether a mouse button is down now.
  void SetFocus(bool focused);
  void SetMouseButtonDown(bool down) { mouse_button_down_ = down; }
  void SetActive(bool active) { active_ = active; }
  void SetScreenSize(int width, int height) { screen_w_ = width, screen_h_ = height; }
  void SetWindowRectOnScreen(const Rect& r) { window_rect_ = r; }
  // The client area's size (by default the outer size less the frame and caption metrics).
  void SetClientSize(int width, int height) { client_w_ = width, client_h_ = height; }
  // The window cannot be made (CreateMainWindow gives 0), as when the display refuses it.
  void set_create_fails(bool fails) { create_fails_ = fails; }
  // The window is made, but no display shows it (NoDisplayReason gives `reason`).
  void set_no_display_reason(const std::string& reason) { no_display_reason_ = reason; }
  // Called when the program waits with nothing queued; may script more.
  void set_on_idle(std::function<void()> hook) { on_idle_ = std::move(hook); }

  // --- Observation --------------------------------------------------------------------------
  bool window_exists() const { return window_ != 0; }
  bool window_shown() const { return shown_; }
  bool shown_maximized() const { return maximized_; }
  int outer_width() const { return outer_w_; }
  int outer_height() const { return outer_h_; }
  const MinMaxInfo& min_max() const { return min_max_; }
  const std::string& title() const { return title_; }
  const std::vector<DrawCall>& draws() const { return draws_; }
  void ClearDraws() { draws_.clear(); }
  // The cells as drawn, in the console font's cell grid.
  const FakeCell& Cell(int column, int row) const { return cells_[row][column]; }
  std::string RowText(int row) const;  // trailing blanks removed
  bool caret_visible() const { return caret_visible_; }
  int caret_x() const { return caret_x_; }
  int caret_y() const { return caret_y_; }
  int beeps() const { return beeps_; }
  int paints() const { return paints_; }
  int default_procs() const { return default_procs_; }
  size_t queued() const;
  std::vector<Message> posted() const { return posted_log_; }
  int fonts_alive() const { return static_cast<int>(fonts_.size()); }
  const FontSpec* font_spec(FontHandle font) const;
  int captures() const { return captures_; }  // pictures taken of the client area
  int pictures_alive() const { return static_cast<int>(pictures_.size()); }
  std::string clipboard() const { return clipboard_; }
  void set_clipboard(const std::string& text) { clipboard_ = text; }

  // --- WindowSystem -------------------------------------------------------------------------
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
  LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wparam,
                        LParam lparam) override;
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
  void MessageBeep() override { ++beeps_; }

 private:
  void Post(uint32_t message, WParam wparam, LParam lparam, uint8_t modifiers);
  void CellSize(int* w, int* h) const;

  mutable std::recursive_mutex mutex_;  // recursive: a burst holds it across its posts
  std::deque<Message> queue_;
  std::vector<Message> posted_log_;
  WindowHandle window_ = 0;
  WindowHandle last_handle_ = 0;
  WindowProc proc_ = nullptr;
  bool shown_ = false, maximized_ = false, focused_ = true, active_ = true;
  bool mouse_button_down_ = false;
  bool create_fails_ = false;
  std::string no_display_reason_;
  int outer_w_ = 0, outer_h_ = 0;
  int screen_w_ = 1024, screen_h_ = 768;
  Rect window_rect_{0, 0, 700, 500};
  MinMaxInfo min_max_;
  std::string title_;
  std::vector<DrawCall> draws_;
  FakeCell cells_[kRows][kCols];
  int paints_ = 0, beeps_ = 0, default_procs_ = 0;
  bool caret_exists_ = false, caret_visible_ = false;
  int caret_x_ = 0, caret_y_ = 0;
  std::map<FontHandle, FontSpec> fonts_;
  FontHandle next_font_ = 1;
  FontHandle cell_font_ = 0;  // the first font created: its cells form the grid
  std::string clipboard_;
  std::function<void()> on_idle_;
  int client_w_ = -1, client_h_ = -1;
  std::map<PictureHandle, Picture> pictures_;
  PictureHandle next_picture_ = 1;
  int captures_ = 0;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_WINDOW_H_
