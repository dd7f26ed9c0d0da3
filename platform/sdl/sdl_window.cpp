#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/audio.h"
#include "platform/cp1252.h"
#include "platform/sdl/pixel_stretch.h"
#include "platform/sdl/x11_display.h"
#include "platform/sdl/x11_keyboard.h"

namespace platform {

struct SdlWindowSystem::Font {
  TTF_Font* ttf = nullptr;
  int cell_w = 8, cell_h = 16;
  int y_offset = 0;  // centres the face's line in the cell
  int ascent = 12;
  SDL_Surface* glyphs[256] = {};
  ~Font() {
    for (SDL_Surface* g : glyphs) SDL_FreeSurface(g);
    if (ttf != nullptr) TTF_CloseFont(ttf);
  }
};

namespace {

constexpr WindowHandle kHandle = 1;
// The status a program ends with when its display is lost or its window destroyed under it.
constexpr int kDisplayLostExitCode = 1;

// The window system whose display connection is watched, and the thread that runs the program
// (the only one that may end it).
SdlWindowSystem* g_display_owner = nullptr;
std::thread::id g_program_thread;

// Cells and canvas stay within what a screen can show, whatever size the settings ask for.
constexpr int kLargestCell = 1024;
constexpr int kLargestCanvas = 16384;

// The keypad: with Num Lock the digit keys (their characters come as text), without it the
// cursor keys they are marked with; the operator keys either way.
uint8_t KeypadKeyOf(SDL_Keycode k, bool num_lock) {
  constexpr uint8_t kVkClear = 0x0C, kVkNumpad0 = 0x60, kVkDecimal = 0x6E;
  constexpr uint8_t kCursorKeys[10] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                       kVkClear,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) {
    const int digit = static_cast<int>(k - SDLK_KP_1) + 1;
    return num_lock ? static_cast<uint8_t>(kVkNumpad0 + digit) : kCursorKeys[digit];
  }
  if (k == SDLK_KP_0) return num_lock ? kVkNumpad0 : uint8_t{VK_INSERT};
  if (k == SDLK_KP_PERIOD) return num_lock ? kVkDecimal : uint8_t{VK_DELETE};
  switch (k) {
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    default:
      return 0;
  }
}

uint8_t VirtualKeyOf(SDL_Keycode k, uint8_t mods, uint16_t sdl_mods) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint8_t>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint8_t>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint8_t>(VK_F1 + (k - SDLK_F1));
  if (const uint8_t keypad = KeypadKeyOf(k, (sdl_mods & KMOD_NUM) != 0)) return keypad;
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_CANCEL:
      return VK_CANCEL;
    case SDLK_PAUSE:
      return (mods & kModCtrl) ? VK_CANCEL : VK_PAUSE;
    default:
      break;
  }
  // Every other key that types a character (punctuation, the layout's own letters such as
  // c-cedilla) still comes down and up as a key that is neither a letter nor the space bar, as
  // the Braille entry's sign reset expects; which punctuation key it was matters to nobody.
  constexpr uint8_t kVkOemOther = 0xDF;
  if (k > SDLK_SPACE && (k & SDLK_SCANCODE_MASK) == 0 && k != SDLK_DELETE) return kVkOemOther;
  return 0;
}

// Control characters the original platform's translation makes from key-downs.
uint8_t ControlCharOf(uint8_t vk, SDL_Keycode sym, uint8_t mods) {
  const bool ctrl = mods & kModCtrl, alt = mods & kModAlt;
  // Ctrl+\ types the file separator (28), which the line editor plays as dial tones.
  if (ctrl && !alt && sym == SDLK_BACKSLASH) return 28;
  switch (vk) {
    case VK_RETURN:
      return 13;
    case VK_BACK:
      return 8;
    case VK_TAB:
      return ctrl ? 0 : 9;
    case VK_ESCAPE:
      return 27;
    default:
      break;
  }
  if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return static_cast<uint8_t>(vk - 'A' + 1);
  return 0;
}

