// The screen review on the fake console: what each key says, where the review position goes,
// what the clipboard receives, and that the screen and the cursor are left as they were.
#include "speech/dialogs/videoquil.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {
namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;
using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RIGHT;
using platform::VK_UP;
constexpr uint8_t VK_F1 = 0x70, VK_F5 = 0x74, VK_F6 = 0x75;

class ReviewTest : public DialogFixture {
 protected:
  // Ctrl+K speaks the review position as "row column".
  // Runs the review from (column, row) over the scripted keys; ESC is appended.
  void Review(int32_t column, int32_t row) {
    Esc();
    MoveCursorTo(column, row);
    ClearTrace();
    ReviewScreen();
    EXPECT_TRUE(ScriptDone());
  }
  // The positions spoken by Ctrl+K, in order.
  Trace Positions() const {
    Trace out;
    for (const std::string& e : Said()) {
      if (e.rfind("text:", 0) == 0 && e.find(' ') != std::string::npos &&
          e.find_first_not_of("0123456789 ", 5) == std::string::npos) {
        out.push_back(e.substr(5));
      }
    }
    return out;
  }
};

TEST_F(ReviewTest, ARowIsReadWordByWordAsItsPiecesAsk) {
  WriteAt(1, 3, "Abra (casa) -----  xyz 123 a");
  Key(VK_DOWN);
  Review(10, 2);
  // Down clicks, then the row: a parenthesis is a word of its own, a run of one character is
  // said three times at most and followed by three clicks, consonants only are spelled, and
  // a number is handed whole; each row read ends with a click.
  EXPECT_EQ(Said(), (Trace{"beep", "click", "text:Abra", "text:(", "text:casa", "text:)",
                           "text:---", "click", "click", "click", "spell:xyz", "text:123", "text:a",
                           "click", "beep", "beep"}));
}

