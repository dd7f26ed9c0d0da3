// The window system as the console sees it: one top-level window, a Windows-like message
// queue, virtual keys, drawing in character cells, caret, clipboard and beeps. The SDL backend
// is what users run; the fake backend is what tests run.
#ifndef ZENTAFLUX_PLATFORM_WINDOW_H_
#define ZENTAFLUX_PLATFORM_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = uint32_t;  // 0 is "no window"
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle, uint32_t, WParam, LParam);
using RgbColor = uint32_t;  // 0x00BBGGRR, as the Windows RGB macro builds it

constexpr RgbColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<RgbColor>(r) | (static_cast<RgbColor>(g) << 8) |
         (static_cast<RgbColor>(b) << 16);
}

// Message numbers, with the values the window system of the original platform uses.
enum : uint32_t {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_MOUSEACTIVATE = 0x0021,
  WM_GETMINMAXINFO = 0x0024,
  WM_COPYDATA = 0x004A,
  WM_NOTIFY = 0x004E,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,  // wParam high word: signed wheel distance, 120 a notch
  MM_MCINOTIFY = 0x03B9,
  MM_WOM_DONE = 0x03BD,
  WM_USER = 0x0400,
};

// Virtual-key codes (Windows values).
enum : uint8_t {
  VK_CANCEL = 0x03,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
  VK_F4 = 0x73,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
};

// WM_CLOSE's wParam, and WM_QUIT's as PostQuitMessage gives it: the status the program ends with.
// 0 from the window's close box and Alt+F4, the user's own way out; the window system's closes
// carry theirs (128 + N for a signal N that asks the program to end, 1 for a display lost or the
// window destroyed by another program), so that whoever started the program can tell.

// WM_SETFOCUS's lParam: a mouse button was down when the window got the focus, that is the
// focus came with the click that activates the window. Known when the event came, however late
// the message is handled.
constexpr LParam kFocusWithMouseButtonDown = 1;

// Modifier state carried by each message, as it was when the message was made.
enum : uint8_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct Message {
  WindowHandle window = 0;
  uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
  uint8_t modifiers = 0;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What WM_GETMINMAXINFO hands the window procedure (lParam points at it).
struct MinMaxInfo {
  int max_width = 0, max_height = 0;
  int max_track_width = 0, max_track_height = 0;
  int min_track_width = 0, min_track_height = 0;
};

enum class Metric {
  kCxScreen,
  kCyScreen,
  kCxFrame,
  kCyFrame,
  kCyCaption,
};

using FontHandle = uint32_t;  // 0 is "no font"

using PictureHandle = uint32_t;  // 0 is "no picture"

// A picture of the window's client area, as CaptureClientArea took it.
struct Picture {
  PictureHandle handle = 0;
  int width = 0, height = 0;  // the client area's size when it was taken
};

struct FontSpec {
  std::string face;  // a face name; the backend falls back to a monospace face
  int height = 0;    // cell height in pixels (0: the backend's default)
  int width = 0;     // average character width in pixels (0: from the height)
  bool bold = false;
};

struct TextMetrics {
  int height = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int ascent = 0;
  int overhang = 0;
};

// The whole window system. One instance is current at a time (see SetWindowSystem).
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Window. CreateMainWindow sends WM_GETMINMAXINFO and WM_CREATE to `proc` before it
  // returns; DestroyMainWindow sends WM_DESTROY.
  virtual WindowHandle CreateMainWindow(const std::string& title, int outer_width, int outer_height,
                                        WindowProc proc) = 0;
  virtual void ShowMainWindow(WindowHandle window, bool maximized) = 0;
  // Why the main window reaches nobody, in English: no display answered, so the window is
  // drawn where nothing shows it and no key can come from it. Empty while a display shows it.
  virtual std::string NoDisplayReason() = 0;
  virtual void DestroyMainWindow(WindowHandle window) = 0;
  virtual void SetWindowProc(WindowHandle window, WindowProc proc) = 0;
  virtual void SetWindowTitle(WindowHandle window, const std::string& title_cp1252) = 0;
  virtual Rect GetWindowRect(WindowHandle window) = 0;  // screen coordinates
  virtual bool IsActiveWindow(WindowHandle window) = 0;
  virtual bool HasFocus(WindowHandle window) = 0;
  virtual int GetSystemMetric(Metric metric) = 0;
  virtual Rect GetWorkArea() = 0;

