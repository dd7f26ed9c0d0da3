/*
 * Runs a window in memory: script calls such as PressKey and Click become queued messages, the
 * program takes them with PeekMessage, and DispatchMessage hands them to its window procedure.
 * Paint requests are not queued; PeekMessage makes a WM_PAINT from the invalid state when no
 * queued message fits. Drawing goes into a list of calls and, for text, fills and copies, also
 * into a grid of cells sized by the first font created. The recursive mutex covers the queue, so
 * another thread can post while the program runs.
 */
#include "platform/fake/fake_window.h"

#include <algorithm>

namespace platform {

FakeWindowSystem::FakeWindowSystem() = default;
FakeWindowSystem::~FakeWindowSystem() = default;

void FakeWindowSystem::Post(uint32_t message, WParam wparam, LParam lparam, uint8_t modifiers) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // With no window yet, messages are addressed to handle 1, the one the first CreateMainWindow
  // gives out, so a script can be queued before the program starts.
  Message m{window_ != 0 ? window_ : 1, message, wparam, lparam, modifiers};
  queue_.push_back(m);
}

void FakeWindowSystem::KeyDown(uint8_t vk, uint8_t modifiers) {
  const bool alt_only = (modifiers & kModAlt) && !(modifiers & kModCtrl);
  const bool system = alt_only || (vk == VK_F10 && !(modifiers & kModCtrl));
  Post(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1, modifiers);
}

void FakeWindowSystem::KeyUp(uint8_t vk, uint8_t modifiers) {
  const bool alt_only = (modifiers & kModAlt) && !(modifiers & kModCtrl);
  // Bits 30 and 31 say that the key was down and is now released, as in a Win32 key-up; the low
  // word is a repeat count of 1.
  Post(alt_only ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LParam>(0xC0000001u), modifiers);
}

void FakeWindowSystem::Char(uint8_t ch, uint8_t modifiers) { Post(WM_CHAR, ch, 1, modifiers); }

void FakeWindowSystem::PressKey(uint8_t vk, uint8_t modifiers, uint8_t ch) {
  KeyDown(vk, modifiers);
  if (ch != 0) Char(ch, modifiers);
  KeyUp(vk, modifiers);
}

void FakeWindowSystem::TypeText(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    uint8_t vk = 0;
    uint8_t mods = 0;
    if (b >= 'a' && b <= 'z') {
      // Letter keys are numbered by their capitals: 'a' is 97, less 32 gives 65, the key for A.
      vk = static_cast<uint8_t>(b - 32);
    } else if (b >= 'A' && b <= 'Z') {
      vk = b;
      mods = kModShift;
    } else if ((b >= '0' && b <= '9') || b == ' ') {
      vk = b;
    } else if (b == 13) {
      vk = VK_RETURN;
    } else if (b == 8) {
      vk = VK_BACK;
    } else if (b == 27) {
      vk = VK_ESCAPE;
    }
    // Bytes without a key here, such as punctuation and accented letters, arrive as a lone
    // WM_CHAR.
    if (vk != 0) KeyDown(vk, mods);
    Char(b, mods);
    if (vk != 0) KeyUp(vk, mods);
  }
}

void FakeWindowSystem::Click(uint32_t button_message) {
  Post(button_message, 0, 0, 0);
  // Win32 numbers each button-up message one above its button-down.
  Post(button_message + 1, 0, 0, 0);
}

void FakeWindowSystem::Wheel(int distance) {
  // The distance travels in the high word. Narrowing to 16 bits first keeps a negative one from
  // spilling over: -120 becomes 0xFF88, then 0xFF880000.
  Post(WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16_t>(distance)) << 16, 0, 0);
}

void FakeWindowSystem::SetFocus(bool focused) {
  // Set before the post, so HasFocus and IsActiveWindow already give the new state while the
  // message still waits in the queue.
  focused_ = focused;
  active_ = focused;
  if (focused) {
    Post(WM_SETFOCUS, 0, mouse_button_down_ ? kFocusWithMouseButtonDown : 0, 0);
  } else {
    Post(WM_KILLFOCUS, 0, 0, 0);
  }
}

