// The pop-up menu on the fake console: which item each key reaches and what is said, the
// result and the chosen text, sorting, that every item is shown down to the screen's last row
// whatever the box's height, and that the screen comes back exactly when the menu closes.
#include <vector>

#include "speech/dialogs/kxpopup.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {
namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_NEXT;
using platform::VK_RIGHT;
using platform::VK_UP;
constexpr uint8_t VK_F9 = 0x78;

class PopupTest : public DialogFixture {
 protected:
  // Opens a menu at (10, 5), 20 wide and 5 high, with the items, and runs it over the
  // scripted keys.
  int32_t Run(const std::vector<std::string>& items, bool sort = false) {
    OpenPopupMenu(10, 5, 20, 5, 1);
    for (const std::string& item : items) AddPopupItem("", item);
    if (sort) SortPopupItems();
    ClearTrace();
    const int32_t result = RunPopupMenu();
    EXPECT_TRUE(ScriptDone());
    return result;
  }
  struct Cells {
    std::vector<uint8_t> chars, attrs;
    bool operator==(const Cells&) const = default;
  };
  static Cells Screen() {
    Cells cells;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        cells.chars.push_back(GetScreenChar(c, r));
        cells.attrs.push_back(GetScreenAttr(c, r));
      }
    }
    return cells;
  }
};

const std::vector<std::string> kNine = {
    "Um", "Dois", "  C - Converter", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};

