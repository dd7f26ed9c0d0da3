// The screen review. A review position (row, column; 1-based, the column may be 81, just after
// the row) moves over the console's cells while the console itself stays as it was; every
// move answers with speech, a click or a beep. Reading stops as soon as a key is waiting.
#include "speech/dialogs/videoquil.h"

#include <string>

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "speech/kxfala.h"

namespace {

// Searched by F5 and again by Ctrl+F5, also in a later review: kept for the whole run.
std::string ScreenSearchText;

constexpr int32_t kColumns = 80;  // the review treats every row as 80 columns wide
constexpr uint8_t kEsc = 27;

int32_t RowCount() { return ConsoleScreenSize.rows; }

// The review position, owned by one ReviewScreen.
int32_t g_row = 1;
int32_t g_column = 1;

uint8_t ReviewCharAt(int32_t row, int32_t column) {
  if (row < 1 || row > RowCount() || column < 1 || column > kColumns) return ' ';
  return GetScreenChar(column, row);
}

uint8_t ReviewAttrAt(int32_t row, int32_t column) {
  if (row < 1 || row > RowCount() || column < 1 || column > kColumns) return 0;
  return GetScreenAttr(column, row);
}

bool IsWordChar(uint8_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // The accented letters of Portuguese and the n with tilde, in both cases.
  static constexpr std::string_view kAccented =
      "\xE0\xE1\xE2\xE3\xE7\xE9\xEA\xED\xF1\xF3\xF4\xF5\xFA"
      "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD1\xD3\xD4\xD5\xDA";
  return kAccented.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsConsonantsOnly(const std::string& text) {
  static constexpr std::string_view kConsonants = "BCDFGHJKLMNPQRSTVWXYZ";
  for (char c : text) {
    if (kConsonants.find(platform::UpperAscii(c)) == std::string_view::npos) return false;
  }
  return true;
}

bool IsFieldSeparator(uint8_t c) {
  return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223);
}

void BeepClickBeep() {
  PlayBeep();
  PlayClick();
  PlayBeep();
}

void DrainKeyBuffer() {
  while (IsKeyWaiting()) WaitForKey();
}

// The key after the 0 of an extended key is its code: a reader that only wanted a plain key
// takes it too, so that it does not become the next command.
void DropExtendedCode(uint8_t key) {
  if (key == 0) WaitForKey();
}

// The whole screen: every row's 80 cells followed by CR LF, trailing blanks kept.
std::string ScreenText() {
  std::string text;
  text.reserve(static_cast<size_t>(RowCount()) * (kColumns + 2));
  for (int32_t r = 1; r <= RowCount(); ++r) {
    for (int32_t c = 1; c <= ConsoleScreenSize.columns; ++c)
      text += static_cast<char>(GetScreenChar(c, r));
    text += "\r\n";
  }
  return text;
}

void MagnifyReviewLine(int32_t row, int32_t column) {
#if !ZF_CLASSIC
  std::string text;
  for (int32_t c = 1; c <= kColumns; ++c) text += static_cast<char>(ReviewCharAt(row, c));
  size_t first = 0;
  while (first < text.size() && static_cast<uint8_t>(text[first]) < 33) ++first;
  text.erase(0, first);
  const auto removed = static_cast<int32_t>(first);
  ShowMagnified(text, column <= removed ? 1 : column - removed);
#else
  (void)row;
  (void)column;
#endif
}

void SpeakReviewChar(int32_t row, int32_t column) { SpeakChar(ReviewCharAt(row, column)); }

void ReviewGoLineEnd() {
  int32_t last = kColumns;
  while (last >= 1 && ReviewCharAt(g_row, last) == ' ') --last;
  g_column = last + 1;
}

// The word at or after the review column, spoken; the column ends just after it. False when
// nothing was left to read on the row.
bool ReadReviewWord() {
  while (ReviewCharAt(g_row, g_column) == ' ' && g_column < kColumns) ++g_column;
  if (g_column >= kColumns) return false;
  std::string word;
  const uint8_t first = ReviewCharAt(g_row, g_column);
  word += static_cast<char>(first);
  MoveCursorTo(g_column, g_row);
  ++g_column;
  // Any character starts a word, but only a word character goes on with more: "(casa)" is
  // read as three pieces.
  if (IsWordChar(first)) {
    while (g_column <= kColumns && IsWordChar(ReviewCharAt(g_row, g_column))) {
      word += static_cast<char>(ReviewCharAt(g_row, g_column));
      MoveCursorTo(g_column, g_row);
      ++g_column;
    }
  }
  if (word.size() == 1) {
    int32_t run = 1;
    while (g_column <= kColumns && ReviewCharAt(g_row, g_column) == first) {
      if (word.size() < 3) word += static_cast<char>(first);
      ++run;
      ++g_column;
    }
    SpeakText(word);
    if (run > 3) {
      PlayClick();
      PlayClick();
      PlayClick();
    }
  } else if (IsConsonantsOnly(word)) {
    SpellText(word);
  } else {
    SpeakText(word);
  }
  return true;
}

void ReadScreenRegion(int32_t from_row, int32_t from_column, int32_t to_row, int32_t to_column,
                      bool restore) {
  if (from_row == to_row && to_column < from_column) {
    PlayBeep();
    return;
  }
  const int32_t saved_row = g_row, saved_column = g_column;
  g_column = from_column;
  for (int32_t r = from_row; r <= to_row; ++r) {
    g_row = r;
    const int32_t last = r == to_row ? to_column : kColumns;
    MagnifyReviewLine(g_row, GetCursorColumn());
    if (SpeechEngineOpen) {
      std::string segment;
      for (int32_t c = g_column; c <= last; ++c)
        segment += static_cast<char>(ReviewCharAt(g_row, c));
      SpeakText(segment);
    } else {
      while (g_column <= last) {
        if (!ReadReviewWord()) break;
        while (g_column <= last && ReviewCharAt(g_row, g_column) == ' ') ++g_column;
        if (IsKeyWaiting()) break;
      }
    }
    if (IsKeyWaiting()) break;  // the key stays queued and becomes the next command
    g_column = 1;
    PlayClick();
  }
  IsSpeaking();  // a waiting key stops what is still being said
  if (to_column >= kColumns) ReviewGoLineEnd();
  if (restore) {
    g_row = saved_row;
    g_column = saved_column;
  }
}

struct FieldBounds {
  int32_t start, end;
};

// The widest run of the review row around the review column whose cells share the column's
// attribute and hold no separator.
FieldBounds FindFieldBounds() {
  if (IsFieldSeparator(ReviewCharAt(g_row, g_column))) return {g_column + 1, g_column - 1};
  const uint8_t attr = ReviewAttrAt(g_row, g_column);
  auto inside = [&](int32_t c) {
    return c >= 1 && c <= kColumns && ReviewAttrAt(g_row, c) == attr &&
           !IsFieldSeparator(ReviewCharAt(g_row, c));
  };
  int32_t start = g_column, end = g_column;
  while (inside(start - 1)) --start;
  while (inside(end + 1)) ++end;
  return {start, end};
}

enum class Region { kScreen, kLine, kField };
enum class Span { kWhole, kToCursor, kFromCursor };

void ReadRegion(Span part, Region region) {
  const int32_t row = g_row, column = g_column;
  switch (region) {
    case Region::kScreen:
      if (part == Span::kWhole) ReadScreenRegion(1, 1, RowCount(), kColumns, false);
      if (part == Span::kToCursor) ReadScreenRegion(1, 1, row, column - 1, false);
      if (part == Span::kFromCursor) ReadScreenRegion(row, column, RowCount(), kColumns, false);
      break;
    case Region::kLine:
      if (part == Span::kWhole) ReadScreenRegion(row, 1, row, kColumns, true);
      if (part == Span::kToCursor) ReadScreenRegion(row, 1, row, column - 1, true);
      if (part == Span::kFromCursor) ReadScreenRegion(row, column, row, kColumns, true);
      break;
    case Region::kField: {
      const FieldBounds f = FindFieldBounds();
      if (part == Span::kWhole) ReadScreenRegion(row, f.start, row, f.end, true);
      if (part == Span::kToCursor) ReadScreenRegion(row, f.start, row, column, true);
      if (part == Span::kFromCursor) ReadScreenRegion(row, column, row, f.end, true);
      break;
    }
  }
}

void ReadReviewLine() { ReadRegion(Span::kWhole, Region::kLine); }

void ReviewNextField() {
  const FieldBounds f = FindFieldBounds();
  g_column = f.end + 2;  // past the separator
  if (g_column > kColumns) {
    ReviewGoLineEnd();
  } else {
    PlayClick();
  }
}

void ReviewPreviousField() {
  const FieldBounds f = FindFieldBounds();
  g_column = f.start - 2;
  PlayClick();
}

void ReviewPreviousWord() {
  --g_column;
  while (g_column >= 1 && ReviewCharAt(g_row, g_column) == ' ') --g_column;
  if (g_column < 1) {
    PlayBeep();
    g_column = 1;
    return;
  }
  while (g_column >= 1 && ReviewCharAt(g_row, g_column) != ' ') --g_column;
  if (g_column < 1) {
    PlayBeep();
  } else {
    PlayClick();
  }
  ++g_column;
}

void ReviewNextWord() {
  while (g_column < kColumns + 1 && ReviewCharAt(g_row, g_column) != ' ') ++g_column;
  while (g_column < kColumns + 1 && ReviewCharAt(g_row, g_column) == ' ') ++g_column;
  if (g_column == kColumns + 1) {
    PlayBeep();
    ReviewGoLineEnd();
  } else {
    PlayClick();
  }
}

bool IsAsciiLetter(uint8_t c) {
  const auto u = static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(c)));
  return u >= 'A' && u <= 'Z';
}

