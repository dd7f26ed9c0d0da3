// The console window: opening at first use, the window procedure with its handler slots, the
// two message pumps and the pause, the standard streams bound to the console, and the end.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <streambuf>

#include "console/kxcrt.h"
#include "console/kxcrt_internal.h"
#include "console/kxmouse.h"
#include "console/kxzoom.h"
#include "platform/clock.h"
#include "platform/system.h"

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::Windows;
using platform::WParam;

platform::WindowHandle ConsoleWindow = 0;
bool ConsoleCreated = false;
bool ConsoleFocused = false;
bool ConsoleReading = false;
bool BreakKeysEnabled = true;
uint32_t LinBrlMessage = 0;

MessageFilterSlot MessageFilterHook;
HookSlot CopyDataHook;
HookSlot MciNotifyHook;
HookSlot WaveDoneHook;
BrailleLineSlot BrailleLineHook;

namespace {

// The number "kxLinBrl" stands for: the range the original platform gives registered names.
constexpr uint32_t kLinBrlMessageNumber = 0xC0F1;
constexpr char kEndTitle[] = "Programa terminado";

std::string g_window_title = "zentaflux";
int32_t g_outer_width = 648;
int32_t g_outer_height = 480;
bool g_closing = false;  // CloseConsoleAndHalt is running: closes and quits are not re-entered
int g_end_holds = 0;     // EndHold scopes open
std::optional<platform::Message> g_held_end;  // the close or quit they kept back

void MeasureConsoleFont() {
  const platform::TextMetrics m = Windows().GetTextMetrics(ConsoleFont);
  CharWidth = m.ave_char_width > 0 ? m.ave_char_width : 8;
  CharHeight = m.height + m.external_leading > 0 ? m.height + m.external_leading : 16;
  CaretBaseline = m.ascent;
}

void HandleMinMaxInfo(platform::MinMaxInfo* info) {
  auto& ws = Windows();
  MeasureConsoleFont();
  const int cx_frame = ws.GetSystemMetric(platform::Metric::kCxFrame);
  const int cy_frame = ws.GetSystemMetric(platform::Metric::kCyFrame);
  const int caption = ws.GetSystemMetric(platform::Metric::kCyCaption);
  const int w = std::min(ConsoleScreenSize.columns * CharWidth,
                         ws.GetSystemMetric(platform::Metric::kCxScreen)) +
                2 * cx_frame;
  const int h = std::min(caption + ConsoleScreenSize.rows * CharHeight,
                         ws.GetSystemMetric(platform::Metric::kCyScreen)) +
                2 * cy_frame;
  info->max_width = info->max_track_width = w;
  info->max_height = info->max_track_height = h;
  info->min_track_width = 2 * cx_frame + 16 * CharWidth;
  info->min_track_height = 2 * cy_frame + 4 * CharHeight + caption;
}

void HandlePaint(WindowHandle window) {
  auto& ws = Windows();
  kxcrt::Painting = true;
  const platform::Rect r = ws.BeginPaint(window);
  const int32_t first_col = std::max(0, r.left / CharWidth);
  const int32_t end_col =
      std::min(ConsoleScreenSize.columns, (r.right + CharWidth - 1) / CharWidth);
  const int32_t first_row = std::max(0, r.top / CharHeight);
  const int32_t end_row =
      std::min(ConsoleScreenSize.rows, (r.bottom + CharHeight - 1) / CharHeight);
  for (int32_t row = first_row; row < end_row; ++row) PaintRowSpan(first_col, end_col, row);
  kxcrt::DrawPictureOverlayOnPaint();
  ws.EndPaint(window);
  kxcrt::Painting = false;
}

LResult HandleLinBrl(WindowHandle window, WParam wparam, LParam lparam) {
  uint8_t character = 0, code = 0;
  BrailleLineHook.proc(window, wparam, lparam, character, code);
  if (character != 0) {
    PushKey(character);
  } else if (code != 0) {
    if (KeyQueueCount() <= kConsoleKeyBufferSize - 2) {
      PushKey(0);
      PushKey(code);
    }
  } else {
    return 0;
  }
  Windows().PostMessage(ConsoleWindow, kKeyWakeUpMessage, 0, 0);
  return 0;
}

void RunExitProcedure() {
  if (!ConsoleCreated || ConsoleWindow == 0) return;
  Windows().SetWindowTitle(ConsoleWindow, kEndTitle);
  BreakKeysEnabled = false;
  Windows().SetWindowProc(ConsoleWindow, nullptr);
}

// Standard output and input through the console, 128 bytes at a time.
class ConsoleOutBuf : public std::streambuf {
 public:
  ConsoleOutBuf() { setp(buffer_, buffer_ + sizeof(buffer_)); }