SDL_Color ToSdl(RgbColor c) {
  return SDL_Color{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                   static_cast<uint8_t>((c >> 16) & 0xFF), 255};
}

uint32_t MapColor(SDL_Surface* s, RgbColor c) {
  const SDL_Color k = ToSdl(c);
  return SDL_MapRGB(s->format, k.r, k.g, k.b);
}

std::string FindFontFile(const std::string& face, bool bold) {
  std::string file;
  if (!FcInit()) return file;
  for (const std::string& name :
       {face, std::string("DejaVu Sans Mono"), std::string("monospace")}) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    int spacing = 0;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
        spacing >= FC_MONO) {
      file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    if (!file.empty()) break;
  }
  if (file.empty()) file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  return file;
}

// When no display answers, SDL falls back to a driver that draws in memory: its window shows
// nowhere and no key ever comes, a program talking to nobody. Such a driver is fine only when
// asked for by name (tests do).
std::string NoDisplayBehind(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver == nullptr || (asked != nullptr && *asked != '\0')) return {};
  if (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0) return {};
  std::string reason = "no display answers";
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    if (value != nullptr && *value != '\0') reason += std::string(" at ") + variable + "=" + value;
  }
  if (reason.find('=') == std::string::npos) reason += " (DISPLAY is not set)";
  return reason;
}

}  // namespace

SdlWindowSystem::SdlWindowSystem()
    : right_alt_probe_([this] { return RightAltIsAltGr(window_); }) {}

// AltGr counts as Ctrl and Alt together, as on the keyboards the program was made for: its
// key-downs are no system keys, and the characters it types reach the program. The mode switch
// is always AltGr; the right Alt key only where the layout makes it so (elsewhere it is Alt, and
// Right-Alt+Left is Alt+Left, not Ctrl+Left).
uint8_t SdlWindowSystem::ModsOf(uint16_t sdl_mods) const {
  uint8_t m = 0;
  if (sdl_mods & KMOD_SHIFT) m |= kModShift;
  if (sdl_mods & KMOD_CTRL) m |= kModCtrl;
  if (sdl_mods & KMOD_ALT) m |= kModAlt;
  if ((sdl_mods & KMOD_MODE) || ((sdl_mods & KMOD_RALT) && right_alt_is_altgr_)) {
    m |= kModCtrl | kModAlt;
  }
  return m;
}

