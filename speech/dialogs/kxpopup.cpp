// The pop-up menu. One menu exists at a time. Its items are drawn one per row from the box's
// first row down to the screen's last, whatever the box's height, and scroll to keep the current
// item in view; moving past either end beeps and leaves a position outside the items, from which
// ENTER chooses nothing. Everything the menu may write is saved when it opens and given back
// when it closes.
#include "speech/dialogs/kxpopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/kxamplia.h"
#include "platform/cp1252.h"
#include "platform/window.h"
#include "speech/dialogs/videoquil.h"
#include "speech/kxfala.h"

std::string SelectedMenuText;

namespace {

constexpr int32_t kScreenColumns = 80;
constexpr ColourIndex kItemColour = 15;       // white
constexpr ColourIndex kHighlightColour = 14;  // yellow
constexpr uint8_t kEnter = 13, kEsc = 27;
constexpr uint8_t kFocusLost = 223;

int32_t ScreenRows() { return ConsoleScreenSize.rows; }

struct MenuItem {
  int32_t Number;
  std::string MessageId;
  std::string Text;
};

std::vector<MenuItem> g_items;
int32_t MenuColumn = 1;
int32_t MenuRow = 1;
int32_t MenuWidth = 1;
int32_t MenuTopItem = 1;

// What the menu may write, and the console's state when the menu opened. The items run down to
// the screen's last row and a highlighted item may be wider than the box, so the saved area
// reaches from the box's top-left cell to the screen's last row and last column.
struct PopupBox {
  bool open = false;
  int32_t Column = 1, Row = 1, Right = 1, Bottom = 1;
  std::vector<uint8_t> chars, attrs;
  uint8_t attribute = 0;
  CursorPosition cursor{0, 0};
};
PopupBox g_box;

int32_t ItemCount() { return static_cast<int32_t>(g_items.size()); }
int32_t RowOf(int32_t item) { return MenuRow + item - MenuTopItem; }

// An item's row: its text in the menu's width, cut or filled with blanks.
void WriteItemRow(int32_t item) {
  std::string cells = g_items[item - 1].Text;
  cells.resize(static_cast<size_t>(MenuWidth), ' ');
  MoveCursorTo(MenuColumn, RowOf(item));
  SetForegroundColor(kItemColour);
  WriteConsoleText(cells);
}

// An item's whole text, whatever the menu's width; it stops at the screen's right edge, where
// it would wrap onto the next row (and scroll the whole screen from the last row).
void WriteWholeItem(int32_t item, ColourIndex colour) {
  const std::string& text = g_items[item - 1].Text;
  MoveCursorTo(MenuColumn, RowOf(item));
  SetForegroundColor(colour);
  WriteConsoleText(text.substr(0, static_cast<size_t>(kScreenColumns - MenuColumn + 1)));
}

// Every item from MenuTopItem on, one a row, down to the screen's last row.
void DrawMenuItems() {
  for (int32_t i = MenuTopItem; i <= ItemCount() && RowOf(i) <= ScreenRows(); ++i) {
    WriteItemRow(i);
  }
}

void ScrollMenuTo(int32_t current) {
  const int32_t top = MenuTopItem;
  if (current >= 1 && current < MenuTopItem) {
    MenuTopItem = current;
  } else if (RowOf(current) > ScreenRows()) {
    MenuTopItem = current - (ScreenRows() - MenuRow);
  }
  if (MenuTopItem != top) DrawMenuItems();
}

void AnnounceItem(int32_t current, bool spell) {
  ScrollMenuTo(current);
  WriteWholeItem(current, kHighlightColour);
  MoveCursorTo(MenuColumn, RowOf(current));
  const MenuItem& item = g_items[current - 1];
#if !ZF_CLASSIC
  ShowMagnified(item.Text, 0);
#endif
  if (spell) {
    SpellText(item.Text);
  } else if (!item.MessageId.empty() && MessageWaveExists(item.MessageId)) {
    PlayMessageWave(item.MessageId);
  } else {
    SpeakText(item.Text);
  }
}

uint8_t UpperAsciiByte(uint8_t c) {
  return static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(c)));
}

bool StartsASearch(uint8_t key) {
  const uint8_t u = UpperAsciiByte(key);
  return (u >= 1 && u <= 26) || u == '*' || u == '+' || u == '-' || u == '/' ||
         (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z');
}

// The next item whose text, leading blanks aside, begins with the key; after the last item
// when there is none (the search does not wrap within one press).
int32_t SearchInitial(int32_t current, uint8_t key) {
  if (current > ItemCount()) current = 0;
  const uint8_t wanted = UpperAsciiByte(key);
  while (++current <= ItemCount()) {
    const std::string& text = g_items[current - 1].Text;
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos && UpperAsciiByte(static_cast<uint8_t>(text[first])) == wanted) {
      break;
    }
  }
  return current;
}