std::string FakeWindowSystem::RowText(int row) const {
  std::string s;
  for (int c = 0; c < kCols; ++c) s += static_cast<char>(cells_[row][c].ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

size_t FakeWindowSystem::queued() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return queue_.size();
}

const FontSpec* FakeWindowSystem::font_spec(FontHandle font) const {
  auto it = fonts_.find(font);
  return it == fonts_.end() ? nullptr : &it->second;
}

WindowHandle FakeWindowSystem::CreateMainWindow(const std::string& title, int outer_width,
                                                int outer_height, WindowProc proc) {
  if (create_fails_) return 0;
  // Handles are not reused, so a message left over from a destroyed window matches no later one
  // and DispatchMessage drops it.
  window_ = ++last_handle_;
  proc_ = proc;
  title_ = title;
  outer_w_ = outer_width;
  outer_h_ = outer_height;
  shown_ = false;
  for (auto& row : cells_) {
    for (auto& cell : row) cell = FakeCell{};
  }
  min_max_ = MinMaxInfo{};
  // The procedure, which must not be null, runs before this method returns; window_ and proc_ are
  // set by then, so it can call back into the system. It writes its size limits through the
  // pointer into min_max_.
  proc_(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&min_max_));
  proc_(window_, WM_CREATE, 0, 0);
  return window_;
}

void FakeWindowSystem::ShowMainWindow(WindowHandle, bool maximized) {
  shown_ = true;
  maximized_ = maximized;
  InvalidateRect(window_, nullptr);
}

void FakeWindowSystem::DestroyMainWindow(WindowHandle window) {
  if (window_ == 0 || window != window_) return;
  // The window still exists while WM_DESTROY is handled; handle, procedure and caret are cleared
  // only afterwards.
  WindowProc proc = proc_;
  if (proc != nullptr) proc(window_, WM_DESTROY, 0, 0);
  window_ = 0;
  proc_ = nullptr;
  shown_ = false;
  caret_exists_ = caret_visible_ = false;
}

void FakeWindowSystem::SetWindowProc(WindowHandle, WindowProc proc) { proc_ = proc; }
void FakeWindowSystem::SetWindowTitle(WindowHandle, const std::string& title) { title_ = title; }
Rect FakeWindowSystem::GetWindowRect(WindowHandle) { return window_rect_; }
bool FakeWindowSystem::IsActiveWindow(WindowHandle) { return active_ && window_ != 0; }
bool FakeWindowSystem::HasFocus(WindowHandle) { return focused_ && window_ != 0; }

int FakeWindowSystem::GetSystemMetric(Metric metric) {
  switch (metric) {
    case Metric::kCxScreen:
      return screen_w_;
    case Metric::kCyScreen:
      return screen_h_;
    case Metric::kCxFrame:
    case Metric::kCyFrame:
      return 4;
    case Metric::kCyCaption:
      return 20;
  }
  return 0;
}

Rect FakeWindowSystem::GetWorkArea() { return Rect{0, 0, 1024, 734}; }

void FakeWindowSystem::PostMessage(WindowHandle window, uint32_t message, WParam wparam,
                                   LParam lparam) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Message m{window, message, wparam, lparam, 0};
  queue_.push_back(m);
  // The log keeps messages after they leave the queue. Scripted input goes through Post and is not
  // entered here.
  posted_log_.push_back(m);
}

void FakeWindowSystem::PostQuitMessage(int code) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queue_.push_back(Message{0, WM_QUIT, static_cast<WParam>(code), 0, 0});
}

bool FakeWindowSystem::PeekMessage(Message* out, WindowHandle window) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Takes the oldest message that fits; those for other windows keep their places.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (window == 0 || it->window == window) {
      *out = *it;
      queue_.erase(it);
      return true;
    }
  }
  // As on the original platform, an invalid window yields WM_PAINT once the queue is empty.
  if (invalid_ && shown_ && window_ != 0 && (window == 0 || window == window_)) {
    *out = Message{window_, WM_PAINT, 0, 0, 0};
    // Nothing is removed here, so the same WM_PAINT comes back at each call until the invalid
    // state is cleared.
    return true;
  }
  return false;
}