SdlWindowSystem::~SdlWindowSystem() {
  fonts_.clear();
  for (auto& [handle, surface] : pictures_) SDL_FreeSurface(surface);
  if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (initialized_) {
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool SdlWindowSystem::Initialize() {
  if (initialized_) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface, without a renderer behind it: making one would drop the window
  // at its first paint and make it anew (a text screen gains nothing from it, and whoever holds
  // the first window, a screen reader or a test typing at it, would lose it).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  if (TTF_Init() != 0) {
    error_ = TTF_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  wake_event_ = SDL_RegisterEvents(1);
  initialized_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  no_display_reason_ = NoDisplayBehind(driver);
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    g_display_owner = this;
    g_program_thread = std::this_thread::get_id();
    WatchDisplayConnection(&OnDisplayLost, &OnWindowGone);
    // X's own events as well: the window's DestroyNotify among them, which wakes a wait.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  return true;
}

// The X server or the session ended under the program: it takes the way out of a closed
// window (the window procedure gets WM_CLOSE, with the status of a lost display), asking nothing
// more of the display, and never returns (Xlib would end the process at once, leaving what the
// program started running).
void SdlWindowSystem::OnDisplayLost() {
  SdlWindowSystem* self = g_display_owner;
  const bool first = !self->display_lost_.exchange(true);
  if (std::this_thread::get_id() != g_program_thread) {
    // Another thread found the connection broken: the program's thread is told, and ends it.
    if (first) self->RequestClose(kDisplayLostExitCode);
    for (;;) pause();
  }
  static bool closing = false;
  const WindowProc proc = self->proc_;
  if (!closing && proc != nullptr && self->handle_ != 0) {
    closing = true;
    proc(self->handle_, WM_CLOSE, kDisplayLostExitCode, 0);
  }
  // The program was ending already (or had no window yet): the end goes on from here.
  Halt(kDisplayLostExitCode);
}

void SdlWindowSystem::OnWindowGone() { g_display_owner->window_gone_ = true; }

// Unlike a broken connection, this is seen where the program looks for messages, so the end
// runs as a close's does, from its message loop.
void SdlWindowSystem::EndWhenWindowGone() {
  if (!window_gone_ || display_lost_.exchange(true)) return;
  std::fprintf(stderr,
               "zentaflux: the window was destroyed by another program; the program ends\n");
  Enqueue(Message{handle_, WM_CLOSE, kDisplayLostExitCode, 0, 0});
}

void SdlWindowSystem::RequestClose(int exit_code) {
  const WindowHandle window = handle_;
  if (window != 0) {
    PostMessage(window, WM_CLOSE, static_cast<WParam>(exit_code), 0);
  } else {
    PostQuitMessage(exit_code);
    Wake();
  }
}

uint32_t SdlWindowSystem::ReadPixel(int x, int y) {
  if (canvas_ == nullptr || x < 0 || y < 0 || x >= canvas_->w || y >= canvas_->h) return 0;
  SDL_LockSurface(canvas_);
  const uint32_t p = static_cast<uint32_t*>(canvas_->pixels)[y * (canvas_->pitch / 4) + x];
  SDL_UnlockSurface(canvas_);
  uint8_t r, g, b;
  SDL_GetRGB(p, canvas_->format, &r, &g, &b);
  return (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
}

void SdlWindowSystem::EnsureCanvas(int width, int height) {
  width = std::clamp(width, 1, kLargestCanvas);
  height = std::clamp(height, 1, kLargestCanvas);
  if (canvas_ != nullptr && canvas_->w >= width && canvas_->h >= height) return;
  SDL_Surface* fresh = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  if (fresh == nullptr) return;  // out of memory: the old canvas (or none) stays
  SDL_FillRect(fresh, nullptr, SDL_MapRGB(fresh->format, 0, 0, 0));
  if (canvas_ != nullptr) {
    SDL_BlitSurface(canvas_, nullptr, fresh, nullptr);
    SDL_FreeSurface(canvas_);
  }
  canvas_ = fresh;
}

WindowHandle SdlWindowSystem::CreateMainWindow(const std::string& title, int outer_width,
                                               int outer_height, WindowProc proc) {
  if (window_ != nullptr) return handle_;
  if (display_lost_) return 0;
  proc_ = proc;
  handle_ = kHandle;
  MinMaxInfo limits;
  proc_(handle_, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&limits));
  window_ = SDL_CreateWindow(Cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, outer_width, outer_height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error_ = SDL_GetError();
    handle_ = 0;
    return 0;
  }
  x_window_ = XWindowOf(window_);
  if (g_display_owner == this) WatchWindow(x_window_);
  if (limits.max_track_width > 0) {
    SDL_SetWindowMaximumSize(window_, limits.max_track_width, limits.max_track_height);
    SDL_SetWindowMinimumSize(window_, limits.min_track_width, limits.min_track_height);
  }
  // The window never grows past its maximum size, so that is all the canvas must cover.
  EnsureCanvas(limits.max_width > 0 ? limits.max_width : outer_width,
               limits.max_height > 0 ? limits.max_height : outer_height);
  proc_(handle_, WM_CREATE, 0, 0);
  return handle_;
}

void SdlWindowSystem::ShowMainWindow(WindowHandle, bool maximized) {
  if (window_ == nullptr || display_lost_) return;
  SDL_ShowWindow(window_);
  if (maximized) SDL_MaximizeWindow(window_);
  SDL_RaiseWindow(window_);
  SDL_StartTextInput();
  shown_ = true;
  InvalidateRect(handle_, nullptr);
}

void SdlWindowSystem::DestroyMainWindow(WindowHandle window) {
  if (window_ == nullptr || window != handle_) return;
  if (proc_ != nullptr) proc_(handle_, WM_DESTROY, 0, 0);
  if (!display_lost_) {
    if (g_display_owner == this) WatchWindow(0);  // its errors from now on are no news
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  x_window_ = 0;
  window_ = nullptr;
  proc_ = nullptr;
  handle_ = 0;
  shown_ = false;
}

void SdlWindowSystem::SetWindowProc(WindowHandle, WindowProc proc) { proc_ = proc; }

void SdlWindowSystem::SetWindowTitle(WindowHandle, const std::string& title) {
  if (window_ != nullptr && !display_lost_) {
    SDL_SetWindowTitle(window_, Cp1252ToUtf8(title).c_str());
  }
}

Rect SdlWindowSystem::GetWindowRect(WindowHandle) {
  Rect r;
  if (window_ == nullptr) return r;
  int x, y, w, h;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  return Rect{x, y, x + w, y + h};
}

bool SdlWindowSystem::IsActiveWindow(WindowHandle window) { return HasFocus(window); }

bool SdlWindowSystem::HasFocus(WindowHandle) {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
}

int SdlWindowSystem::GetSystemMetric(Metric metric) {
  SDL_DisplayMode mode;
  const bool have_mode = SDL_GetDesktopDisplayMode(0, &mode) == 0;
  switch (metric) {
    case Metric::kCxScreen:
      return have_mode ? mode.w : 1024;
    case Metric::kCyScreen:
      return have_mode ? mode.h : 768;
    case Metric::kCxFrame:
    case Metric::kCyFrame:
    case Metric::kCyCaption:
      return 0;  // the window manager's decorations lie outside the size SDL sets
  }
  return 0;
}

Rect SdlWindowSystem::GetWorkArea() {
  SDL_Rect r;
  if (display_lost_ || SDL_GetDisplayUsableBounds(0, &r) != 0) return Rect{0, 0, 1024, 734};
  return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlWindowSystem::Enqueue(const Message& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(m);
}

// A move waiting behind another takes its place, as a desktop window system gives only the latest
// position: a fast pointer must not leave a trail of moves for the zoom to draw one by one.
void SdlWindowSystem::EnqueueMouseMove(const Message& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!queue_.empty() && queue_.back().message == WM_MOUSEMOVE) {
    queue_.back() = m;
  } else {
    queue_.push_back(m);
  }
}

void SdlWindowSystem::PostMessage(WindowHandle window, uint32_t message, WParam wparam,
                                  LParam lparam) {
  // Posted messages carry no key state: they may come from the audio thread.
  Enqueue(Message{window, message, wparam, lparam, 0});
  Wake();
}

void SdlWindowSystem::Wake() {
  if (initialized_) {
    SDL_Event e;
    SDL_zero(e);
    e.type = wake_event_;
    SDL_PushEvent(&e);  // ends a WaitMessage sleeping in SDL_WaitEvent; safe from any thread
  }
}

void SdlWindowSystem::PostQuitMessage(int code) {
  Enqueue(Message{0, WM_QUIT, static_cast<WParam>(code), 0, 0});
}

void SdlWindowSystem::TranslateEvent(const SDL_Event& e) {
  const WindowHandle h = handle_;
  if (h == 0) return;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.type == SDL_KEYDOWN && !e.key.repeat &&
          (e.key.keysym.sym == SDLK_RALT || e.key.keysym.scancode == SDL_SCANCODE_RALT) &&
          right_alt_probe_) {
        // Asked as the key goes down: the user may have switched layouts since the last time.
        right_alt_is_altgr_ = right_alt_probe_().value_or(true);
      }
      uint8_t mods = ModsOf(e.key.keysym.mod);
      const uint8_t vk = VirtualKeyOf(e.key.keysym.sym, mods, e.key.keysym.mod);
      // Linux desktops keep Ctrl+Alt with a function key for switching consoles: Ctrl+Shift
      // with it stands for Ctrl+Alt (the screen review's Ctrl+Alt+F9, the Braille modes).
      if (vk >= VK_F1 && vk <= VK_F12 &&
          (mods & (kModCtrl | kModShift | kModAlt)) == (kModCtrl | kModShift)) {
        mods = kModCtrl | kModAlt;
      }
      if (e.type == SDL_KEYDOWN) text_mods_ = mods;
      if (vk == 0) return;
      const bool alt_only = (mods & kModAlt) && !(mods & kModCtrl);
      const LParam repeat = e.key.repeat ? (1 << 30) : 0;
      if (e.type == SDL_KEYDOWN) {
        const bool system = alt_only || vk == VK_MENU || (vk == VK_F10 && !(mods & kModCtrl));
        Enqueue(Message{h, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | repeat, mods});
        const uint8_t ch = ControlCharOf(vk, e.key.keysym.sym, mods);
        if (ch != 0 && !alt_only) Enqueue(Message{h, WM_CHAR, ch, 1, mods});
      } else {
        Enqueue(Message{h, alt_only ? WM_SYSKEYUP : WM_KEYUP, vk, static_cast<LParam>(0xC0000001u),
                        mods});
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // The text comes right after the key-down that typed it, whose modifiers it carries
      // (the state now may already hold a later key).
      const uint8_t mods = text_mods_;
      const bool ctrl_only = (mods & kModCtrl) && !(mods & kModAlt);
      const bool alt_only = (mods & kModAlt) && !(mods & kModCtrl);
      if (ctrl_only || alt_only) return;
      for (char c : Utf8ToCp1252(e.text.text)) {
        Enqueue(Message{h, WM_CHAR, static_cast<uint8_t>(c), 1, mods});
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t msg = 0;
      if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      if (msg == 0) return;
      const LParam pos = (e.button.x & 0xFFFF) | ((e.button.y & 0xFFFF) << 16);
      Enqueue(Message{h, msg, 0, pos, ModsOf(static_cast<uint16_t>(SDL_GetModState()))});
      break;
    }
    case SDL_MOUSEMOTION: {
      const LParam pos = (e.motion.x & 0xFFFF) | ((e.motion.y & 0xFFFF) << 16);
      EnqueueMouseMove(Message{h, WM_MOUSEMOVE, 0, pos, 0});
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return;
      const auto distance = static_cast<uint16_t>(static_cast<int16_t>(y * 120));
      Enqueue(Message{h, WM_MOUSEWHEEL, static_cast<WParam>(distance) << 16, 0, 0});
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          EnqueueFocus(h);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Enqueue(Message{h, WM_KILLFOCUS, 0, 0, 0});
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Enqueue(Message{h, WM_CLOSE, 0, 0, 0});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      Enqueue(Message{h, WM_CLOSE, 0, 0, 0});
      break;
    case SDL_SYSWMEVENT:
      if (TellsWindowDestroyed(e, x_window_)) window_gone_ = true;
      break;
    default:
      break;
  }
}

namespace {

constexpr uint32_t kButtonMasks = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK;

bool IsButtonDown(const Message& m) {
  return m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
}

// A press of the left, middle or right button waiting in SDL's queue.
bool ButtonDownWaitsInSdl() {
  SDL_Event waiting[32];
  const int n =
      SDL_PeepEvents(waiting, 32, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN);
  for (int i = 0; i < n; ++i) {
    const uint8_t b = waiting[i].button.button;
    if (b == SDL_BUTTON_LEFT || b == SDL_BUTTON_MIDDLE || b == SDL_BUTTON_RIGHT) return true;
  }
  return false;
}

}  // namespace

// The focus message carries whether the focus came with a click, known now rather than when
// the message is handled: a button is down right now, a press waits behind the focus in SDL's
// queue, or a press since the window last lost the focus waits unhandled in ours (the program
// was busy, and the click may be over by the time it looks). Such a press is put behind the
// focus, in the order the window system gives an activating click.
void SdlWindowSystem::EnqueueFocus(WindowHandle h) {
  bool with_click =
      (SDL_GetGlobalMouseState(nullptr, nullptr) & kButtonMasks) != 0 || ButtonDownWaitsInSdl();
  std::lock_guard<std::mutex> lock(mutex_);
  auto insert_at = queue_.end();
  for (auto it = queue_.end(); it != queue_.begin();) {
    --it;
    if (it->message == WM_KILLFOCUS) break;
    if (IsButtonDown(*it)) insert_at = it;
  }
  if (insert_at != queue_.end()) with_click = true;
  queue_.insert(insert_at,
                Message{h, WM_SETFOCUS, 0, with_click ? kFocusWithMouseButtonDown : 0, 0});
}

void SdlWindowSystem::PollEvents() {
  EndWhenWindowGone();
  if (!initialized_ || display_lost_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateEvent(e);
  EndWhenWindowGone();
}

void SdlWindowSystem::Present() {
  if (!dirty_ || window_ == nullptr || !shown_ || canvas_ == nullptr || display_lost_) return;
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen == nullptr) return;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  SDL_BlitSurface(canvas_, nullptr, screen, nullptr);
  if (caret_visible_) {
    SDL_Rect r{caret_x_, caret_y_, caret_w_, caret_h_};
    SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, 192, 192, 192));
  }
  SDL_UpdateWindowSurface(window_);
  dirty_ = false;
}

bool SdlWindowSystem::PeekMessage(Message* out, WindowHandle window) {
  PollEvents();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (window == 0 || it->window == window) {
        *out = *it;
        queue_.erase(it);
        return true;
      }
    }
  }
  if (invalid_ && shown_ && handle_ != 0 && (window == 0 || window == handle_)) {
    *out = Message{handle_, WM_PAINT, 0, 0, 0};
    return true;
  }
  Present();
  return false;
}

