// Mouse keys through the window procedure: buttons and wheel as ENTER, ESC, F9, Up and Down.
#include <ostream>
#include <string>

#include "tests/console/extras_fixture.h"

namespace {

using MouseKeysTest = ConsoleExtrasTest;

struct MouseCase {
  const char* name;
  uint32_t message;  // a button-down (posted with its button-up) or WM_MOUSEWHEEL
  int wheel;         // distance for WM_MOUSEWHEEL
  std::string expected;
};
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

const MouseCase kMouseCases[] = {
    {"left_is_enter", platform::WM_LBUTTONDOWN, 0, "\r"},
    {"right_is_escape", platform::WM_RBUTTONDOWN, 0, "\x1B"},
    {"middle_is_f9", platform::WM_MBUTTONDOWN, 0, std::string("\0C", 2)},
    {"wheel_away_is_up", platform::WM_MOUSEWHEEL, 120, std::string("\0H", 2)},
    {"wheel_towards_is_down", platform::WM_MOUSEWHEEL, -120, std::string("\0P", 2)},
    {"long_turn_is_one_key", platform::WM_MOUSEWHEEL, 360, std::string("\0H", 2)},
    {"no_distance_no_key", platform::WM_MOUSEWHEEL, 0, ""},
};

class MouseKeyCaseTest : public MouseKeysTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  void Send(const MouseCase& c) {
    if (c.message == platform::WM_MOUSEWHEEL) {
      ws.Wheel(c.wheel);
    } else {
      ws.Click(c.message);
    }
  }
};

TEST_P(MouseKeyCaseTest, QueuesItsKey) {
  Send(GetParam());
  EXPECT_EQ(TakeAllKeys(), GetParam().expected);
}

TEST_P(MouseKeyCaseTest, ActivationEventIsSwallowed) {
  ws.SetFocus(false);
  ws.SetMouseButtonDown(true);  // the click that brings the window to the front
  ws.SetFocus(true);
  EXPECT_EQ(TakeAllKeys(), "");
  ws.SetMouseButtonDown(false);
  Send(GetParam());
  EXPECT_EQ(TakeAllKeys(), "");
  Send(GetParam());
  EXPECT_EQ(TakeAllKeys(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Events, MouseKeyCaseTest, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseKeysTest, ActivationClickIsSwallowedEvenWhenTheProgramWasBusy) {
  // The click comes and goes while the program does not read its messages: its button is up
  // again by the time the focus message is handled, yet the focus came with the button down.
  ws.SetFocus(false);
  ws.SetMouseButtonDown(true);
  ws.SetFocus(true);
  ws.Click(platform::WM_LBUTTONDOWN);
  ws.SetMouseButtonDown(false);
  EXPECT_EQ(TakeAllKeys(), "");
  ws.Click(platform::WM_LBUTTONDOWN);
  EXPECT_EQ(TakeAllKeys(), "\r");
}

TEST_F(MouseKeysTest, FocusWithoutButtonSwallowsNothing) {
  ws.SetFocus(false);
  ws.SetFocus(true);
  ws.Click(platform::WM_LBUTTONDOWN);
  EXPECT_EQ(TakeAllKeys(), "\r");
}

TEST_F(MouseKeysTest, FocusLossForgetsTheSwallow) {
  ws.SetMouseButtonDown(true);
  ws.SetFocus(true);
  ws.SetFocus(false);
  ws.SetMouseButtonDown(false);
  ws.Click(platform::WM_RBUTTONDOWN);
  EXPECT_EQ(TakeAllKeys(), "\x1B");
}

TEST_F(MouseKeysTest, DoubleClickIsTwoEnters) {
  ws.Click(platform::WM_LBUTTONDOWN);
  ws.Click(platform::WM_LBUTTONDOWN);
  EXPECT_EQ(TakeAllKeys(), "\r\r");
}

TEST_F(MouseKeysTest, ReleasesAndMovesGiveNothing) {
  for (uint32_t m : {platform::WM_LBUTTONUP, platform::WM_RBUTTONUP, platform::WM_MBUTTONUP,
                     platform::WM_MOUSEMOVE}) {
    ws.PostMessage(ConsoleWindow, m, 0, 0);
    EXPECT_FALSE(HandleMouseMessage(m, 0, 0));
  }
  EXPECT_EQ(TakeAllKeys(), "");
}

TEST_F(MouseKeysTest, PairsAreNeverSplitWhenTheQueueIsAlmostFull) {
  for (int i = 0; i < kConsoleKeyBufferSize - 1; ++i) PushKey('x');
  ws.Click(platform::WM_MBUTTONDOWN);
  ws.Wheel(120);
  ws.Click(platform::WM_LBUTTONDOWN);  // one byte still fits
  EXPECT_EQ(TakeAllKeys(), std::string(kConsoleKeyBufferSize - 1, 'x') + "\r");
}

TEST_F(MouseKeysTest, EachKeyWakesTheWaitingReader) {
  const size_t before = ws.posted().size();
  MouseMiddleClick();
  size_t wake_ups = 0;
  const auto posted = ws.posted();
  for (size_t i = before; i < posted.size(); ++i) {
    if (posted[i].message == kKeyWakeUpMessage) ++wake_ups;
  }
  EXPECT_EQ(wake_ups, 2u);
  EXPECT_EQ(TakeAllKeys(), std::string("\0C", 2));
}

}  // namespace
