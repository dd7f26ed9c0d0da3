// The console unit: an 80 x 25 text screen in a window of its own, its key queue, the binding
// of standard input and output to it, and its small services. Everything runs on the one
// user-interface thread.
#ifndef ZENTAFLUX_CONSOLE_KXCRT_H_
#define ZENTAFLUX_CONSOLE_KXCRT_H_

#include <cstdint>
#include <string>

#include "platform/window.h"

// ---- Screen model --------------------------------------------------------------------------

struct ConsoleSize {
  int32_t columns;
  int32_t rows;
};
struct TextWindowRect {
  int32_t left, top, right, bottom;  // 0-based, inclusive
};
struct CursorPosition {
  int32_t column, row;  // 0-based, relative to the text window; column may be one past the edge
};

inline constexpr ConsoleSize ConsoleScreenSize = {80, 25};
extern TextWindowRect ConsoleTextWindow;
extern CursorPosition ConsoleCursor;
extern uint8_t TextAttribute;  // low nibble foreground, high nibble background
using ColourIndex = uint8_t;

extern uint8_t ColourRemap[16];
extern bool ColoursChangeable;
extern bool BlitScrolling;
extern int32_t CharWidth;
extern int32_t CharHeight;
extern int32_t CaretBaseline;
extern int32_t TextXOffset;

void WriteConsoleText(const uint8_t* buffer, uint16_t count);
void WriteConsoleText(const std::string& text);
void WriteConsoleChar(uint8_t byte);
void MoveCursorTo(int32_t column, int32_t row);
int32_t GetCursorColumn();
int32_t GetCursorRow();
void ClearConsole();
void ClearToLineEnd();
void SetForegroundColor(ColourIndex index);
void SetBackgroundColor(ColourIndex index);
// Positions 1-based; outside the screen, or before the window exists, a blank / TextAttribute.
uint8_t GetScreenChar(int32_t column, int32_t row);
uint8_t GetScreenAttr(int32_t column, int32_t row);
platform::RgbColor PaletteColor(ColourIndex index);
void PaintRowSpan(int32_t first, int32_t end, int32_t row);
void ShowConsoleCaret();
void HideConsoleCaret();
void ConsoleNewLine();

// ---- Window, message loop and life cycle ---------------------------------------------------

extern platform::WindowHandle ConsoleWindow;
extern bool ConsoleCreated;
extern bool ConsoleFocused;
extern bool ConsoleReading;
extern bool BreakKeysEnabled;
extern uint32_t LinBrlMessage;  // the registered "kxLinBrl" message number (0 in the classic build)

// Handler slots of the window procedure: each a flag and a procedure.
using MessageFilterProc = void (*)(platform::WindowHandle, uint32_t, platform::WParam,
                                   platform::LParam, platform::LResult& result);
using HookProc = void (*)(platform::WindowHandle, platform::WParam, platform::LParam);
using BrailleLineProc = void (*)(platform::WindowHandle, platform::WParam, platform::LParam,
                                 uint8_t& character, uint8_t& code);
struct MessageFilterSlot {
  bool installed = false;
  MessageFilterProc proc = nullptr;
};
struct HookSlot {
  bool installed = false;
  HookProc proc = nullptr;
};
struct BrailleLineSlot {
  bool installed = false;
  BrailleLineProc proc = nullptr;
};
extern MessageFilterSlot MessageFilterHook;
extern HookSlot CopyDataHook;
extern HookSlot MciNotifyHook;
extern HookSlot WaveDoneHook;
extern BrailleLineSlot BrailleLineHook;

void OpenConsoleWindow();
platform::LResult ConsoleWindowProc(platform::WindowHandle window, uint32_t message,
                                    platform::WParam wparam, platform::LParam lparam);
void PumpWindowMessages();
void PumpAllMessages();
void PauseMilliseconds(uint16_t milliseconds);
[[noreturn]] void CloseConsoleAndHalt(int exit_code = 0);
// Why the console window, made now if it is not yet, reaches nobody (in English): it could not
// be made, or no display shows it. Empty while the user can see it and type at it.
std::string ConsoleDisplayFault();
// Ctrl+Break, or the quit message (its code the status: a signal's before the window is there).
[[noreturn]] void TerminateConsoleProgram(int exit_code = 0);