 protected:
  int_type overflow(int_type ch) override {
    Flush();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override {
    Flush();
    return 0;
  }

 public:
  // Forgets what waits (there is no console to show it).
  void Drop() { setp(buffer_, buffer_ + sizeof(buffer_)); }

 private:
  void Flush() {
    const auto n = static_cast<uint16_t>(pptr() - pbase());
    if (n > 0) {
      WriteConsoleText(reinterpret_cast<const uint8_t*>(pbase()), n);
      setp(buffer_, buffer_ + sizeof(buffer_));
      IsKeyWaiting();  // every flushed write also pumps the thread's messages
    }
  }
  char buffer_[128];
};

class ConsoleInBuf : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    uint16_t n = ReadConsoleLine(reinterpret_cast<uint8_t*>(buffer_), sizeof(buffer_));
    if (n == 0) return traits_type::eof();
    // The console's CR LF is one line end in a C++ stream: a line feed.
    if (n >= 2 && buffer_[n - 2] == '\r' && buffer_[n - 1] == '\n') buffer_[--n - 1] = '\n';
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[128];
};

// Made once and never destroyed: the standard streams may be used, and are flushed by the
// library, after every static object of ours is gone.
ConsoleOutBuf& OutBuf() {
  static ConsoleOutBuf* const buffer = new ConsoleOutBuf;
  return *buffer;
}
ConsoleInBuf& InBuf() {
  static ConsoleInBuf* const buffer = new ConsoleInBuf;
  return *buffer;
}
std::streambuf* g_saved_out = nullptr;
std::streambuf* g_saved_in = nullptr;

// Gives std::cout and std::cin their own buffers back, what waits in ours written to the
// console first while it is open. Also run at the process's exit, before any static object of
// ours goes, for an end that skips the console's finalisation.
void GiveStandardStreamsBack() {
  if (g_saved_out != nullptr) {
    if (ConsoleCreated) {
      std::cout.flush();
    } else {
      OutBuf().Drop();
    }
    std::cout.rdbuf(g_saved_out);
    g_saved_out = nullptr;
  }
  if (g_saved_in != nullptr) {
    std::cin.rdbuf(g_saved_in);
    g_saved_in = nullptr;
  }
}

}  // namespace

void OpenConsoleWindow() {
  if (ConsoleCreated) return;
  auto& ws = Windows();
  LoadVideoSettings();
  MeasureConsoleFont();
  const platform::TextMetrics m = ws.GetTextMetrics(ConsoleFont);
  g_outer_width = 2 * ws.GetSystemMetric(platform::Metric::kCxFrame) +
                  m.ave_char_width * ConsoleScreenSize.columns;
  g_outer_height = 2 * ws.GetSystemMetric(platform::Metric::kCyFrame) +
                   (m.height + m.external_leading) * ConsoleScreenSize.rows +
                   ws.GetSystemMetric(platform::Metric::kCyCaption);
  TextXOffset = m.overhang;
  ConsoleWindow =
      ws.CreateMainWindow(g_window_title, g_outer_width, g_outer_height, &ConsoleWindowProc);
  if (ConsoleWindow == 0) return;
  ws.ShowMainWindow(ConsoleWindow, MaximizeWindow);
  ws.UpdateWindow(ConsoleWindow);
  ConsoleFocused = ws.HasFocus(ConsoleWindow);
  SetBrailleMode(BrailleMode);
}

