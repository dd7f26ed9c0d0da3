// The text screen: two byte buffers (characters, attributes), the cursor with its deferred
// wrap, control characters, scrolling, and painting in runs of one attribute.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/kxcrt.h"
#include "console/kxcrt_internal.h"

using platform::Rect;
using platform::Windows;

TextWindowRect ConsoleTextWindow = {0, 0, 79, 24};
CursorPosition ConsoleCursor = {0, 0};
int32_t CharWidth = 8;
int32_t CharHeight = 16;
int32_t CaretBaseline = 12;
int32_t TextXOffset = 0;

namespace kxcrt {

std::vector<uint8_t> ScreenChars;
std::vector<uint8_t> ScreenAttrs;
bool Painting = false;

namespace {

// The changed span of the cursor's row, [first, end).
int32_t g_span_first = 0;
// Columns count from the text window's left edge; end <= first means nothing is waiting to be
// painted.
int32_t g_span_end = 0;

constexpr platform::RgbColor kPalette[16] = {
    platform::Rgb(0, 0, 0),       platform::Rgb(0, 0, 255),     platform::Rgb(0, 255, 0),
    platform::Rgb(0, 255, 255),   platform::Rgb(255, 0, 0),     platform::Rgb(142, 0, 142),
    platform::Rgb(68, 34, 34),    platform::Rgb(192, 192, 192),
#if ZF_CLASSIC
    platform::Rgb(128, 128, 128),
#else
    platform::Rgb(40, 40, 40),
#endif
    platform::Rgb(128, 128, 255), platform::Rgb(128, 255, 128), platform::Rgb(128, 255, 255),
    platform::Rgb(255, 128, 128), platform::Rgb(255, 128, 255), platform::Rgb(255, 255, 0),
    platform::Rgb(255, 255, 255)};

int32_t WindowWidth() { return ConsoleTextWindow.right - ConsoleTextWindow.left + 1; }
int32_t WindowHeight() { return ConsoleTextWindow.bottom - ConsoleTextWindow.top + 1; }

// x and y are screen cells, not text window ones, so callers add the window's left and top first.
// Cell (5, 2) is 2 * 80 + 5 = 165.
size_t CellIndex(int32_t x, int32_t y) {
  return static_cast<size_t>(y) * ConsoleScreenSize.columns + x;
}

// An empty span is replaced rather than stretched, so its old position does not drag in unchanged
// cells. [3, 5) widened by column 9 becomes [3, 10).
void WidenSpan(int32_t column) {
  if (g_span_end <= g_span_first) {
    g_span_first = column;
    g_span_end = column + 1;
    return;
  }
  g_span_first = std::min(g_span_first, column);
  g_span_end = std::max(g_span_end, column + 1);
}

void PaintSpan() {
  PaintRowSpan(g_span_first, g_span_end, ConsoleCursor.row);
  g_span_first = g_span_end = ConsoleCursor.column;
}

}  // namespace

void AllocateScreen() {
  const size_t cells = static_cast<size_t>(ConsoleScreenSize.columns) * ConsoleScreenSize.rows;
  ScreenChars.assign(cells, ' ');
  ScreenAttrs.assign(cells, TextAttribute);
  ConsoleTextWindow = {0, 0, ConsoleScreenSize.columns - 1, ConsoleScreenSize.rows - 1};
}

// Empty buffers are what PaintRowSpan, GetScreenChar and GetScreenAttr test for, so after this
// they paint nothing or return their defaults.
void FreeScreen() {
  ScreenChars.clear();
  ScreenChars.shrink_to_fit();
  ScreenAttrs.clear();
  ScreenAttrs.shrink_to_fit();
}

}  // namespace kxcrt

using namespace kxcrt;

// Only the low four bits of the index count. They go through ColourRemap first, and a remapped
// value above 15 gives black instead of reading past the palette.
platform::RgbColor PaletteColor(ColourIndex index) {
  const uint8_t shown = ColourRemap[index & 0x0F];
  return shown > 15 ? platform::Rgb(0, 0, 0) : kPalette[shown];
}

void PaintRowSpan(int32_t first, int32_t end, int32_t row) {
  if (end <= first || !ConsoleCreated || ScreenChars.empty()) return;
  first = std::max(first, 0);
  end = std::min(end, ConsoleScreenSize.columns);
  const int32_t y_row = ConsoleTextWindow.top + row;
  if (y_row < 0 || y_row >= ConsoleScreenSize.rows) return;
  auto& ws = Windows();
  int32_t x = first;
  while (x < end) {
    const size_t start = CellIndex(ConsoleTextWindow.left + x, y_row);
    const uint8_t attr = ScreenAttrs[start];
    // One draw covers neighbouring cells of equal attribute: ten cells of 0x07 followed by five of
    // 0x1E take two calls.
    int32_t run = 1;
    while (x + run < end && ScreenAttrs[start + run] == attr) ++run;
    ws.DrawText(ConsoleWindow, ConsoleFont, (ConsoleTextWindow.left + x) * CharWidth + TextXOffset,
                y_row * CharHeight, &ScreenChars[start], static_cast<size_t>(run),
                PaletteColor(attr & 15), PaletteColor(attr >> 4));
    x += run;
  }
}

