/*
 * Checks the 80 by 25 text console by writing to it and reading the result back from two sides.
 * GetScreenChar and GetScreenAttr give the console's own cells, counted from 1, while the fake
 * window ws gives what was painted, counted from 0, so row 24 of one is row 23 of the other.
 * Colours, remap table and scrolling mode are globals that the writing and painting code consults,
 * so tests set them before the output they are meant to affect.
 */
#include <string>

#include "tests/support/fake_console.h"

namespace {

using ScreenTest = FakeConsoleTest;

void Write(const std::string& s) { WriteConsoleText(s); }

TEST_F(ScreenTest, WindowAppearsOnlyAtFirstOutput) {
  EXPECT_FALSE(ws.window_exists());
  Write("x");
  EXPECT_TRUE(ws.window_exists());
  EXPECT_TRUE(ws.window_shown());
  EXPECT_EQ(GetScreenChar(1, 1), 'x');
}

TEST_F(ScreenTest, DeferredWrapAtColumn81) {
  Write(std::string(80, 'a'));
  // Column 81 means that the row is full and the wrap is still pending. The CR LF that follows
  // therefore moves to row 2, not row 3.
  EXPECT_EQ(GetCursorColumn(), 81);
  EXPECT_EQ(GetCursorRow(), 1);
  Write("\r\n");  // no empty row in between
  EXPECT_EQ(GetCursorRow(), 2);
  EXPECT_EQ(GetCursorColumn(), 1);
  Write(std::string(80, 'b') + "c");  // the next printable wraps first
  EXPECT_EQ(GetCursorRow(), 3);
  EXPECT_EQ(GetCursorColumn(), 2);
  EXPECT_EQ(GetScreenChar(1, 3), 'c');
  EXPECT_EQ(ws.RowText(2), "c");
}

// A backspace blanks the cell it moves onto; in column 1 it does nothing and does not climb to the
// row above.
TEST_F(ScreenTest, BackspaceNeverLeavesTheRow) {
  Write("ab\x08");
  EXPECT_EQ(GetCursorColumn(), 2);
  EXPECT_EQ(GetScreenChar(2, 1), ' ');
  Write("\r\n\x08");
  EXPECT_EQ(GetCursorRow(), 2);
  EXPECT_EQ(GetCursorColumn(), 1);
}

// The write ends near column 1 but also changed columns 11 to 13. Painting only the cells around
// the final cursor would lose "abc".
TEST_F(ScreenTest, OneWriteRepaintsEveryCellItChanged) {
  Write("");
  MoveCursorTo(11, 1);
  Write("abc\rX");
  EXPECT_EQ(ws.RowText(0), "X         abc");
}

TEST_F(ScreenTest, ControlBytesOtherThanBelBsLfCrAreDropped) {
  // The literal is split because c is a hex digit and would become part of the \x1b escape.
  Write(
      "a\tb\x1b"
      "c");
  EXPECT_EQ(ws.RowText(0), "abc");
  Write("\x07");
  EXPECT_EQ(ws.beeps(), 1);
  EXPECT_EQ(GetCursorColumn(), 4);
}

TEST_F(ScreenTest, LineFeedOnTheLastRowScrollsInTheCurrentBackground) {
  Write("top");
  MoveCursorTo(1, 25);
  Write("last");
  SetBackgroundColor(4);
  Write("\n");
  EXPECT_EQ(GetCursorRow(), 25);
  EXPECT_EQ(GetScreenChar(1, 24), 'l');
  EXPECT_EQ(GetScreenChar(1, 1), ' ');  // "top" scrolled away
  // The high four bits of an attribute are the background, so the row scrolled in has colour 4.
  EXPECT_EQ(GetScreenAttr(1, 25) >> 4, 4);
  EXPECT_EQ(ws.RowText(23), "last");  // repainted at once
  EXPECT_EQ(ws.Cell(0, 24).background, PaletteColor(4));
}

TEST_F(ScreenTest, SlowScrollingCopiesPixels) {
  Write("");
  BlitScrolling = true;
  ws.SetWindowRectOnScreen({0, 0, 648, 500});  // well above the bottom of a 768 screen
  MoveCursorTo(1, 25);
  Write("z");
  ws.ClearDraws();
  Write("\n");
  bool copied = false, filled = false;
  for (const auto& d : ws.draws()) {
    // Looks for a copy landing exactly one row higher; other draws may come before or after it.
    copied |= d.kind == platform::DrawCall::kCopy && d.dest.top == d.rect.top - CharHeight;
    filled |= d.kind == platform::DrawCall::kFill && d.rect.top == 24 * CharHeight;
  }
  EXPECT_TRUE(copied);
  EXPECT_TRUE(filled);
  EXPECT_EQ(ws.RowText(23), "z");
  BlitScrolling = false;
}

TEST_F(ScreenTest, ColourSetters) {
  Write("");
  TextAttribute = 0x07;
  // Only the low four bits of a colour count: 17 becomes 1, and background 18 becomes 2, giving
  // 0x21.
  SetForegroundColor(17);
  EXPECT_EQ(TextAttribute, 0x01);
  SetBackgroundColor(18);
  EXPECT_EQ(TextAttribute, 0x21);
  ColoursChangeable = false;
  SetForegroundColor(5);
  SetBackgroundColor(5);
  EXPECT_EQ(TextAttribute, 0x21);
  // The flag is a global, and left off it would make the setters do nothing in later tests.
  ColoursChangeable = true;
}

TEST_F(ScreenTest, PaletteAndRemap) {
  EXPECT_EQ(PaletteColor(14), platform::Rgb(255, 255, 0));
  EXPECT_EQ(PaletteColor(8), platform::Rgb(40, 40, 40));
  // The remap is applied before the palette lookup, so colour 0 now shows as colour 4, red. An
  // entry of 16 lies beyond the palette and gives black.
  ColourRemap[0] = 4;
  EXPECT_EQ(PaletteColor(0), platform::Rgb(255, 0, 0));
  ColourRemap[3] = 16;
  EXPECT_EQ(PaletteColor(3), platform::Rgb(0, 0, 0));
}

TEST_F(ScreenTest, CursorIsClampedIntoTheWindow) {
  MoveCursorTo(0, 0);
  EXPECT_EQ(GetCursorColumn(), 1);
  EXPECT_EQ(GetCursorRow(), 1);
  MoveCursorTo(100, 40);
  EXPECT_EQ(GetCursorColumn(), 80);
  EXPECT_EQ(GetCursorRow(), 25);
}

TEST_F(ScreenTest, PaintsOneTextRunPerAttribute) {
  OpenConsoleWindow();
  TextAttribute = 0x07;
  ClearConsole();
  Write("ab");
  SetForegroundColor(2);
  Write("cd");
  // Back to the attribute of the cleared cells, so "ef" and the 74 blanks after it form one run of
  // 76.
  SetForegroundColor(7);
  Write("ef");
  ws.ClearDraws();
  PaintRowSpan(0, 80, 0);
  ASSERT_EQ(ws.draws().size(), 3u);
  EXPECT_EQ(ws.draws()[0].text, "ab");
  EXPECT_EQ(ws.draws()[1].text, "cd");
  EXPECT_EQ(ws.draws()[1].foreground, PaletteColor(2));
  EXPECT_EQ(ws.draws()[2].text.substr(0, 2), "ef");
  EXPECT_EQ(ws.draws()[2].text.size(), 76u);
  EXPECT_EQ(ws.draws()[1].x, 2 * CharWidth + TextXOffset);
}

TEST_F(ScreenTest, ClearingHomesTheCursorAndKeepsTheAttribute) {
  Write("hello\r\nworld");
  SetBackgroundColor(1);
  ClearConsole();
  EXPECT_EQ(GetCursorColumn(), 1);
  EXPECT_EQ(GetCursorRow(), 1);
  EXPECT_EQ(ws.RowText(1), "");
  EXPECT_EQ(GetScreenAttr(40, 12) >> 4, 1);
  Write("abcdef");
  MoveCursorTo(3, 1);
  // Clearing starts with the cursor's own cell, so the c in column 3 goes too.
  ClearToLineEnd();
  EXPECT_EQ(ws.RowText(0), "ab");
}

TEST_F(ScreenTest, CellReadersStayInsideTheScreen) {
  EXPECT_EQ(GetScreenChar(1, 1), ' ');  // no window yet
  EXPECT_EQ(GetScreenAttr(1, 1), TextAttribute);
  Write("q");
  // One step outside each edge, then far outside. Such reads give a blank in the current
  // attribute.
  for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 1000}}) {
    EXPECT_EQ(GetScreenChar(c, r), ' ');
    EXPECT_EQ(GetScreenAttr(c, r), TextAttribute);
  }
}

TEST_F(ScreenTest, CaretSitsOnTheBaselineOfTheCursorCell) {
  Write("abc");
  ShowConsoleCaret();
  EXPECT_TRUE(ws.caret_visible());
  // After three characters the cursor is in column 4, whose left edge is three cell widths in.
  EXPECT_EQ(ws.caret_x(), 3 * CharWidth);
  EXPECT_EQ(ws.caret_y(), CaretBaseline);
  HideConsoleCaret();
  EXPECT_FALSE(ws.caret_visible());
}

}  // namespace