LResult ConsoleWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  using namespace platform;
  ConsoleWindow = window;
  if (MessageFilterHook.installed && MessageFilterHook.proc != nullptr) {
    LResult result = 0;
    MessageFilterHook.proc(window, message, wparam, lparam, result);
    if (result != 0) return result;
  }
  auto& ws = Windows();
  switch (message) {
    case WM_CREATE:
      ConsoleCreated = true;
      kxcrt::AllocateScreen();
      return 0;
    case WM_DESTROY:
      kxcrt::FreeScreen();
      ConsoleCursor = {0, 0};
      ws.PostQuitMessage(0);
      ConsoleCreated = false;
      return 0;
    case WM_SETFOCUS:
      ConsoleFocused = true;
      if (ConsoleReading) ShowConsoleCaret();
#if !ZF_CLASSIC
      MouseFocusGained((lparam & kFocusWithMouseButtonDown) != 0);
#endif
      return 0;
    case WM_KILLFOCUS:
      if (ConsoleReading) HideConsoleCaret();
      ConsoleFocused = false;
#if ZF_CLASSIC
      // The release may never come to a window without the focus.
      if (ZoomActive) EndConsoleZoom();
#else
      MouseFocusLost();
#endif
      BrailleFocusLost();
      return 0;
    case WM_PAINT:
      HandlePaint(window);
      return 0;
    case WM_CLOSE:
      if (!g_closing) CloseConsoleAndHalt(static_cast<int>(wparam));
      return 0;
    case WM_GETMINMAXINFO:
      HandleMinMaxInfo(reinterpret_cast<MinMaxInfo*>(lparam));
      return 0;
    case WM_COPYDATA:
      if (!CopyDataHook.installed) break;
      CopyDataHook.proc(window, wparam, lparam);
      return 0;
    case WM_KEYDOWN:
      HandleWmKeyDown(static_cast<uint8_t>(wparam & 0xFF));
      return 0;
    case WM_SYSKEYDOWN: {
      const auto vk = static_cast<uint8_t>(wparam & 0xFF);
      if (BreakKeysEnabled && vk != VK_LEFT && vk != VK_RIGHT) break;
      HandleWmKeyDown(vk);
      return 0;
    }
    case WM_KEYUP:
      if (HandleWmKeyUp(static_cast<uint8_t>(wparam & 0xFF))) return 0;
      break;
    case WM_SYSKEYUP:
      BrailleSystemKeyUp(static_cast<uint8_t>(wparam & 0xFF));
      break;
    case WM_CHAR:
      HandleWmChar(static_cast<uint8_t>(wparam & 0xFF));
      return 0;
    case WM_TIMER:
      return 0;
#if ZF_CLASSIC
    case WM_RBUTTONDOWN:
      BeginConsoleZoom(lparam);
      return 0;
    case WM_MOUSEMOVE:
      TrackConsoleZoom(lparam);
      return 0;
    case WM_RBUTTONUP:
      EndConsoleZoom();
      return 0;
#else
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL:
      if (HandleMouseMessage(message, wparam, lparam)) return 0;
      break;
#endif
    case MM_MCINOTIFY:
      if (!MciNotifyHook.installed) break;
      MciNotifyHook.proc(window, wparam, lparam);
      return 0;
    case MM_WOM_DONE:
      if (!WaveDoneHook.installed) break;
      WaveDoneHook.proc(window, wparam, lparam);
      return 0;
    default:
      if (LinBrlMessage != 0 && message == LinBrlMessage && BrailleLineHook.installed) {
        return HandleLinBrl(window, wparam, lparam);
      }
      break;
  }
  return ws.DefWindowProc(window, message, wparam, lparam);
}

namespace {

bool HoldingEnd() { return g_end_holds > 0 && !ConsoleReading && !g_closing; }

void Dispatch(const platform::Message& m) {
  if (m.message == platform::WM_QUIT) {
    if (g_closing) return;
    TerminateConsoleProgram(static_cast<int>(m.wparam));
  }
  Windows().DispatchMessage(m);
}

void Pump(WindowHandle filter) {
  if (g_held_end && !HoldingEnd()) {
    const platform::Message held = *g_held_end;
    g_held_end.reset();
    Dispatch(held);
  }
  auto& ws = Windows();
  platform::Message m;
  while (ws.PeekMessage(&m, filter)) {
    if ((m.message == platform::WM_CLOSE || m.message == platform::WM_QUIT) && HoldingEnd()) {
      if (!g_held_end) g_held_end = m;  // the first says how the program ends
      continue;
    }
    Dispatch(m);
  }
}

}  // namespace