// Leaves the column alone; WriteConsoleText sets it. The old row is painted before the cursor
// leaves it, because the span belongs to the cursor's row. Scrolling happens only when the cursor
// would drop below the text window.
void ConsoleNewLine() {
  PaintSpan();
  g_span_first = g_span_end = 0;
  ++ConsoleCursor.row;
  if (ConsoleCursor.row < WindowHeight()) return;
  ConsoleCursor.row = WindowHeight() - 1;
  const int32_t cols = ConsoleScreenSize.columns;
  const auto& w = ConsoleTextWindow;
  // Goes top to bottom, so each row is copied up before the next step overwrites it.
  for (int32_t y = w.top; y < w.bottom; ++y) {
    std::memmove(&ScreenChars[CellIndex(w.left, y)], &ScreenChars[CellIndex(w.left, y + 1)],
                 WindowWidth());
    std::memmove(&ScreenAttrs[CellIndex(w.left, y)], &ScreenAttrs[CellIndex(w.left, y + 1)],
                 WindowWidth());
  }
  std::memset(&ScreenChars[CellIndex(w.left, w.bottom)], ' ', WindowWidth());
  std::memset(&ScreenAttrs[CellIndex(w.left, w.bottom)], TextAttribute, WindowWidth());
  (void)cols;
  auto& ws = Windows();
  const Rect outer = ws.GetWindowRect(ConsoleWindow);
  const int screen_h = ws.GetSystemMetric(platform::Metric::kCyScreen);
  // Moves the pixels up one row and fills the freed one: with the full window and 16-pixel rows, y
  // 16 to 400 goes to 0, then 384 to 400 is filled. When the conditions fail, the whole window is
  // redrawn from the buffers, which are already scrolled.
  if (BlitScrolling && ws.IsActiveWindow(ConsoleWindow) && screen_h - 32 > outer.bottom) {
    const Rect area{w.left * CharWidth, (w.top + 1) * CharHeight, (w.right + 1) * CharWidth,
                    (w.bottom + 1) * CharHeight};
    ws.CopyRect(ConsoleWindow, area, area.left, area.top - CharHeight);
    ws.FillRect(ConsoleWindow,
                Rect{area.left, w.bottom * CharHeight, area.right, (w.bottom + 1) * CharHeight},
                PaletteColor(TextAttribute >> 4));
  } else {
    ws.InvalidateRect(ConsoleWindow, nullptr);
  }
  ws.UpdateWindow(ConsoleWindow);
}

// Bytes change the buffers and the span first; the pixels follow when the row is left or the call
// ends. Control bytes other than 7, 8, 10 and 13 are ignored.
void WriteConsoleText(const uint8_t* buffer, uint16_t count) {
  OpenConsoleWindow();
  if (!ConsoleCreated) return;
  g_span_first = g_span_end = ConsoleCursor.column;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t b = buffer[i];
    switch (b) {
      case 7:
        Windows().MessageBeep();
        break;
      case 8:
        // Stops at the row's start and never climbs to the row above. With a wrap pending in a
        // full window, column 80 becomes 79 and the last cell is blanked.
        if (ConsoleCursor.column > 0) {
          --ConsoleCursor.column;
          const size_t at = CellIndex(ConsoleTextWindow.left + ConsoleCursor.column,
                                      ConsoleTextWindow.top + ConsoleCursor.row);
          ScreenChars[at] = ' ';
          ScreenAttrs[at] = TextAttribute;
          WidenSpan(ConsoleCursor.column);
        }
        break;
      case 10:
        ConsoleNewLine();
        ConsoleCursor.column = 0;
        g_span_first = g_span_end = 0;
        break;
      case 13:
        // The span is kept, since cells written before the return still wait for painting: from
        // column 10, "ab", return, "c" ends with span [0, 12).
        ConsoleCursor.column = 0;
        break;
      default:
        if (b < 32) break;
        // The wrap waits for the next printable byte, so 80 characters and a line feed advance one
        // row, not two. Painting goes by the span, so setting the column to 0 first loses nothing.
        if (ConsoleCursor.column == WindowWidth()) {
          ConsoleCursor.column = 0;
          ConsoleNewLine();
          g_span_first = g_span_end = 0;
        }
        const size_t at = CellIndex(ConsoleTextWindow.left + ConsoleCursor.column,
                                    ConsoleTextWindow.top + ConsoleCursor.row);
        ScreenChars[at] = b;
        ScreenAttrs[at] = TextAttribute;
        WidenSpan(ConsoleCursor.column);
        ++ConsoleCursor.column;
        break;
    }
  }
  PaintRowSpan(g_span_first, g_span_end, ConsoleCursor.row);
}