void FakeWindowSystem::WaitMessage() {
  if (queued() > 0 || (invalid_ && shown_)) return;
  if (on_idle_) on_idle_();
  // The hook gets one chance per wait and must leave a message in the queue; invalidating the
  // window alone does not count.
  if (queued() == 0) throw ScriptRanDry();
}

LResult FakeWindowSystem::DispatchMessage(const Message& message) {
  if (message.window == 0 || message.window != window_) return 0;
  return CallWithModifiers(proc_, message);
}

LResult FakeWindowSystem::DefWindowProc(WindowHandle window, uint32_t message, WParam wparam,
                                        LParam lparam) {
  ++default_procs_;
  return BasicWindowSystem::DefWindowProc(window, message, wparam, lparam);
}

FontHandle FakeWindowSystem::CreateFont(const FontSpec& spec) {
  const FontHandle h = next_font_++;
  fonts_[h] = spec;
  if (cell_font_ == 0) cell_font_ = h;
  return h;
}

// If the grid's font goes, cell_font_ keeps its handle and no later font takes over; CellSize then
// falls back to 8 by 16.
void FakeWindowSystem::DeleteFont(FontHandle font) { fonts_.erase(font); }

TextMetrics FakeWindowSystem::GetTextMetrics(FontHandle font) {
  TextMetrics m;
  auto it = fonts_.find(font);
  const int h = (it == fonts_.end() || it->second.height <= 0) ? 16 : it->second.height;
  // Without a width, half the height rounded up is used: height 15 gives 8.
  const int w = (it == fonts_.end() || it->second.width <= 0) ? (h + 1) / 2 : it->second.width;
  m.height = h;
  m.ave_char_width = w;
  m.ascent = h * 4 / 5;
  return m;
}

// Must size cells by the same rules as GetTextMetrics, or text placed by those metrics would land
// in the wrong cells.
void FakeWindowSystem::CellSize(int* w, int* h) const {
  auto it = fonts_.find(cell_font_);
  if (it == fonts_.end()) {
    *w = 8;
    *h = 16;
    return;
  }
  *h = it->second.height > 0 ? it->second.height : 16;
  *w = it->second.width > 0 ? it->second.width : (*h + 1) / 2;
}

void FakeWindowSystem::DrawText(WindowHandle, FontHandle font, int x, int y, const uint8_t* text,
                                size_t count, RgbColor foreground, RgbColor background) {
  DrawCall d;
  d.kind = DrawCall::kText;
  d.font = font;
  d.x = x;
  d.y = y;
  d.text.assign(reinterpret_cast<const char*>(text), count);
  d.foreground = foreground;
  d.background = background;
  draws_.push_back(d);
  int cw, ch;
  CellSize(&cw, &ch);
  if (font != cell_font_ && font != 0) return;  // other fonts (magnifier) are not cells
  // With 8 by 16 cells, text at x 24, y 32 starts in column 3 of row 2. Characters off the grid
  // are skipped, though the recorded call holds the whole text.
  const int row = y / ch;
  if (row < 0 || row >= kRows) return;
  for (size_t i = 0; i < count; ++i) {
    const int col = x / cw + static_cast<int>(i);
    if (col < 0 || col >= kCols) continue;
    cells_[row][col] = FakeCell{text[i], foreground, background};
  }
}

void FakeWindowSystem::FillRect(WindowHandle, const Rect& rect, RgbColor color) {
  DrawCall d;
  d.kind = DrawCall::kFill;
  d.rect = rect;
  d.background = color;
  draws_.push_back(d);
  int cw, ch;
  CellSize(&cw, &ch);
  // Rounds outward, so a partly covered cell is blanked too: with 16-pixel rows, a fill from 0 to
  // 20 clears rows 0 and 1.
  for (int r = std::max(0, rect.top / ch); r < std::min(kRows, (rect.bottom + ch - 1) / ch); ++r)
    for (int c = std::max(0, rect.left / cw); c < std::min(kCols, (rect.right + cw - 1) / cw); ++c)
      cells_[r][c] = FakeCell{' ', color, color};
}

