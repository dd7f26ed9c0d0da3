// The classic build's right-button zoom: a picture of the client area taken at the press, shown
// enlarged around the pointer while the button is held, freed and repainted at the release.
#include <string>
#include <vector>

#include "console/kxzoom.h"
#include "tests/support/fake_console.h"

namespace {

using platform::DrawCall;
using platform::Rect;

// Packs a pointer position as a mouse message carries it, x in the low 16 bits and y in the high
// 16. The mask keeps a negative x from spilling into y: At(-30, -7) gives 0xFFF9FFE2.
platform::LParam At(int x, int y) {
  return static_cast<platform::LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                       static_cast<uint32_t>(x & 0xFFFF));
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Each test starts with an open window, no pending draws and w and h set to the client size. Tests
// drive the zoom through Send and then read what the fake window recorded.
class ZoomTest : public FakeConsoleTest {
 protected:
  void SetUp() override {
    FakeConsoleTest::SetUp();
    WriteConsoleText("Zentaflux");  // opens the window
    // Handles the messages left from the opening, so that their draws are cleared below and not
    // counted by a test.
    Pump();
    w = 80 * CharWidth;  // the client area: the frame and caption are not part of it
    h = 25 * CharHeight;
    ws.ClearDraws();
  }
  // The message has been handled when this returns, so its effects can be checked on the next
  // line.
  void Send(uint32_t message, int x, int y) {
    ws.PostMessage(ConsoleWindow, message, 0, At(x, y));
    Pump();
  }
  // Keeps the order of drawing and reaches back to the last ClearDraws, so the size counts redraws
  // and back() is the current view.
  std::vector<DrawCall> PictureDraws() const {
    std::vector<DrawCall> out;
    for (const DrawCall& d : ws.draws()) {
      if (d.kind == DrawCall::kPicture) out.push_back(d);
    }
    return out;
  }
  Rect LastSource() const {
    const auto draws = PictureDraws();
    // With nothing drawn the result is a rectangle no test expects, as a real source never starts
    // left of 0.
    return draws.empty() ? Rect{-1, -1, -1, -1} : draws.back().rect;
  }
  int w = 0, h = 0;
};

TEST_F(ZoomTest, PressAtTheCentreShowsTheCentreEnlargedAndMovingPans) {
  ASSERT_EQ(ZoomFactor, 2);
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  EXPECT_TRUE(ZoomActive);
  EXPECT_EQ(ws.captures(), 1);
  ASSERT_EQ(PictureDraws().size(), 1u);
  // The source starts at x - x / factor. For a client 1040 wide, the pointer at 520 gives 520 -
  // 260 = 260, which is w / 4.
  EXPECT_PRED2(SameRect, LastSource(), (Rect{w / 4, h / 4, w / 4 + w / 2, h / 4 + h / 2}))
      << Show(LastSource());
  EXPECT_PRED2(SameRect, PictureDraws().back().dest, (Rect{0, 0, w, h}))
      << Show(PictureDraws().back().dest);

  Send(platform::WM_MOUSEMOVE, w / 2 + 40, h / 2);
  ASSERT_EQ(PictureDraws().size(), 2u);
  // The pointer moved 40 pixels, but at factor 2 the source moves 40 - 40 / 2 = 20.
  EXPECT_EQ(LastSource().left, w / 4 + 20) << "moving right pans right";
  EXPECT_EQ(LastSource().top, h / 4);
  EXPECT_EQ(ws.captures(), 1) << "moves draw from the picture taken at the press";
  EXPECT_EQ(TakeAllKeys(), "") << "the zoom gives no keys";
}

TEST_F(ZoomTest, FactorFromTheSettingsWhenTheWindowOpens) {
  // The settings are read again as the window opens: a fresh console with AMPLIF=4.
  EndTestConsole();
  // Must be written before the text below opens the window, since the factor is taken from the
  // settings at that point.
  settings_home.Write("QUILAR.INI", "[VIDEO]\nAMPLIF=4\n");
  InitializeConsole();
  EXPECT_EQ(ZoomFactor, 2) << "the console starts at 2";
  WriteConsoleText("x");
  EXPECT_EQ(ZoomFactor, 4);
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  EXPECT_EQ(LastSource().right - LastSource().left, w / 4);
  // w still comes from the window SetUp opened, so this relies on the new one having the same
  // size. The left edge is w / 2 - (w / 2) / 4.
  EXPECT_EQ(LastSource().left, w / 2 - w / 8);
}

TEST_F(ZoomTest, DragsPastTheEdgesStayInsideThePicture) {
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  struct Case {
    int x, y;  // the pointer; negative ones come as 16-bit words, as the window system sends them
    Rect want;
  } cases[] = {
      {-30, -7, {0, 0, w / 2, h / 2}},
      {0, 0, {0, 0, w / 2, h / 2}},
      {w - 1, h - 1, {w - w / 2, h - h / 2, w, h}},
      {w + 500, h + 90, {w - w / 2, h - h / 2, w, h}},
      {-1, h + 1, {0, h - h / 2, w / 2, h}},
  };
  for (const Case& c : cases) {
    Send(platform::WM_MOUSEMOVE, c.x, c.y);
    EXPECT_PRED2(SameRect, LastSource(), c.want)
        << "pointer " << c.x << "," << c.y << " gave " << Show(LastSource());
  }
}

TEST(ZoomSourceRectTest, HeldToThePictureForEveryFactor) {
  for (int factor = 1; factor <= 7; ++factor) {
    // Covers both sides of each edge and values far outside; the odd height, 401, leaves a
    // remainder at most factors.
    for (int x : {-40000, -1, 0, 1, 333, 639, 640, 700, 65535}) {
      const Rect r = ZoomSourceRect(x, x / 2, factor, 640, 401);
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, 640);
      EXPECT_LE(r.bottom, 401);
      // At an edge the rectangle is shifted, not cut. With factor 3 it is 213 wide, so x = 700
      // gives left 640 - 213 = 427.
      EXPECT_EQ(r.right - r.left, 640 / factor);
      EXPECT_EQ(r.bottom - r.top, 401 / factor);
    }
  }
  // Inside the picture the point under the pointer stays under it: x - x div f.
  EXPECT_EQ(ZoomSourceRect(300, 200, 3, 640, 401).left, 200);
  // 200 - 200 / 3 = 134. The pointer's row is 66 below that top, drawn at about 198 once enlarged.
  EXPECT_EQ(ZoomSourceRect(300, 200, 3, 640, 401).top, 134);
}