int32_t RunMenu(int32_t start) {
  SelectedMenuText.clear();
  DrawMenuItems();
  if (ItemCount() >= 1) ScrollMenuTo(1);
  int32_t current = start;
  uint8_t key = ' ', extended = ' ';
  for (;;) {
    if (current >= 1 && current <= ItemCount()) WriteWholeItem(current, kItemColour);
    bool spell = false;
    if (key == 0) {
      switch (extended) {
        case 72:  // Up
          --current;
          break;
        case 80:  // Down
        case 9:
          ++current;
          break;
        case 73:  // PgUp
          current -= 10;
          break;
        case 81:  // PgDn
          current += 10;
          break;
        case 71:   // Home
        case 132:  // Ctrl+PgUp
          current = 1;
          break;
        case 79:   // End
        case 118:  // Ctrl+PgDn
          current = ItemCount();
          break;
        case 77:  // Right: the item spelled
          spell = true;
          break;
        case 102:  // Ctrl+F9; with Alt, the screen review
#if !ZF_CLASSIC
          if (LastKeyHeld(platform::VK_MENU)) ReviewScreen();
#endif
          break;
        default:
          break;
      }
    } else if (key == kFocusLost) {
      while (!IsKeyWaiting()) platform::Windows().WaitMessage();
    } else if (key != kEnter && key != kEsc && StartsASearch(key)) {
      current = SearchInitial(current, key);
    }
    current = std::clamp(current, 0, ItemCount() + 1);
    if (current == 0 || current == ItemCount() + 1) {
      PlayBeep();
    } else if (key != kEsc && key != kEnter) {
      AnnounceItem(current, spell);
    }
    if (key == kEsc || key == kEnter) break;
    key = WaitForKey();
    extended = ' ';
    StopSpeaking();  // the previous item's speech ends at once
    if (key == 0) extended = WaitForKey();
  }
  int32_t result = 0;
  if (key != kEsc && current >= 1 && current <= ItemCount()) {
    WriteWholeItem(current, kHighlightColour);
    SetForegroundColor(kItemColour);
    result = g_items[current - 1].Number;
    SelectedMenuText = g_items[current - 1].Text;
  }
  g_items.clear();
  return result;
}

// Writes the saved cells back exactly, attributes included.
void RestoreBox() {
  const int32_t width = g_box.Right - g_box.Column + 1;
  size_t at = 0;
  for (int32_t row = g_box.Row; row <= g_box.Bottom; ++row) {
    MoveCursorTo(g_box.Column, row);
    int32_t c = 0;
    while (c < width) {
      const uint8_t attr = g_box.attrs[at + c];
      int32_t run = 1;
      while (c + run < width && g_box.attrs[at + c + run] == attr) ++run;
      TextAttribute = attr;
      WriteConsoleText(&g_box.chars[at + c], static_cast<uint16_t>(run));
      c += run;
    }
    at += static_cast<size_t>(width);
  }
}

}  // namespace

void OpenPopupMenu(int32_t column, int32_t row, int32_t width, int32_t height,
                   ColourIndex background) {
  g_box.cursor = ConsoleCursor;
  width = std::clamp(width, 1, kScreenColumns);
  height = std::clamp(height, 1, ScreenRows());
  if (column + width > kScreenColumns) column = kScreenColumns - width;
  column = std::max(column, 1);  // a box as wide as the screen starts in its first column
  if (row + height > ScreenRows()) row = ScreenRows() - height + 1;
  row = std::max(row, 1);
  g_box.Column = column;
  g_box.Row = row;
  g_box.attribute = TextAttribute;
  SetBackgroundColor(background);
  MenuColumn = column;
  MenuRow = row;
  MenuWidth = width;
  MenuTopItem = 1;
  g_items.clear();
  g_box.Right = kScreenColumns;
  g_box.Bottom = ScreenRows();
  g_box.chars.clear();
  g_box.attrs.clear();
  for (int32_t r = g_box.Row; r <= g_box.Bottom; ++r) {
    for (int32_t c = g_box.Column; c <= g_box.Right; ++c) {
      g_box.chars.push_back(GetScreenChar(c, r));
      g_box.attrs.push_back(GetScreenAttr(c, r));
    }
  }
  g_box.open = true;
}

void AddPopupItem(const std::string& message_id, const std::string& text) {
  if (g_items.size() == g_items.capacity()) g_items.reserve(g_items.size() + 100);
  g_items.push_back(MenuItem{ItemCount() + 1, message_id, text});
}

void SortPopupItems() {
  // An exchange sort, as the family's lists have always been sorted: equal keys are never
  // exchanged, but an exchange may carry an item past its equals.
  std::vector<std::string> keys;
  keys.reserve(g_items.size());
  for (const MenuItem& item : g_items)
    keys.push_back(UpperCaseLatin(UpperCaseNoAccents(item.Text)));
  auto greater = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
      return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
    });
  };
  for (size_t i = 0; i + 1 < g_items.size(); ++i) {
    for (size_t j = i + 1; j < g_items.size(); ++j) {
      if (greater(keys[i], keys[j])) {
        std::swap(keys[i], keys[j]);
        std::swap(g_items[i], g_items[j]);
      }
    }
  }
}

int32_t RunPopupMenu() {
  if (!g_box.open) {
    // No menu was opened: there is no box to draw in or to give back.
    g_items.clear();
    SelectedMenuText.clear();
    return 0;
  }
  const int32_t result = RunMenu(1);
  RestoreBox();
  g_box.open = false;
  g_box.chars.clear();
  g_box.attrs.clear();
  TextAttribute = g_box.attribute;
  ConsoleCursor = g_box.cursor;
#if !ZF_CLASSIC
  ClearMagnifier();
#endif
  return result;
}

void ReserveLines(int32_t count) {
  const int32_t column = GetCursorColumn();
  for (int32_t i = 0; i < count; ++i) WriteConsoleText("\r\n");
  MoveCursorTo(column, GetCursorRow() - count);
}