void WriteConsoleText(const std::string& text) {
  if (text.empty()) WriteConsoleText(nullptr, 0);  // still opens the window
  size_t done = 0;
  while (done < text.size()) {
    // The other overload counts in 16 bits, so 70000 bytes go as 65535 and 4465.
    const auto n = static_cast<uint16_t>(std::min<size_t>(text.size() - done, 0xFFFF));
    WriteConsoleText(reinterpret_cast<const uint8_t*>(text.data()) + done, n);
    done += n;
  }
}

void WriteConsoleChar(uint8_t byte) { WriteConsoleText(&byte, 1); }

void MoveCursorTo(int32_t column, int32_t row) {
  // Positions outside land on the nearest edge: (0, 30) in a full window gives column 0, row 24.
  // Clamping to the last column also ends a pending wrap.
  ConsoleCursor.column = std::clamp(column - 1, 0, WindowWidth() - 1);
  ConsoleCursor.row = std::clamp(row - 1, 0, WindowHeight() - 1);
}

// One more than the window's width while a wrap is pending; passing that back to MoveCursorTo
// lands on the last column instead.
int32_t GetCursorColumn() { return ConsoleCursor.column + 1; }
int32_t GetCursorRow() { return ConsoleCursor.row + 1; }

void ClearConsole() {
  OpenConsoleWindow();
  if (!ConsoleCreated) return;
  const auto& w = ConsoleTextWindow;
  for (int32_t y = w.top; y <= w.bottom; ++y) {
    std::memset(&ScreenChars[CellIndex(w.left, y)], ' ', WindowWidth());
    std::memset(&ScreenAttrs[CellIndex(w.left, y)], TextAttribute, WindowWidth());
  }
  ConsoleCursor = {0, 0};
  Windows().InvalidateRect(ConsoleWindow, nullptr);
  Windows().UpdateWindow(ConsoleWindow);
}

void ClearToLineEnd() {
  OpenConsoleWindow();
  if (!ConsoleCreated || ConsoleCursor.column >= WindowWidth()) return;
  const size_t at = CellIndex(ConsoleTextWindow.left + ConsoleCursor.column,
                              ConsoleTextWindow.top + ConsoleCursor.row);
  const size_t n = static_cast<size_t>(WindowWidth() - ConsoleCursor.column);
  std::memset(&ScreenChars[at], ' ', n);
  std::memset(&ScreenAttrs[at], TextAttribute, n);
  PaintRowSpan(ConsoleCursor.column, ConsoleScreenSize.columns, ConsoleCursor.row);
}

void SetForegroundColor(ColourIndex index) {
  OpenConsoleWindow();
  if (ColoursChangeable)
    TextAttribute = static_cast<uint8_t>((TextAttribute & 0xF0) | (index & 0x0F));
}

void SetBackgroundColor(ColourIndex index) {
  OpenConsoleWindow();
  if (ColoursChangeable) {
    // The mask drops index bits that do not fit the nibble: index 17 gives 272 & 0xF0 = 16, which
    // is background 1.
    TextAttribute = static_cast<uint8_t>((TextAttribute & 0x0F) | ((index * 16) & 0xF0));
  }
}

// Coordinates count from the screen's corner, not from the text window's as those of MoveCursorTo
// do.
uint8_t GetScreenChar(int32_t column, int32_t row) {
  if (ScreenChars.empty() || column < 1 || column > ConsoleScreenSize.columns || row < 1 ||
      row > ConsoleScreenSize.rows) {
    return ' ';
  }
  return ScreenChars[CellIndex(column - 1, row - 1)];
}

uint8_t GetScreenAttr(int32_t column, int32_t row) {
  if (ScreenAttrs.empty() || column < 1 || column > ConsoleScreenSize.columns || row < 1 ||
      row > ConsoleScreenSize.rows) {
    return TextAttribute;
  }
  return ScreenAttrs[CellIndex(column - 1, row - 1)];
}

void ShowConsoleCaret() {
  if (!ConsoleCreated) return;
  auto& ws = Windows();
  ws.CreateCaret(ConsoleWindow, CharWidth, 2);
  // With 16-pixel rows and a baseline of 12, row 24 of the full screen puts the caret at y = 396.
  ws.SetCaretPos((ConsoleTextWindow.left + ConsoleCursor.column) * CharWidth,
                 (ConsoleTextWindow.top + ConsoleCursor.row) * CharHeight + CaretBaseline);
  ws.ShowCaret();
}

void HideConsoleCaret() {
  // The caret is destroyed, not just hidden, so ShowConsoleCaret creates it anew each time.
  if (ConsoleCreated) Windows().DestroyCaret();
}