TEST_F(PopupTest, KeysMoveChooseAndLeaveAsDesigned) {
  const struct {
    const char* name;
    std::function<void(PopupTest&)> keys;
    int32_t result;
    int beeps;
  } cases[] = {
      {"ENTER on the first item", [](PopupTest& t) { t.Enter(); }, 1, 0},
      {"Down twice", [](PopupTest& t) { t.Key(VK_DOWN).Key(VK_DOWN).Enter(); }, 3, 0},
      {"Up before the first item: nothing chosen", [](PopupTest& t) { t.Key(VK_UP).Enter(); }, 0,
       2},
      {"Up twice, then Down comes back to item 1",
       [](PopupTest& t) { t.Key(VK_UP).Key(VK_UP).Key(VK_DOWN).Enter(); }, 1, 2},
      {"Down past the last item", [](PopupTest& t) { t.Key(VK_END).Key(VK_DOWN).Enter(); }, 0, 2},
      {"ESC on an item", [](PopupTest& t) { t.Key(VK_DOWN).Esc(); }, 0, 0},
      {"PgDn from item 5 of 9, then a letter searches from item 1",
       [](PopupTest& t) {
         t.Key(VK_END).Key(VK_UP).Key(VK_UP).Key(VK_UP).Key(VK_UP).Key(VK_NEXT).Type("q").Enter();
       },
       4, 1},
      {"Home", [](PopupTest& t) { t.Key(VK_END).Key(VK_HOME).Enter(); }, 1, 0},
      {"Ctrl+PgDn", [](PopupTest& t) { t.Key(VK_NEXT, kModCtrl).Enter(); }, 9, 0},
      {"a letter past the leading blanks", [](PopupTest& t) { t.Type("c").Enter(); }, 3, 0},
      {"the same letter again finds the next", [](PopupTest& t) { t.Type("cc").Enter(); }, 5, 0},
      {"no further item: a beep, then the search starts again",
       [](PopupTest& t) { t.Type("ccc").Enter(); }, 0, 2},
      {"and again", [](PopupTest& t) { t.Type("cccc").Enter(); }, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.keys(*this);
    EXPECT_EQ(Run(kNine), c.result);
    EXPECT_EQ(SelectedMenuText, c.result == 0 ? "" : kNine[c.result - 1]);
    EXPECT_EQ(Count("beep"), c.beeps);
  }
}

TEST_F(PopupTest, AMenuWithoutItemsBeepsAtEveryKey) {
  Key(VK_DOWN).Enter();
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(Said(), (Trace{"beep", "beep", "beep"}));
  Esc();
  EXPECT_EQ(Run({}), 0);
}

TEST_F(PopupTest, ItemsAreSpokenFromTheirRecordingOrTheirText) {
  std::ofstream(sounds_ + "/MNDOIS.wav", std::ios::binary) << "RIFF";
  // A file named only ".wav" is no item's recording: an item without one is spoken.
  std::ofstream(sounds_ + "/.wav", std::ios::binary) << "RIFF";
  OpenPopupMenu(1, 1, 20, 5, 1);
  AddPopupItem("", "Um");
  AddPopupItem("MNDOIS", "Dois");
  AddPopupItem("MNNADA", "Tres");
  Key(VK_DOWN).Key(VK_RIGHT).Key(VK_DOWN).Enter();
  ClearTrace();
  EXPECT_EQ(RunPopupMenu(), 3);
  EXPECT_EQ(Said(), (Trace{"text:Um", "wave:MNDOIS", "spell:Dois", "text:Tres"}));
}

TEST_F(PopupTest, SortingKeepsEachItemsNumber) {
  const std::vector<std::string> items = {"Zebra", "\xC1gua", "abacaxi", "Banana"};
  Enter();
  EXPECT_EQ(Run(items, true), 3);  // abacaxi, added third, is shown first
  EXPECT_EQ(SelectedMenuText, "abacaxi");
  Key(VK_DOWN).Enter();
  EXPECT_EQ(Run(items, true), 2);  // then the accented A
  Key(VK_END).Enter();
  EXPECT_EQ(Run(items, true), 1);
}

TEST_F(PopupTest, EveryItemIsShownBelowALowBoxAndTheScreenComesBack) {
  // A screen of letters, one cell of its own colour, the cursor elsewhere.
  TextAttribute = 0x07;
  for (int r = 1; r <= 25; ++r) WriteAt(1, r, std::string(80, static_cast<char>('a' + r % 26)));
  TextAttribute = 0x2C;
  WriteAt(3, 7, "cor");
  TextAttribute = 0x07;
  MoveCursorTo(3, 20);
  const Cells before = Screen();
  // The kind menu: a box of two rows with three items.
  std::vector<std::string> shown;
  uint8_t highlight = 0;
  Then([&] {
    for (int r = 5; r <= 8; ++r) shown.push_back(ScreenRow(r).substr(0, 11));
    highlight = GetScreenAttr(1, 5);
  });
  Key(VK_DOWN).Key(VK_DOWN).Esc();
  OpenPopupMenu(1, 5, 10, 2, 0);
  AddPopupItem("", "\xC1udio");
  AddPopupItem("",
               "V\xED"
               "deo");
  AddPopupItem("", "Imagem");
  EXPECT_EQ(RunPopupMenu(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"\xC1udio     f",
                                             "V\xED"
                                             "deo     g",
                                             "Imagem    h", std::string(11, 'i')}));
  EXPECT_EQ(highlight, 0x0E);  // yellow on the menu's black
  EXPECT_EQ(Said(), (Trace{"text:\xC1udio",
                           "text:V\xED"
                           "deo",
                           "text:Imagem"}));
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(GetCursorColumn(), 3);
  EXPECT_EQ(GetCursorRow(), 20);
  EXPECT_EQ(TextAttribute, 0x07);
}