TEST_F(ReviewTest, MovesAnswerAndTheBoundsAreKept) {
  WriteAt(1, 1, "ab");
  WriteAt(1, 25, std::string(80, 'z'));
  const struct {
    const char* name;
    int32_t column, row;
    std::function<void(ReviewTest&)> keys;
    Trace positions;
    int beeps;  // besides the one at entry and the two at the end
  } cases[] = {
      {"Right reads the cell and moves on",
       1,
       1,
       [](ReviewTest& t) { t.Key(VK_RIGHT).Key(VK_RIGHT).Ctrl('K'); },
       {"1 3"},
       0},
      {"Left at column 1 beeps twice and stays",
       1,
       1,
       [](ReviewTest& t) { t.Key(VK_LEFT).Ctrl('K'); },
       {"1 1"},
       2},
      {"Right at column 81 reads a blank, then goes back to 80",
       1,
       25,
       [](ReviewTest& t) { t.Key(VK_END).Ctrl('K').Key(VK_RIGHT).Ctrl('K'); },
       {"25 81", "25 80"},
       1},
      {"End of a blank row is column 1",
       40,
       10,
       [](ReviewTest& t) { t.Key(VK_END).Ctrl('K'); },
       {"10 1"},
       0},
      {"Up above row 1 beeps and stays",
       5,
       1,
       [](ReviewTest& t) { t.Key(VK_UP).Ctrl('K'); },
       {"1 1"},
       1},
      {"Down below the last row beeps and stays",
       5,
       25,
       [](ReviewTest& t) { t.Key(VK_DOWN).Ctrl('K'); },
       {"25 1"},
       1},
      {"Enter goes to the next row silently",
       7,
       4,
       [](ReviewTest& t) { t.Enter().Ctrl('K'); },
       {"5 1"},
       0},
      {"Home", 7, 1, [](ReviewTest& t) { t.Key(VK_HOME).Ctrl('K'); }, {"1 1"}, 0},
      {"F6 jumps to a typed row and column",
       1,
       1,
       [](ReviewTest& t) { t.Key(VK_F6).Type("0512").Ctrl('K'); },
       {"5 12"},
       0},
      {"F6 with four zeros corrects both",
       9,
       9,
       [](ReviewTest& t) { t.Key(VK_F6).Type("0000").Ctrl('K'); },
       {"1 1"},
       2},
      {"F6 stops at an arrow and drops its code",
       9,
       9,
       [](ReviewTest& t) { t.Key(VK_F6).Type("0").Key(VK_PRIOR).Ctrl('K'); },
       {"9 9"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys(*this);
    Review(c.column, c.row);
    EXPECT_EQ(Positions(), c.positions);
    EXPECT_EQ(Count("beep"), 3 + c.beeps);
  }
}

TEST_F(ReviewTest, AKeyAfterTheFirstLetterThatIsExtendedDoesNotBecomeACommand) {
  WriteAt(1, 1, "linha um");
  // t then PgUp: no command (PgUp's code 73 is "I", which would start a read of its own and
  // swallow the ESC that follows).
  Key(0x54, 0, 't').Key(VK_PRIOR);
  Review(1, 1);
  EXPECT_EQ(Words(), Trace{});
  EXPECT_EQ(Said(), (Trace{"beep", "beep", "click", "beep", "beep", "beep"}));
}

TEST_F(ReviewTest, TwoLetterCommandsReadTheirRegion) {
  WriteAt(1, 1, "um dois");
  WriteAt(1, 2, "tres quatro");
  TextAttribute = 0x1F;
  WriteAt(20, 2, "campo");
  TextAttribute = 0x07;
  const struct {
    const char* letters;
    int32_t column, row;
    Trace words;
  } cases[] = {
      {"tt", 1, 2, {"text:um", "text:dois", "text:tres", "text:quatro", "text:campo"}},
      {"LT", 1, 2, {"text:um", "text:dois", "text:tres", "text:quatro", "text:campo"}},
      {"tl", 6, 2, {"text:tres", "text:quatro", "text:campo"}},
      {"il", 6, 2, {"text:tres"}},
      {"fl", 6, 2, {"text:quatro", "text:campo"}},
      {"it", 4, 2, {"text:um", "text:dois", "text:tres"}},
      {"ft", 6, 2, {"text:quatro", "text:campo"}},
      {"tc", 22, 2, {"text:campo"}},
      {"xq", 1, 1, {}},
      {"tx", 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    Type(c.letters);
    Review(c.column, c.row);
    EXPECT_EQ(Words(), c.words);
  }
  // IL at column 1 only beeps.
  Type("il");
  Review(1, 2);
  EXPECT_EQ(Said(), (Trace{"beep", "beep", "beep", "beep"}));
}

TEST_F(ReviewTest, FieldsEndAtSeparatorsAndColours) {
  WriteAt(1, 1, "Nome: Maria|Idade: 30");
  WriteAt(69, 2, "fim da linha");
  // Tab from "Nome" goes past the colon to "Maria"; Ctrl+F1 reads the field there.
  Key(0x09, 0, 9).Ctrl('K').Key(VK_F1, kModCtrl).Key(0x09, 0, 9).Ctrl('K');
  Review(2, 1);
  EXPECT_EQ(Positions(), (Trace{"1 6", "1 13"}));
  EXPECT_EQ(Words(), (Trace{"text:1 6", "text:Maria", "text:1 13"}));
  // A field reaching column 79 or 80: Tab goes to the line end, without a click.
  Key(0x09, 0, 9).Ctrl('K');
  Review(75, 2);
  EXPECT_EQ(Positions(), (Trace{"2 81"}));
  EXPECT_EQ(Count("click"), 0);
}

TEST_F(ReviewTest, SearchFindsTextAfterThePositionOnly) {
  WriteAt(1, 1, "abc xyz abc");
  WriteAt(1, 4, "mais abc");
  // F5: an arrow typed into the text is no part of it (a beep); found after the review
  // column only, then Ctrl+F5 searches the kept text again from there.
  Key(VK_F5).Type("ab").Key(VK_LEFT).Type("c").Enter().Ctrl('K');
  Key(VK_F5 /*Ctrl+F5*/, kModCtrl).Ctrl('K');
  Review(1, 1);
  EXPECT_EQ(Positions(), (Trace{"1 9", "4 6"}));
  // A later review keeps the text; nothing further: two beeps, the position stays.
  Key(VK_F5, kModCtrl).Ctrl('K');
  Review(7, 4);
  EXPECT_EQ(Positions(), (Trace{"4 7"}));
  EXPECT_EQ(Count("beep"), 2 + 3);
}

TEST_F(ReviewTest, FirstAndLastTextLines) {
  WriteAt(30, 6, "-- primeira");
  WriteAt(1, 20, "ultima --");
  Key(VK_PRIOR, kModCtrl).Ctrl('K').Key(VK_NEXT, kModCtrl).Ctrl('K');
  Review(1, 12);
  EXPECT_EQ(Positions(), (Trace{"6 33", "20 6"}));
}

TEST_F(ReviewTest, CtrlCCopiesTheWholeScreenAndTheReviewChangesNothing) {
  WriteAt(1, 1, "Zentaflux");
  WriteAt(75, 25, "fim.");
  MoveCursorTo(5, 12);
  WriteConsoleText("x");  // the cursor now at column 6
  const std::vector<uint8_t> chars_before = [&] {
    std::vector<uint8_t> v;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) v.push_back(GetScreenChar(c, r));
    return v;
  }();
  Ctrl('C').Key(VK_DOWN).Key(VK_RIGHT).Type("tt");
  Esc();
  ClearTrace();
  ReviewScreen();
  const std::string clip = ws.clipboard();
  ASSERT_EQ(clip.size(), 25u * 82u);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(clip.substr(r * 82 + 80, 2), "\r\n") << "row " << r + 1;
  }
  EXPECT_EQ(clip.substr(0, 80), ScreenRow(1));
  EXPECT_EQ(clip.substr(24 * 82, 80), std::string(74, ' ') + "fim.  ");
  EXPECT_EQ(clip.substr(11 * 82, 6), "    x ");
  std::vector<uint8_t> chars_after;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) chars_after.push_back(GetScreenChar(c, r));
  EXPECT_EQ(chars_after, chars_before);
  EXPECT_EQ(GetCursorColumn(), 6);
  EXPECT_EQ(GetCursorRow(), 12);
}

TEST_F(ReviewTest, ABoundsCorrectionDropsTheKeysTypedAhead) {
  WriteAt(1, 1, std::string(80, 'a'));
  // Right past the row and two Lefts typed ahead of it: the correction drops them.
  Key(VK_END)
      .Then([this] {
        ws.PressKey(VK_RIGHT);
        ws.PressKey(VK_LEFT);
        ws.PressKey(VK_LEFT);
      })
      .Ctrl('K');
  Review(1, 1);
  EXPECT_EQ(Positions(), (Trace{"1 80"}));
}

}  // namespace
}  // namespace zf_test