void ReviewFirstTextLine() {
  for (int32_t r = 1; r <= RowCount(); ++r) {
    for (int32_t c = 1; c <= kColumns; ++c) {
      if (IsAsciiLetter(ReviewCharAt(r, c))) {
        g_row = r;
        g_column = c;
        return;
      }
    }
  }
}

void ReviewLastTextLine() {
  for (int32_t r = RowCount(); r >= 1; --r) {
    for (int32_t c = kColumns; c >= 1; --c) {
      if (IsAsciiLetter(ReviewCharAt(r, c))) {
        g_row = r;
        g_column = c;
        return;
      }
    }
  }
}

void AskReviewPosition() {
  SpeakText("Entre linha e coluna");
  int32_t digits[4];
  for (int32_t& d : digits) {
    const uint8_t key = WaitForKey();
    if (key < '0' || key > '9') {
      DropExtendedCode(key);
      PlayBeep();
      PlayBeep();
      return;
    }
    SpeakChar(key);
    d = key - '0';
  }
  g_row = 10 * digits[0] + digits[1];
  g_column = 10 * digits[2] + digits[3];
}

// Finds the search text after the review position (the console cursor shows it).
void SearchScreenText() {
  const int32_t cursor_row = GetCursorRow(), cursor_column = GetCursorColumn();
  for (int32_t r = cursor_row; r <= RowCount() && !ScreenSearchText.empty(); ++r) {
    std::string cells;
    for (int32_t c = 1; c <= kColumns; ++c) cells += static_cast<char>(ReviewCharAt(r, c));
    if (r == cursor_row) {
      for (int32_t c = 1; c <= cursor_column && c <= kColumns; ++c) cells[c - 1] = '\0';
    }
    const size_t at = cells.find(ScreenSearchText);
    if (at != std::string::npos) {
      g_row = r;
      g_column = static_cast<int32_t>(at) + 1;
      PlayClick();
      return;
    }
  }
  PlayBeep();
  PlayBeep();
}

