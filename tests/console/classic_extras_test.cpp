// The classic build's console: no mouse keys, no magnifier, and the earlier sign rules.
#include <ostream>
#include <string>

#include "tests/console/extras_fixture.h"

namespace {

using ClassicExtrasTest = ConsoleExtrasTest;

TEST_F(ClassicExtrasTest, MouseGivesNoKeys) {
  ws.Click(platform::WM_LBUTTONDOWN);
  ws.Click(platform::WM_MBUTTONDOWN);
  ws.Wheel(120);
  EXPECT_EQ(TakeAllKeys(), "");
  EXPECT_FALSE(HandleMouseMessage(platform::WM_LBUTTONDOWN, 0, 0));
  EXPECT_EQ(TakeAllKeys(), "");
}

TEST_F(ClassicExtrasTest, TheMagnifierNeverCoversTheScreen) {
  // What the low-vision settings and the speaking lists ask of the magnifier: the classic
  // window keeps showing its own cells, and no enlarged font is made.
  MoveCursorTo(1, 1);
  WriteConsoleText("primeira linha");
  const int fonts = ws.fonts_alive();
  ws.ClearDraws();
  SetMagnifier(1, 2);
  ShowMagnified("texto ampliado", 3);
  IsKeyWaiting();
  EXPECT_EQ(ws.fonts_alive(), fonts);
  EXPECT_TRUE(ws.draws().empty());
  EXPECT_EQ(ws.RowText(0), "primeira linha");
}

struct SignCase {
  const char* name;
  bool number;  // after the number sign
  uint8_t in, out;
};
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

const SignCase kSignCases[] = {
    {"apostrophe_stays", false, '\'', '\''},
    {"apostrophe_is_period_in_numbers", true, '\'', '.'},
    {"u_circumflex_stays", false, 0xFB, 0xFB},
    {"a_is_1_in_numbers", true, 'a', '1'},
};

class ClassicSignTest : public ClassicExtrasTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(ClassicSignTest, EarlierSignRules) {
  const SignCase& c = GetParam();
  SetBrailleMode(0);  // clears the signs
  if (c.number) {
    uint8_t sign = '#';
    ApplyBrailleSigns(sign);
    EXPECT_EQ(sign, 254);
  }
  uint8_t character = c.in;
  ApplyBrailleSigns(character);
  EXPECT_EQ(character, c.out);
}

INSTANTIATE_TEST_SUITE_P(Signs, ClassicSignTest, ::testing::ValuesIn(kSignCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