EndHold::EndHold() { ++g_end_holds; }
EndHold::~EndHold() { --g_end_holds; }
bool EndHeld() { return g_held_end.has_value(); }

void PumpWindowMessages() {
  if (ConsoleWindow != 0) Pump(ConsoleWindow);
}

void PumpAllMessages() { Pump(0); }

void PauseMilliseconds(uint16_t milliseconds) {
  if (milliseconds > 0) platform::Sleep(milliseconds);
  PumpAllMessages();
  PumpWindowMessages();
}

[[noreturn]] void CloseConsoleAndHalt(int exit_code) {
  const bool close_window = ConsoleCreated && !g_closing;
  // No close or quit re-enters from here on, while what the program started is stopped and
  // waited for with the window still there to say so (a burn cut short is said).
  g_closing = true;
  g_held_end.reset();
  platform::RunEndHandlers(platform::EndStep::kStopPrograms);
  if (close_window && ConsoleCreated) {
    auto& ws = Windows();
#if ZF_CLASSIC
    if (ZoomActive) EndConsoleZoom();
#else
    if (ConsoleFocused && ConsoleReading) HideConsoleCaret();
#endif
    // Emptied without pumping: a close, quit or block-done arriving now must not re-enter.
    kxcrt::ClearKeyQueue();
    if (ConsoleFont != 0) {
      ws.DeleteFont(ConsoleFont);
      ConsoleFont = 0;
    }
    ws.SetWindowProc(ConsoleWindow, nullptr);
    ws.DestroyMainWindow(ConsoleWindow);
    kxcrt::FreeScreen();
    ConsoleCursor = {0, 0};
    ConsoleCreated = false;
  }
  g_closing = false;
  platform::Halt(exit_code);
}

std::string ConsoleDisplayFault() {
  OpenConsoleWindow();
  if (!ConsoleCreated) return "the console window could not be opened";
  return Windows().NoDisplayReason();
}

[[noreturn]] void TerminateConsoleProgram(int exit_code) {
#if ZF_CLASSIC
  (void)exit_code;
  if (ConsoleFocused && ConsoleReading) HideConsoleCaret();
  if (ZoomActive) EndConsoleZoom();
  platform::Halt(255);
#else
  CloseConsoleAndHalt(exit_code);
#endif
}

void SetConsoleTitle(const std::string& title_cp1252) {
  g_window_title = title_cp1252.substr(0, 80);
  if (ConsoleCreated) Windows().SetWindowTitle(ConsoleWindow, g_window_title);
}

void BindStandardStreamsToConsole() {
  static const bool given_back_at_exit = std::atexit(&GiveStandardStreamsBack) == 0;
  (void)given_back_at_exit;
  if (g_saved_out == nullptr) g_saved_out = std::cout.rdbuf(&OutBuf());
  if (g_saved_in == nullptr) g_saved_in = std::cin.rdbuf(&InBuf());
  std::cout.setf(std::ios::unitbuf);  // each write reaches the screen (and pumps) at once
}

void InitializeConsole() {
  ConsoleWindow = 0;
  ConsoleCreated = false;
  ConsoleFocused = false;
  ConsoleReading = false;
  BreakKeysEnabled = true;
  g_closing = false;
  g_held_end.reset();
  BrailleMode = 0;
  MessageFilterHook = {};
  CopyDataHook = {};
  MciNotifyHook = {};
  WaveDoneHook = {};
  BrailleLineHook = {};
#if ZF_CLASSIC
  LinBrlMessage = 0;
  InitializeConsoleZoom();
#else
  LinBrlMessage = kLinBrlMessageNumber;
#endif
  for (int i = 0; i < 16; ++i) ColourRemap[i] = static_cast<uint8_t>(i);
  ConsoleCursor = {0, 0};
  kxcrt::ClearKeyQueue();
  BindStandardStreamsToConsole();
  // The program's own file names the window until the program gives it a title.
  const std::string program = platform::ProgramPath();
  if (!program.empty()) g_window_title = platform::ShownFileName(program).substr(0, 80);
  platform::AddEndHandler(&RunExitProcedure);
}

void FinalizeConsole() {
  ConsoleFontFace.clear();
  GiveStandardStreamsBack();
}