void AskScreenSearchText() {
  SpeakText("Qual texto");
  ScreenSearchText.clear();
  for (;;) {
    const uint8_t key = WaitForKey();
    if (key == kEsc) return;  // what was typed stays as the search text
    if (key == 13) break;
    if (key == 0) {
      // An extended key is no character of the text.
      DropExtendedCode(key);
      PlayBeep();
    } else if (key == 8) {
      if (!ScreenSearchText.empty()) {
        PlayMessageWave("_DEL");
        SpeakChar(static_cast<uint8_t>(ScreenSearchText.back()));
        ScreenSearchText.pop_back();
      }
    } else {
      ScreenSearchText += static_cast<char>(key);
      SpeakChar(key);
    }
  }
  SearchScreenText();
}

void RunTwoLetterReadCommand(uint8_t first_key) {
  char first = platform::UpperAscii(static_cast<char>(first_key));
  if (first == 'L') first = 'T';
  if (first != 'F' && first != 'I' && first != 'T') {
    BeepClickBeep();
    return;
  }
  const uint8_t second_key = WaitForKey();
  DropExtendedCode(second_key);
  const char second = platform::UpperAscii(static_cast<char>(second_key));
  if (second != 'C' && second != 'L' && second != 'T') {
    BeepClickBeep();
    return;
  }
  const Span part = first == 'T'   ? Span::kWhole
                    : first == 'I' ? Span::kToCursor
                                   : Span::kFromCursor;
  const Region region = second == 'T'   ? Region::kScreen
                        : second == 'L' ? Region::kLine
                                        : Region::kField;
  ReadRegion(part, region);
}