void FakeWindowSystem::CopyRect(WindowHandle, const Rect& source, int dest_x, int dest_y) {
  DrawCall d;
  d.kind = DrawCall::kCopy;
  d.rect = source;
  d.dest = Rect{dest_x, dest_y, 0, 0};
  draws_.push_back(d);
  int cw, ch;
  CellSize(&cw, &ch);
  const int dr = (dest_y - source.top) / ch;
  const int dc = (dest_x - source.left) / cw;
  // Read from a snapshot, because in a scroll source and destination overlap and cells would be
  // overwritten before they were copied.
  FakeCell copy[kRows][kCols];
  std::copy(&cells_[0][0], &cells_[0][0] + kRows * kCols, &copy[0][0]);
  for (int r = source.top / ch; r < std::min(kRows, source.bottom / ch); ++r)
    for (int c = source.left / cw; c < std::min(kCols, source.right / cw); ++c) {
      const int tr = r + dr, tc = c + dc;
      if (tr >= 0 && tr < kRows && tc >= 0 && tc < kCols && r >= 0 && c >= 0)
        cells_[tr][tc] = copy[r][c];
    }
}

void FakeWindowSystem::StretchCopy(WindowHandle, const Rect& source, const Rect& dest) {
  DrawCall d;
  d.kind = DrawCall::kStretch;
  d.rect = source;
  d.dest = dest;
  draws_.push_back(d);
}

Picture FakeWindowSystem::CaptureClientArea(WindowHandle window) {
  Picture picture;
  if (window_ == 0 || window != window_) return picture;
  // A negative client size means none was set. An outer size of 648 by 508 then gives 640 by 480,
  // after two frames of 4 and a caption of 20.
  picture.width = client_w_ >= 0 ? client_w_ : outer_w_ - 2 * GetSystemMetric(Metric::kCxFrame);
  picture.height = client_h_ >= 0 ? client_h_
                                  : outer_h_ - 2 * GetSystemMetric(Metric::kCyFrame) -
                                        GetSystemMetric(Metric::kCyCaption);
  if (picture.width <= 0 || picture.height <= 0) return Picture{};
  picture.handle = next_picture_++;
  pictures_[picture.handle] = picture;
  ++captures_;
  return picture;
}

void FakeWindowSystem::DrawPicture(WindowHandle, PictureHandle picture, const Rect& source,
                                   const Rect& dest) {
  // A released or unknown picture leaves no draw call, so every recorded kPicture had a live
  // handle when drawn.
  if (pictures_.find(picture) == pictures_.end()) return;
  DrawCall d;
  d.kind = DrawCall::kPicture;
  d.rect = source;
  d.dest = dest;
  d.picture = picture;
  draws_.push_back(d);
}

void FakeWindowSystem::ReleasePicture(PictureHandle picture) { pictures_.erase(picture); }

void FakeWindowSystem::UpdateWindow(WindowHandle window) {
  if (!invalid_ || window_ == 0 || proc_ == nullptr || !shown_) return;
  proc_(window_, WM_PAINT, 0, 0);
  // Cleared even if the procedure never called BeginPaint; otherwise PeekMessage would go on
  // yielding WM_PAINT.
  invalid_ = false;
}

Rect FakeWindowSystem::BeginPaint(WindowHandle) {
  ++paints_;
  return TakeInvalidRect();
}

void FakeWindowSystem::EndPaint(WindowHandle) {}

void FakeWindowSystem::CreateCaret(WindowHandle, int, int) {
  caret_exists_ = true;
  // A new caret starts hidden, as in Win32, and shows only after ShowCaret, which does nothing
  // without a caret.
  caret_visible_ = false;
}
void FakeWindowSystem::SetCaretPos(int x, int y) {
  caret_x_ = x;
  caret_y_ = y;
}
void FakeWindowSystem::ShowCaret() { caret_visible_ = caret_exists_; }
void FakeWindowSystem::DestroyCaret() { caret_exists_ = caret_visible_ = false; }

bool FakeWindowSystem::SetClipboardText(const std::string& text) {
  clipboard_ = text;
  return true;
}
std::string FakeWindowSystem::GetClipboardText() { return clipboard_; }

}  // namespace platform