// While a sound is played and waited for, the program's end is held: a close or quit that comes
// meanwhile is kept back instead of running the whole end inside the sound's wait, where the
// end's own words would queue behind a sound half played, under a caller that never resumes.
// EndHeld tells the sound to stop at once; the end then runs at the next look for messages made
// outside every hold (or while a key is waited for, which no sound is).
class EndHold {
 public:
  EndHold();
  ~EndHold();
  EndHold(const EndHold&) = delete;
  EndHold& operator=(const EndHold&) = delete;
};
// A close or quit is kept back: what plays stops, so that the end can run.
bool EndHeld();
void SetConsoleTitle(const std::string& title_cp1252);

// Standard input and output bound to the console: std::cout writes reach WriteConsoleText
// through a 128-byte buffer (every flush also pumps messages); std::cin lines come from
// ReadConsoleLine. Done by InitializeConsole.
void BindStandardStreamsToConsole();

// Unit start and end (the program calls these in dependency order).
void InitializeConsole();
void FinalizeConsole();

// ---- Key queue -----------------------------------------------------------------------------

constexpr int kConsoleKeyBufferSize = 64;
constexpr uint32_t kKeyWakeUpMessage = platform::WM_NOTIFY;  // 0x4E, has no handler

void PushKey(uint8_t byte);
int32_t KeyQueueCount();
void HandleWmChar(uint8_t character);
bool HandleWmKeyDown(uint8_t virtual_key);
bool IsKeyWaiting();
uint8_t WaitForKey();
// Whether VK_SHIFT, VK_CONTROL or VK_MENU (Alt) was held when the byte WaitForKey returned
// last was queued; both bytes of an extended key carry the same state. Readers ask this
// rather than the state of the moment, which belongs to whatever key came last.
bool LastKeyHeld(uint8_t virtual_key);
uint16_t ReadConsoleLine(uint8_t* buffer, uint16_t buffer_size);

// ---- Braille six-key entry -----------------------------------------------------------------

extern uint8_t BrailleMode;
extern const uint8_t BrailleTable[64];  // chord character by dot bits (dot 1 = bit 0)
void SetBrailleMode(uint8_t mode);
void BrailleChordKeyDown(uint8_t virtual_key);
bool HandleWmKeyUp(uint8_t virtual_key);
bool BrailleChordKeyUp(uint8_t virtual_key);
void ApplyBrailleSigns(uint8_t& character);
// A chord key whose plain key-up never comes must not hold every later chord: the window
// procedure calls these on WM_KILLFOCUS and on WM_SYSKEYUP (before the default procedure).
void BrailleFocusLost();
void BrailleSystemKeyUp(uint8_t virtual_key);

// ---- Settings kept by the console (read when the window opens) -----------------------------

extern std::string ConsoleFontFace;
extern int32_t ConsoleFontWidth;
extern int32_t ConsoleFontHeight;
extern int32_t ConsoleFontWeight;
extern bool MaximizeWindow;
extern platform::FontHandle ConsoleFont;

// The folder of the family settings file. A user's file that is there but cannot be read gives
// way to the system folder's, when that one holds the file.
std::string FindFamilySettingsFolder();
// What the user must be told about the settings file: why the user's own could not be read
// when the system folder's serves in its place; empty when nothing went wrong.
std::string SettingsFileProblem();
// The family settings file as the units that read single keys of it name it: Quilar.ini in
// FindFamilySettingsFolder() (the earlier build: the bare "QUILAR.INI", that is the system
// folder's).
std::string FamilySettingsFile();
// One key of the family settings, layered as a user expects: the user's own file gives the
// keys it holds (an empty value too), and every key it lacks comes from the system folder's
// file; `default_value` when neither holds it. The earlier build reads its one file only.
std::string ReadFamilyProfileString(const std::string& section, const std::string& key,
                                    const std::string& default_value, uint32_t buffer_size);
void LoadVideoSettings();
// The console font's face, size and weight, the size times `factor` (the magnifier enlarges).
platform::FontSpec ConsoleFontSpec(int32_t factor);

// ---- Services ------------------------------------------------------------------------------

void StartTone(uint16_t frequency);
void StopTone();
void CopyTextToClipboard(const std::string& text);
void PasteTextFromClipboard(char* buffer, int32_t size);
void GetDateParts(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week);
void GetTimeParts(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void DrawPictureOverlay(int32_t x, int32_t y);

#endif  // ZENTAFLUX_CONSOLE_KXCRT_H_