void SdlWindowSystem::WaitMessage() {
  PollEvents();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!queue_.empty()) return;
  }
  if (invalid_ && shown_) return;
  if (display_lost_) {
    SDL_Delay(5);  // only the program's own messages come now (the sound's among them)
    return;
  }
  Present();
  SDL_Event e;
  if (SDL_WaitEvent(&e)) TranslateEvent(e);
  EndWhenWindowGone();
}

LResult SdlWindowSystem::DispatchMessage(const Message& message) {
  if (message.window == 0 || message.window != handle_) return 0;
  return CallWithModifiers(proc_, message);
}

FontHandle SdlWindowSystem::CreateFont(const FontSpec& spec) {
  const std::string file = FindFontFile(spec.face.empty() ? "monospace" : spec.face, spec.bold);
  auto font = std::make_unique<Font>();
  const int want_h = spec.height > 0 ? std::min(spec.height, kLargestCell) : 16;
  const int want_w = std::min(spec.width, kLargestCell);  // 0 or less: the face's own advance
  // The largest size whose line and advance fit the requested cell.
  int lo = 2, hi = std::max(4, want_h * 2), best = 0;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TTF_Font* f = TTF_OpenFont(file.c_str(), mid);
    if (f == nullptr) break;
    int advance = 0;
    TTF_GlyphMetrics(f, 'M', nullptr, nullptr, nullptr, nullptr, &advance);
    const bool fits = TTF_FontHeight(f) <= want_h && (want_w <= 0 || advance <= want_w);
    TTF_CloseFont(f);
    if (fits) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (best == 0) best = 2;
  font->ttf = TTF_OpenFont(file.c_str(), best);
  if (font->ttf == nullptr) return 0;
  int advance = 0;
  TTF_GlyphMetrics(font->ttf, 'M', nullptr, nullptr, nullptr, nullptr, &advance);
  font->cell_h = want_h;
  font->cell_w = want_w > 0 ? want_w : std::max(advance, 1);
  font->y_offset = std::max(0, (want_h - TTF_FontHeight(font->ttf)) / 2);
  font->ascent = font->y_offset + TTF_FontAscent(font->ttf);
  const FontHandle h = next_font_++;
  fonts_[h] = std::move(font);
  return h;
}

