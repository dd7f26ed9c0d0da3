/*
 * Turns a text and a position into three coloured runs and paints them in an enlarged font over
 * the console window, leaving the screen buffers alone. SetMagnifier must create the font first;
 * until then ShowMagnified does nothing. Each showing feeds the last start position back into the
 * layout, so the view keeps its place between calls. In the classic build the drawing calls are
 * empty, while the layout still compiles.
 */
#include "console/kxamplia.h"

#include <algorithm>

#include "console/kxcrt.h"

platform::FontHandle MagnifierFont = 0;
int32_t MagnifierRow = 1;
int32_t MagnifierFactor = 1;
int32_t MagnifierFirst = 1;
int32_t MagnifierTextColor = 15;
int32_t MagnifierBackgroundColor = 0;
int32_t MagnifierCursorColor = 14;

namespace {

// Characters of `text` from 1-based position `from`, at most `count` of them.
std::string Slice(const std::string& text, int64_t from, int64_t count) {
  // substr throws when it starts past the end, so such a start gives an empty string here; a count
  // running over the end is simply cut.
  if (from < 1 || count <= 0 || from > static_cast<int64_t>(text.size())) return {};
  return text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
}

#if !ZF_CLASSIC
void DrawRun(const std::string& run, int x, int y, int32_t colour) {
  if (run.empty()) return;
  platform::Windows().DrawText(ConsoleWindow, MagnifierFont, x, y,
                               reinterpret_cast<const uint8_t*>(run.data()), run.size(),
                               PaletteColor(static_cast<ColourIndex>(colour)),
                               PaletteColor(static_cast<ColourIndex>(MagnifierBackgroundColor)));
}
#endif

}  // namespace

MagnifierStrip LayOutMagnifierStrip(const std::string& text, int32_t position, int32_t first,
                                    int32_t factor) {
  MagnifierStrip strip;
  const int64_t visible = factor > 0 ? 80 / factor : 0;
  const int64_t pos = std::max<int64_t>(position, 1);
  int64_t start = first;
  // The highlighted character is at pos - 1, so the strip moves just enough to keep that one in
  // view. With factor 4, 20 characters fit: from first 1, position 22 moves start to 2 and
  // character 21 takes the last place.
  if (pos - 1 < start) start = pos - 1;
  if (start < 1) start = 1;
  if (pos > visible + start) start = pos - visible;
  const std::string shown = Slice(text, start, visible);
  const int64_t r = pos - start + 1;
  strip.first = static_cast<int32_t>(start);
  strip.before = Slice(shown, 1, r - 2);
  strip.cursor = Slice(shown, r - 1, 1);
  strip.after = Slice(shown, r, visible);
  // Padding to the full width, whatever the other runs hold, overwrites leftovers of a longer text
  // shown before.
  strip.after.resize(static_cast<size_t>(visible), ' ');
  return strip;
}

#if ZF_CLASSIC

void SetMagnifierColors(int32_t, int32_t, int32_t) {}
void SetMagnifier(int32_t, int32_t) {}
void ShowMagnified(const std::string&, int32_t) {}
void ClearMagnifier() {}

#else

void SetMagnifierColors(int32_t text, int32_t background, int32_t cursor) {
  MagnifierTextColor = text;
  MagnifierBackgroundColor = background;
  MagnifierCursorColor = cursor;
}

void SetMagnifier(int32_t row, int32_t factor) {
  if (MagnifierFont != 0) platform::Windows().DeleteFont(MagnifierFont);
  // Zeroed before the factor test, so switching off leaves no handle to a deleted font.
  MagnifierFont = 0;
  // Below 1 there is nothing to enlarge by (and no width to divide the strip into).
  if (factor < 1) return;
  MagnifierRow = row;
  MagnifierFactor = factor;
  MagnifierFont = platform::Windows().CreateFont(ConsoleFontSpec(factor));
  MagnifierFirst = 1;
}

void ShowMagnified(const std::string& text, int32_t position) {
  if (MagnifierFont == 0 || ConsoleWindow == 0) return;
  const MagnifierStrip strip =
      LayOutMagnifierStrip(text, position, MagnifierFirst, MagnifierFactor);
  MagnifierFirst = strip.first;
  const int y = (MagnifierRow - 1) * CharHeight;
  const int step = CharWidth * MagnifierFactor;
  const int before_length = static_cast<int>(strip.before.size());
  const int cursor_length = static_cast<int>(strip.cursor.size());
  DrawRun(strip.before, 0, y, MagnifierTextColor);
  DrawRun(strip.cursor, before_length * step, y, MagnifierCursorColor);
  DrawRun(strip.after, (before_length + cursor_length) * step, y, MagnifierTextColor);
}

void ClearMagnifier() {
  if (ConsoleWindow != 0) platform::Windows().InvalidateRect(ConsoleWindow, nullptr);
}

#endif