  // Messages. PostMessage may be called from any thread.
  virtual void PostMessage(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) = 0;
  virtual void PostQuitMessage(int code) = 0;
  // window 0: any message of the thread.
  virtual bool PeekMessage(Message* out, WindowHandle window) = 0;
  // Sleeps until a message is waiting (returns at once when one already waits).
  virtual void WaitMessage() = 0;
  // Calls the window procedure; while it runs, IsKeyDown reports the message's modifiers.
  virtual LResult DispatchMessage(const Message& message) = 0;
  virtual LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wparam,
                                LParam lparam) = 0;
  // VK_SHIFT, VK_CONTROL, VK_MENU as they were when the message being handled was made.
  virtual bool IsKeyDown(uint8_t virtual_key) = 0;

  // Drawing, in client coordinates.
  virtual FontHandle CreateFont(const FontSpec& spec) = 0;
  virtual void DeleteFont(FontHandle font) = 0;
  virtual TextMetrics GetTextMetrics(FontHandle font) = 0;  // 0: the stock fixed font
  virtual void DrawText(WindowHandle window, FontHandle font, int x, int y,
                        const uint8_t* text_cp1252, size_t count, RgbColor foreground,
                        RgbColor background) = 0;
  virtual void FillRect(WindowHandle window, const Rect& rect, RgbColor color) = 0;
  // Copies the pixels of `source` so that its top-left corner lands at (dest_x, dest_y).
  virtual void CopyRect(WindowHandle window, const Rect& source, int dest_x, int dest_y) = 0;
  virtual void StretchCopy(WindowHandle window, const Rect& source, const Rect& dest) = 0;
  // Pictures: the client area (not the frame) as it shows now, kept apart from the window;
  // handle 0 when there is no window or no memory. DrawPicture draws `source` (held to the
  // picture) stretched over `dest`, pixel by nearest pixel; ReleasePicture frees it.
  virtual Picture CaptureClientArea(WindowHandle window) = 0;
  virtual void DrawPicture(WindowHandle window, PictureHandle picture, const Rect& source,
                           const Rect& dest) = 0;
  virtual void ReleasePicture(PictureHandle picture) = 0;
  // rect null: the whole client area. UpdateWindow paints what is invalid at once (WM_PAINT
  // sent to the window procedure); BeginPaint/EndPaint bracket the handler.
  virtual void InvalidateRect(WindowHandle window, const Rect* rect) = 0;
  virtual void UpdateWindow(WindowHandle window) = 0;
  virtual Rect BeginPaint(WindowHandle window) = 0;
  virtual void EndPaint(WindowHandle window) = 0;

  // Caret.
  virtual void CreateCaret(WindowHandle window, int width, int height) = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void DestroyCaret() = 0;

  // Clipboard text, in Windows-1252 (the backend converts).
  virtual bool SetClipboardText(const std::string& text_cp1252) = 0;
  virtual std::string GetClipboardText() = 0;

  // MessageBeep(0): a short tone through the sound device.
  virtual void MessageBeep() = 0;
};

// The current window system; never null once a backend is installed.
WindowSystem& Windows();
void SetWindowSystem(WindowSystem* system);

// What the program's end does, step by step, whatever order the handlers were registered in:
// the programs it started are stopped and waited for, then its temporary files and folders are
// removed (nothing is removed while a program may still be writing there), then the units close.
enum class EndStep { kStopPrograms, kRemoveFiles, kCloseUnits };

// Ends the process with the exit code (the fake backend throws HaltRequested instead, so a
// test can watch the program end). Registered end handlers run first, step by step, newest
// first within a step.
[[noreturn]] void Halt(int exit_code);
void AddEndHandler(void (*handler)(), EndStep step = EndStep::kCloseUnits);
// Runs the handlers of one step now, newest first, and forgets them (the end that must stop
// the programs while the window can still say so runs that step before it closes the window).
void RunEndHandlers(EndStep step);

struct HaltRequested {
  int exit_code;
};
// Makes Halt throw HaltRequested instead of ending the process (tests watch the program end).
void SetHaltThrows(bool throws);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_WINDOW_H_