void SdlWindowSystem::DeleteFont(FontHandle font) { fonts_.erase(font); }

SdlWindowSystem::Font* SdlWindowSystem::FindFont(FontHandle font) {
  auto it = fonts_.find(font);
  if (it != fonts_.end()) return it->second.get();
  // The stock fixed font: made on first use.
  if (fonts_.find(0) == fonts_.end()) {
    FontSpec spec;
    spec.face = "DejaVu Sans Mono";
    spec.height = 16;
    spec.width = 8;
    const FontHandle h = CreateFont(spec);
    auto made = fonts_.find(h);
    if (made == fonts_.end()) return nullptr;
    fonts_[0] = std::move(made->second);
    fonts_.erase(made);
  }
  return fonts_[0].get();
}

TextMetrics SdlWindowSystem::GetTextMetrics(FontHandle font) {
  TextMetrics m;
  Font* f = FindFont(font);
  if (f == nullptr) {
    m.height = 16;
    m.ave_char_width = 8;
    m.ascent = 12;
    return m;
  }
  m.height = f->cell_h;
  m.ave_char_width = f->cell_w;
  m.ascent = f->ascent;
  return m;
}

void SdlWindowSystem::DrawText(WindowHandle, FontHandle font, int x, int y, const uint8_t* text,
                               size_t count, RgbColor foreground, RgbColor background) {
  Font* f = FindFont(font);
  if (f == nullptr || canvas_ == nullptr) return;
  SDL_Rect run{x, y, static_cast<int>(count) * f->cell_w, f->cell_h};
  SDL_FillRect(canvas_, &run, MapColor(canvas_, background));
  const SDL_Color fg = ToSdl(foreground);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = text[i];
    if (b <= 32) continue;
    SDL_Surface*& glyph = f->glyphs[b];
    if (glyph == nullptr) {
      glyph = TTF_RenderGlyph32_Blended(f->ttf, static_cast<Uint32>(Cp1252ToCodePoint(b)),
                                        SDL_Color{255, 255, 255, 255});
      if (glyph == nullptr) continue;
    }
    SDL_SetSurfaceColorMod(glyph, fg.r, fg.g, fg.b);
    SDL_Rect dest{x + static_cast<int>(i) * f->cell_w + (f->cell_w - glyph->w) / 2, y + f->y_offset,
                  glyph->w, glyph->h};
    SDL_Rect clip{x + static_cast<int>(i) * f->cell_w, y, f->cell_w, f->cell_h};
    SDL_SetClipRect(canvas_, &clip);
    SDL_BlitSurface(glyph, nullptr, canvas_, &dest);
    SDL_SetClipRect(canvas_, nullptr);
  }
  dirty_ = true;
}