TEST_F(PopupTest, TheHighlightIsWholeAndItemsScrollAtTheScreensLastRow) {
  TextAttribute = 0x07;
  for (int r = 1; r <= 25; ++r) WriteAt(1, r, std::string(80, static_cast<char>('a' + r % 26)));
  MoveCursorTo(3, 2);
  const Cells before = Screen();
  const std::vector<std::string> items = {
      "primeiro", "um item longo demais", "terceiro", "quarto",
      "quinto",   std::string(90, 'L'),  // wider than the screen from any column
  };
  // A box of 3 columns and 2 rows at row 22: four items are shown, down to the last row.
  std::vector<std::string> on_item_2, on_last_item;
  uint8_t last_highlight = 0;
  Key(VK_DOWN)
      .Then([&] {
        for (int r = 21; r <= 25; ++r) on_item_2.push_back(ScreenRow(r).substr(9, 22));
      })
      .Key(VK_END)
      .Then([&] {
        for (int r = 22; r <= 24; ++r) on_last_item.push_back(ScreenRow(r).substr(9, 3));
        on_last_item.push_back(ScreenRow(25).substr(9));
        on_last_item.push_back(ScreenRow(1));
        last_highlight = GetScreenAttr(80, 25);
      })
      .Enter();
  OpenPopupMenu(10, 22, 3, 2, 1);
  for (const std::string& item : items) AddPopupItem("", item);
  EXPECT_EQ(RunPopupMenu(), 6);
  EXPECT_EQ(on_item_2, (std::vector<std::string>{
                           std::string(22, 'v'),
                           "primeiro" + std::string(14, 'w'),  // was highlighted: whole
                           "um item longo demais" + std::string(2, 'x'),
                           "ter" + std::string(19, 'y'),
                           "qua" + std::string(19, 'z'),
                       }));
  // Scrolled so that the last item is on the last row, highlighted up to the screen's edge;
  // the screen itself did not scroll.
  EXPECT_EQ(on_last_item, (std::vector<std::string>{"ter", "qua", "qui", std::string(71, 'L'),
                                                    std::string(80, 'b')}));
  EXPECT_EQ(last_highlight, 0x1E);  // yellow on the menu's blue
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(GetCursorColumn(), 3);
  EXPECT_EQ(GetCursorRow(), 2);
}

TEST_F(PopupTest, TheBoxIsMovedOntoTheScreen) {
  const struct {
    int32_t column, row, width, height;
    int32_t drawn_column, drawn_row;
  } cases[] = {
      {30, 20, 51, 10, 29, 16},  // ends on column 79, ends on the last row
      {1, 1, 80, 3, 1, 1},       // as wide as the screen: stays in column 1
      {5, 30, 10, 2, 5, 24},
      {0, 0, 10, 40, 1, 1},  // taller than the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    for (int r = 1; r <= 25; ++r) WriteAt(1, r, "0123456789" + std::string(70, '.'));
    const Cells before = Screen();
    Then([&] { EXPECT_EQ(GetScreenChar(c.drawn_column, c.drawn_row), 'X'); }).Enter();
    OpenPopupMenu(c.column, c.row, c.width, c.height, 1);
    AddPopupItem("", "X");
    EXPECT_EQ(RunPopupMenu(), 1);
    EXPECT_EQ(Screen(), before);
  }
}

TEST_F(PopupTest, RunningWithoutAnOpenMenuChoosesNothing) {
  AddPopupItem("", "solto");
  EXPECT_EQ(RunPopupMenu(), 0);
  EXPECT_EQ(SelectedMenuText, "");
  EXPECT_EQ(Said(), Trace{});
}

TEST_F(PopupTest, TheScreenReviewKeyTypedAheadKeepsItsAlt) {
  // Down and Ctrl+Alt+F9 typed together: the review is asked by the key's own Alt, whatever
  // is held when the menu reads it.
  Then([this] {
    ws.PressKey(VK_DOWN);
    ws.PressKey(VK_F9, kModCtrl | kModAlt);
  });
  Esc();  // ends the review
  Enter();
  EXPECT_EQ(Run(kNine), 2);
  EXPECT_EQ(Count("beep"), 3);  // the review's entry and its two at the end
}

TEST_F(PopupTest, ReserveLinesMakesRoomBelowTheCursor) {
  for (int r = 1; r <= 25; ++r) WriteAt(1, r, "linha " + std::to_string(r));
  MoveCursorTo(7, 20);
  ReserveLines(10);
  EXPECT_EQ(GetCursorRow(), 15);
  EXPECT_EQ(GetCursorColumn(), 7);
  EXPECT_EQ(ScreenRow(15).substr(0, 8), "linha 20");
  EXPECT_EQ(ScreenRow(25), std::string(80, ' '));
  MoveCursorTo(4, 3);
  ReserveLines(10);
  EXPECT_EQ(GetCursorRow(), 3);
  EXPECT_EQ(ScreenRow(3).substr(0, 8), "linha 8 ");
}

}  // namespace
}  // namespace zf_test