void HandleExtendedKey(uint8_t code) {
  switch (code) {
    case 72:  // Up
      --g_row;
      g_column = 1;
      if (g_row >= 1) {
        ReadReviewLine();
      } else {
        PlayBeep();
        g_row = 1;
      }
      break;
    case 80:  // Down
      ++g_row;
      g_column = 1;
      PlayClick();
      if (g_row <= RowCount()) {
        ReadReviewLine();
      } else {
        PlayBeep();
        g_row = RowCount();
      }
      break;
    case 73:  // PgUp
      g_row = 1;
      g_column = 1;
      ReadReviewLine();
      break;
    case 81:  // PgDn
      g_row = RowCount();
      g_column = 1;
      ReadReviewLine();
      break;
    case 132:  // Ctrl+PgUp
      ReviewFirstTextLine();
      ReadReviewLine();
      break;
    case 118:  // Ctrl+PgDn
      ReviewLastTextLine();
      ReadReviewLine();
      break;
    case 75:  // Left
      if (g_column > 1) {
        SpeakReviewChar(g_row, g_column - 1);
      } else {
        PlayBeep();
      }
      --g_column;
      break;
    case 77:  // Right
      SpeakReviewChar(g_row, g_column);
      ++g_column;
      break;
    case 71:  // Home
      g_column = 1;
      break;
    case 79:  // End
      ReviewGoLineEnd();
      break;
    case 115:  // Ctrl+Left
      ReviewPreviousWord();
      break;
    case 116:  // Ctrl+Right
      ReviewNextWord();
      break;
    case 59:  // F1
      if (!(SpeechEngineOpen && IsKeyWaiting())) ReadReviewWord();
      if (g_column >= kColumns) {
        PlayClick();
        ReviewGoLineEnd();
      }
      break;
    case 94:  // Ctrl+F1
      ReadRegion(Span::kWhole, Region::kField);
      break;
    case 15:
      ReviewPreviousField();
      break;
    case 63:  // F5
      AskScreenSearchText();
      break;
    case 98:  // Ctrl+F5
      SearchScreenText();
      break;
    case 64:  // F6
      AskReviewPosition();
      break;
    default:
      BeepClickBeep();
      break;
  }
}

void HandleKey(uint8_t key) {
  switch (key) {
    case 8:
      HandleExtendedKey(75);  // Backspace moves left like the arrow
      break;
    case 9:
      ReviewNextField();
      break;
    case 11:
    case 12:
      SpeakText(std::to_string(g_row) + " " + std::to_string(g_column));
      break;
    case 13:
      ++g_row;
      g_column = 1;
      PlayClick();
      break;
    case ' ':
      ReadReviewLine();
      break;
    case 3:
      CopyTextToClipboard(ScreenText());
      break;
    case kEsc:
      break;
    default:
      if (IsAsciiLetter(key)) {
        RunTwoLetterReadCommand(key);
      } else {
        BeepClickBeep();
      }
      break;
  }
}

// Each correction beeps and drops the keys typed ahead.
void KeepPositionOnScreen() {
  auto correct = [](int32_t& value, int32_t to) {
    value = to;
    PlayBeep();
    DrainKeyBuffer();
  };
  if (g_column < 1) correct(g_column, 1);
  if (g_column > kColumns + 1) correct(g_column, kColumns);
  if (g_row < 1) correct(g_row, 1);
  if (g_row > RowCount()) correct(g_row, RowCount());
}

}  // namespace

void ReviewScreen() {
  PlayBeep();
  g_row = GetCursorRow();
  g_column = GetCursorColumn();
  const CursorPosition saved_cursor = ConsoleCursor;
  uint8_t key = 0;
  do {
    MoveCursorTo(g_column, g_row);
    MagnifyReviewLine(g_row, g_column);
    key = WaitForKey();
    if (key == 0) {
      HandleExtendedKey(WaitForKey());
    } else {
      HandleKey(key);
    }
    KeepPositionOnScreen();
  } while (key != kEsc);
  PlayBeep();
  PlayBeep();
#if !ZF_CLASSIC
  ClearMagnifier();
#endif
  ConsoleCursor = saved_cursor;  // exactly, a pending wrap after column 80 included
}