void SdlWindowSystem::FillRect(WindowHandle, const Rect& rect, RgbColor color) {
  if (canvas_ == nullptr) return;
  SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  SDL_FillRect(canvas_, &r, MapColor(canvas_, color));
  dirty_ = true;
}

void SdlWindowSystem::CopyRect(WindowHandle, const Rect& source, int dest_x, int dest_y) {
  if (canvas_ == nullptr) return;
  const int w = source.right - source.left, h = source.bottom - source.top;
  if (w <= 0 || h <= 0) return;
  SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, canvas_->format->format);
  if (tmp == nullptr) return;
  SDL_Rect src{source.left, source.top, w, h};
  SDL_BlitSurface(canvas_, &src, tmp, nullptr);
  SDL_Rect dst{dest_x, dest_y, w, h};
  SDL_BlitSurface(tmp, nullptr, canvas_, &dst);
  SDL_FreeSurface(tmp);
  dirty_ = true;
}

void SdlWindowSystem::StretchCopy(WindowHandle, const Rect& source, const Rect& dest) {
  if (canvas_ == nullptr) return;
  const int w = source.right - source.left, h = source.bottom - source.top;
  if (w <= 0 || h <= 0) return;
  SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, canvas_->format->format);
  if (tmp == nullptr) return;
  SDL_Rect src{source.left, source.top, w, h};
  SDL_BlitSurface(canvas_, &src, tmp, nullptr);
  SDL_Rect dst{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
  SDL_BlitScaled(tmp, nullptr, canvas_, &dst);
  SDL_FreeSurface(tmp);
  dirty_ = true;
}

