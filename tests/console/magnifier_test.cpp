// The magnifier strip: which part of the text it shows and what it draws.
#include <ostream>
#include <string>
#include <vector>

#include "tests/console/extras_fixture.h"

namespace {

// 100 characters, each telling its own position apart from its neighbours.
std::string LongText() {
  // The 62 letters and digits start over after one round, so character 63 is 'a' again. A slip of
  // a few places shows in the compared strings; a slip of exactly 62 would not.
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (int i = 0; i < 100; ++i) text += alphabet[i % alphabet.size()];
  return text;
}

// Characters from..to of the text, 1-based and inclusive.
std::string Chars(const std::string& text, int from, int to) {
  return text.substr(from - 1, to - from + 1);
}

std::string Blanks(int n) { return std::string(n, ' '); }

struct LayoutCase {
  const char* name;
  std::string text;
  int32_t position, first, factor;
  int32_t first_after;
  std::string before, cursor, after;
};
// googletest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The strip holds 80 / factor characters, 40 at factor 2, and highlights position - 1. A position
// past the right edge moves the start to position - 40, so 42 gives 2; a highlighted character
// left of the strip becomes the start, so 5 gives 4. The start does not fall below 1. The last run
// is padded to the full 40, however long the runs before it are.
std::vector<LayoutCase> LayoutCases() {
  const std::string t = LongText();
  return {
      {"position_41_stays_at_the_start", t, 41, 1, 2, 1, Chars(t, 1, 39), Chars(t, 40, 40),
       Blanks(40)},
      {"position_42_scrolls_by_one", t, 42, 1, 2, 2, Chars(t, 2, 40), Chars(t, 41, 41), Blanks(40)},
      {"back_to_5_shows_from_4", t, 5, 20, 2, 4, "", Chars(t, 4, 4), Chars(t, 5, 43) + " "},
      {"position_1_highlights_nothing", t, 1, 30, 2, 1, "", "", Chars(t, 1, 40)},
      {"position_below_1_counts_as_1", t, -7, 1, 2, 1, "", "", Chars(t, 1, 40)},
      {"inside_the_strip_keeps_it", t, 30, 20, 2, 20, Chars(t, 20, 28), Chars(t, 29, 29),
       Chars(t, 30, 59) + Blanks(10)},
      {"short_text_is_padded", "abc", 2, 1, 2, 1, "", "a", "bc" + Blanks(38)},
      {"cursor_after_the_text", "abc", 4, 1, 2, 1, "ab", "c", Blanks(40)},
      {"far_past_the_text", "abc", 60, 1, 2, 20, "", "", Blanks(40)},
      {"factor_1_shows_80", t, 81, 1, 1, 1, Chars(t, 1, 79), Chars(t, 80, 80), Blanks(80)},
      {"factor_10_shows_8", t, 12, 1, 10, 4, Chars(t, 4, 10), Chars(t, 11, 11), Blanks(8)},
  };
}

class MagnifierLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MagnifierLayoutTest, ShowsTheRightPart) {
  const LayoutCase& c = GetParam();
  // The old start goes in as c.first and the new one comes back in strip.first.
  const MagnifierStrip strip = LayOutMagnifierStrip(c.text, c.position, c.first, c.factor);
  EXPECT_EQ(strip.first, c.first_after);
  EXPECT_EQ(strip.before, c.before);
  EXPECT_EQ(strip.cursor, c.cursor);
  EXPECT_EQ(strip.after, c.after);
}

INSTANTIATE_TEST_SUITE_P(Strips, MagnifierLayoutTest, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class MagnifierTest : public ConsoleExtrasTest {
 protected:
  // The font values must be in place before a test calls SetMagnifier, which multiplies them by
  // its factor.
  void SetUp() override {
    ConsoleExtrasTest::SetUp();
    ConsoleFontFace = "Lucida Console";
    ConsoleFontWidth = 13;
    ConsoleFontHeight = 28;
    ConsoleFontWeight = 700;
    // Text 15, background 1, cursor 14, in that order.
    SetMagnifierColors(15, 1, 14);
  }
  // Picks the draws made in the magnifier's font, so ordinary console output does not count. While
  // the magnifier is off its font is 0, and without the second condition a draw with font 0 would
  // match.
  std::vector<platform::DrawCall> MagnifierDraws() {
    std::vector<platform::DrawCall> draws;
    for (const auto& d : ws.draws()) {
      if (d.font == MagnifierFont && MagnifierFont != 0) draws.push_back(d);
    }
    return draws;
  }
};

TEST_F(MagnifierTest, FontIsTheConsoleFontEnlarged) {
  SetMagnifier(1, 3);
  ASSERT_NE(MagnifierFont, 0u);
  const platform::FontSpec* spec = ws.font_spec(MagnifierFont);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->face, "Lucida Console");
  // 28 * 3 = 84 and 13 * 3 = 39; the weight of 700 counts as bold.
  EXPECT_EQ(spec->height, 84);
  EXPECT_EQ(spec->width, 39);
  EXPECT_TRUE(spec->bold);
  EXPECT_EQ(MagnifierFactor, 3);
  EXPECT_EQ(MagnifierFirst, 1);
}