TEST_F(ZoomTest, SecondPressMakesNoNewPicture) {
  Send(platform::WM_RBUTTONDOWN, 10, 10);
  // The view is not redrawn at the second position either; only a move pans it.
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  EXPECT_EQ(ws.captures(), 1);
  EXPECT_EQ(ws.pictures_alive(), 1);
  EXPECT_EQ(PictureDraws().size(), 1u);
}

TEST_F(ZoomTest, ReleaseFreesThePictureAndRepaintsTheText) {
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  // Text written meanwhile lands at normal size over the view; the next move covers it again.
  ws.ClearDraws();
  WriteConsoleText("!");
  Pump();
  ASSERT_FALSE(ws.draws().empty());
  EXPECT_EQ(ws.draws().back().kind, DrawCall::kText);
  Send(platform::WM_MOUSEMOVE, w / 2, h / 2);
  EXPECT_EQ(ws.draws().back().kind, DrawCall::kPicture);

  // The paint count runs on through the test, so the release is measured against its value just
  // before.
  const int paints = ws.paints();
  ws.ClearDraws();
  Send(platform::WM_RBUTTONUP, w / 2, h / 2);
  EXPECT_FALSE(ZoomActive);
  EXPECT_EQ(ws.pictures_alive(), 0);
  EXPECT_GT(ws.paints(), paints);
  ASSERT_FALSE(ws.draws().empty());
  EXPECT_EQ(ws.draws().front().kind, DrawCall::kFill) << "erased to the background first";
  EXPECT_PRED2(SameRect, ws.draws().front().rect, (Rect{0, 0, w, h}));
  // The "!" was written after the picture was taken, so the row must come from the text and not
  // from the picture.
  EXPECT_EQ(ws.RowText(0), "Zentaflux!");

  ws.ClearDraws();
  Send(platform::WM_MOUSEMOVE, 5, 5);
  EXPECT_TRUE(PictureDraws().empty()) << "moves without the button do nothing";
}

TEST_F(ZoomTest, ReleaseWithoutPressOnlyRepaints) {
  const int paints = ws.paints();
  Send(platform::WM_MOUSEMOVE, 5, 5);
  Send(platform::WM_RBUTTONUP, 5, 5);
  EXPECT_EQ(ws.captures(), 0);
  EXPECT_TRUE(PictureDraws().empty());
  // The release repaints even when no zoom was active.
  EXPECT_GT(ws.paints(), paints);
}

TEST_F(ZoomTest, LosingTheFocusEndsTheZoom) {
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  // No button release is sent here; the loss of focus alone has to free the picture.
  ws.SetFocus(false);
  Pump();
  EXPECT_FALSE(ZoomActive);
  EXPECT_EQ(ws.pictures_alive(), 0);
  ws.ClearDraws();
  Send(platform::WM_MOUSEMOVE, w / 2, h / 2);
  EXPECT_TRUE(PictureDraws().empty());
  ws.SetFocus(true);
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  EXPECT_EQ(ws.captures(), 2) << "a new press zooms again";
}

TEST_F(ZoomTest, ClosingTheWindowFreesThePicture) {
  Send(platform::WM_RBUTTONDOWN, w / 2, h / 2);
  ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  // The halt leaves through Pump, so the picture must be freed before it is thrown.
  EXPECT_THROW(Pump(), platform::HaltRequested);
  EXPECT_FALSE(ZoomActive);
  EXPECT_EQ(ws.pictures_alive(), 0);
}

TEST_F(ZoomTest, CaptureFollowsTheClientSize) {
  // A window made smaller by the user: the picture and the view are the client area's size.
  ws.SetClientSize(400, 300);
  Send(platform::WM_RBUTTONDOWN, 399, 299);
  // 399 - 399 / 2 = 200 and 299 - 299 / 2 = 150, so the last pixel reaches the far corner exactly.
  EXPECT_PRED2(SameRect, LastSource(), (Rect{200, 150, 400, 300})) << Show(LastSource());
  EXPECT_PRED2(SameRect, PictureDraws().back().dest, (Rect{0, 0, 400, 300}));
}

}  // namespace