void SdlWindowSystem::UpdateWindow(WindowHandle) {
  if (!invalid_ || proc_ == nullptr || !shown_) return;
  proc_(handle_, WM_PAINT, 0, 0);
  invalid_ = false;
}

Rect SdlWindowSystem::BeginPaint(WindowHandle) { return TakeInvalidRect(); }

void SdlWindowSystem::EndPaint(WindowHandle) { dirty_ = true; }

void SdlWindowSystem::CreateCaret(WindowHandle, int width, int height) {
  caret_exists_ = true;
  caret_visible_ = false;
  caret_w_ = width;
  caret_h_ = height;
}

void SdlWindowSystem::SetCaretPos(int x, int y) {
  caret_x_ = x;
  caret_y_ = y;
  dirty_ = true;
}

void SdlWindowSystem::ShowCaret() {
  caret_visible_ = caret_exists_;
  dirty_ = true;
}

void SdlWindowSystem::DestroyCaret() {
  caret_exists_ = caret_visible_ = false;
  dirty_ = true;
}

bool SdlWindowSystem::SetClipboardText(const std::string& text) {
  if (display_lost_) return false;
  return SDL_SetClipboardText(Cp1252ToUtf8(text).c_str()) == 0;
}

std::string SdlWindowSystem::GetClipboardText() {
  if (display_lost_ || !SDL_HasClipboardText()) return std::string();
  char* text = SDL_GetClipboardText();
  std::string result = text != nullptr ? Utf8ToCp1252(text) : std::string();
  SDL_free(text);
  return result;
}