TEST_F(MagnifierTest, DrawsThreeRunsWithTheCursorInItsColour) {
  SetMagnifier(3, 2);
  ws.ClearDraws();
  ShowMagnified("Zentaflux converte", 5);
  const auto draws = MagnifierDraws();
  ASSERT_EQ(draws.size(), 3u);
  // Row 3 is counted from 1, so two console rows lie above it. At factor 2 a character spans two
  // cells, hence the step.
  const int y = 2 * CharHeight;
  const int step = 2 * CharWidth;
  const platform::RgbColor text = PaletteColor(15), back = PaletteColor(1),
                           cursor = PaletteColor(14);
  EXPECT_EQ(draws[0].text, "Zen");
  EXPECT_EQ(draws[0].x, 0);
  EXPECT_EQ(draws[0].foreground, text);
  EXPECT_EQ(draws[1].text, "t");
  EXPECT_EQ(draws[1].x, 3 * step);
  EXPECT_EQ(draws[1].foreground, cursor);
  // 14 characters remain after the cursor, and 26 blanks fill the run up to 40.
  EXPECT_EQ(draws[2].text, "aflux converte" + Blanks(26));
  EXPECT_EQ(draws[2].x, 4 * step);
  EXPECT_EQ(draws[2].foreground, text);
  for (const auto& d : draws) {
    EXPECT_EQ(d.y, y);
    EXPECT_EQ(d.background, back);
  }
}

TEST_F(MagnifierTest, KeepsItsPlaceBetweenCalls) {
  SetMagnifier(1, 2);
  const std::string t = LongText();
  ShowMagnified(t, 50);
  // Position 50 is past the edge: 50 - 40 = 10.
  EXPECT_EQ(MagnifierFirst, 10);
  ws.ClearDraws();
  ShowMagnified(t, 30);
  // Character 29 lies within 10 to 49, so the strip does not move.
  EXPECT_EQ(MagnifierFirst, 10);
  const auto draws = MagnifierDraws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].text, Chars(t, 10, 28));
  SetMagnifier(1, 2);  // switching on again starts from the first character
  EXPECT_EQ(MagnifierFirst, 1);
}

TEST_F(MagnifierTest, PositionOneDrawsOnlyPlainText) {
  SetMagnifier(1, 4);
  ws.ClearDraws();
  ShowMagnified("abc", 1);
  const auto draws = MagnifierDraws();
  // The runs before and at the cursor are empty here and are not drawn. The strip holds 80 / 4 =
  // 20 characters, so "abc" gets 17 blanks.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].text, "abc" + Blanks(17));
  EXPECT_EQ(draws[0].x, 0);
}

TEST_F(MagnifierTest, OffDrawsNothingAndFreesItsFont) {
  const int fonts = ws.fonts_alive();
  SetMagnifier(1, 2);
  EXPECT_EQ(ws.fonts_alive(), fonts + 1);
  SetMagnifier(1, 2);
  // Still one more than at the start: the second call released the font of the first.
  EXPECT_EQ(ws.fonts_alive(), fonts + 1);
  SetMagnifier(1, 0);
  EXPECT_EQ(MagnifierFont, 0u);
  EXPECT_EQ(ws.fonts_alive(), fonts);
  ws.ClearDraws();
  ShowMagnified("abc", 2);
  EXPECT_TRUE(ws.draws().empty());
}

TEST_F(MagnifierTest, NegativeFactorSwitchesItOff) {
  SetMagnifier(1, -2);
  EXPECT_EQ(MagnifierFont, 0u);
}

TEST_F(MagnifierTest, ClearRepaintsTheConsoleTextUnderTheStrip) {
  WriteConsoleText("texto do console");
  SetMagnifier(1, 2);
  ShowMagnified("abc", 2);
  const int paints = ws.paints();
  ClearMagnifier();
  // Makes the pending repaint happen now, so that the count below includes it.
  platform::Windows().UpdateWindow(ConsoleWindow);
  EXPECT_GT(ws.paints(), paints);
  EXPECT_EQ(ws.RowText(0), "texto do console");
}

}  // namespace
