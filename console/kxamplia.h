// The magnifier strip: part of a line (the one being edited, the menu item, the file name, the
// reviewed row) drawn enlarged across the top of the console window, straight onto the window
// and over the console text, with the character before the position in its own colour. The
// next repaint of those cells covers it again. The classic build has no magnifier.
#ifndef ZENTAFLUX_CONSOLE_KXAMPLIA_H_
#define ZENTAFLUX_CONSOLE_KXAMPLIA_H_

#include <cstdint>
#include <string>

#include "platform/window.h"

extern platform::FontHandle MagnifierFont;  // 0 while the magnifier is off
extern int32_t MagnifierRow;                // 1-based console row of the strip's top edge
extern int32_t MagnifierFactor;             // enlargement
extern int32_t MagnifierFirst;              // 1-based text position of the first character shown
extern int32_t MagnifierTextColor;          // ColourIndex values
extern int32_t MagnifierBackgroundColor;
extern int32_t MagnifierCursorColor;

void SetMagnifierColors(int32_t text, int32_t background, int32_t cursor);
// Factor 0 switches the magnifier off; otherwise it is on at that row and enlargement.
void SetMagnifier(int32_t row, int32_t factor);
// Shows the text around `position` (1-based; the character at position - 1 is highlighted).
void ShowMagnified(const std::string& text, int32_t position);
// Lets the next paint redraw the console text where the strip was.
void ClearMagnifier();

// What the strip shows: the three runs drawn side by side, and the first position shown
// (kept between calls so the strip scrolls only when it must).
struct MagnifierStrip {
  int32_t first = 1;
  std::string before;  // plain, up to the highlighted character
  std::string cursor;  // the highlighted character, or empty
  std::string after;   // plain, padded with blanks to the strip's width in characters
};
MagnifierStrip LayOutMagnifierStrip(const std::string& text, int32_t position, int32_t first,
                                    int32_t factor);

#endif  // ZENTAFLUX_CONSOLE_KXAMPLIA_H_