void SdlWindowSystem::MessageBeep() {
  if (HasAudioSystem()) Audio().Beep();
}

// Pictures of the client area: the part of the canvas the window shows, copied aside and drawn
// back onto the canvas, so that what is drawn meanwhile lands over them as over any drawing.

namespace {

PixelView ViewOf(SDL_Surface* surface) {
  return PixelView{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

}  // namespace

Picture SdlWindowSystem::CaptureClientArea(WindowHandle window) {
  Picture picture;
  if (window_ == nullptr || window != handle_ || canvas_ == nullptr) return picture;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);  // the client area: SDL's size leaves the frame out
  w = std::min(w, canvas_->w);
  h = std::min(h, canvas_->h);
  if (w <= 0 || h <= 0) return picture;
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, canvas_->format->format);
  if (copy == nullptr) return picture;
  if (SDL_LockSurface(canvas_) == 0) {
    for (int y = 0; y < h; ++y) {
      std::memcpy(
          static_cast<uint8_t*>(copy->pixels) + static_cast<ptrdiff_t>(y) * copy->pitch,
          static_cast<const uint8_t*>(canvas_->pixels) + static_cast<ptrdiff_t>(y) * canvas_->pitch,
          static_cast<size_t>(w) * 4);
    }
    SDL_UnlockSurface(canvas_);
  }
  picture.handle = next_picture_++;
  picture.width = w;
  picture.height = h;
  pictures_[picture.handle] = copy;
  return picture;
}

void SdlWindowSystem::DrawPicture(WindowHandle window, PictureHandle picture, const Rect& source,
                                  const Rect& dest) {
  auto it = pictures_.find(picture);
  if (it == pictures_.end() || window != handle_ || canvas_ == nullptr) return;
  SDL_Surface* from = it->second;
  if (SDL_LockSurface(from) != 0) return;
  if (SDL_LockSurface(canvas_) == 0) {
    StretchPixels(ViewOf(from), source, ViewOf(canvas_), dest);
    SDL_UnlockSurface(canvas_);
    dirty_ = true;
  }
  SDL_UnlockSurface(from);
}

void SdlWindowSystem::ReleasePicture(PictureHandle picture) {
  auto it = pictures_.find(picture);
  if (it == pictures_.end()) return;
  SDL_FreeSurface(it->second);
  pictures_.erase(it);
}

}  // namespace platform
