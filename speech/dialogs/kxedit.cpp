// The speaking line editor. The field keeps its length: inserting drops a blank at its end,
// deleting appends one. Positions are 1-based; the cursor may stand just after the last cell.
#include "speech/dialogs/kxedit.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/dialogs/kxedserv.h"
#include "speech/dialogs/videoquil.h"
#include "speech/kxfala.h"
#include "speech/kxnumero.h"

namespace {

constexpr ColourIndex kSelectionBackground = 8;  // dark grey
constexpr uint8_t kEsc = 27;

// Removed from both ends of the word that F12 opens.
bool IsWordTrim(uint8_t c) {
  static constexpr std::string_view kTrim = "\"(*-.<=>[_{";
  return kTrim.find(static_cast<char>(c)) != std::string_view::npos;
}
// Upper-case consonants; W and Y are not among them.
bool IsConsonant(uint8_t c) {
  static constexpr std::string_view kConsonants = "BCDFGHJKLMNPQRSTVXZ";
  return kConsonants.find(static_cast<char>(c)) != std::string_view::npos;
}
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Letters for word moves.
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
// "./" and "../" begin a path from the current folder: without its dots the word would name
// another file, from the root.
bool DotsBeginAPath(const std::string& word) {
  const size_t after_dots = word.find_first_not_of('.');
  return after_dots != 0 && after_dots != std::string::npos &&
         word[after_dots] == platform::kPathSeparator;
}
uint8_t Upper(uint8_t c) {
  return static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(c)));
}

class LineEditor {
 public:
  LineEditor(const std::string& text, int32_t column, int32_t row, int32_t max_length,
             int32_t width, bool editable)
      : column_(column), row_(row), editable_(editable) {
    length_ = std::clamp(max_length, 1, kMaxFieldLength);
    width_ = std::min(width, length_);
    const TextWindowRect& w = ConsoleTextWindow;
    // The last cell of the screen is never written: it would scroll the screen.
    if (row == w.bottom - w.top + 1 && column + width_ > w.right - w.left + 1) --width_;
    width_ = std::max(width_, 1);
    field_ = text.substr(0, static_cast<size_t>(length_));
    field_.resize(static_cast<size_t>(length_), ' ');
    undo_ = field_;
  }

  uint8_t Run(std::string& text) {
    uint8_t result = 0;
    bool ended = false;
    while (!ended) {
      Show();
      ended = HandleNextKey(result);
      first_key_ = false;
    }
#if !ZF_CLASSIC
    ClearMagnifier();
#endif
    MoveCursorTo(column_, row_);
    WriteConsoleText(field_.substr(0, static_cast<size_t>(width_)));
    MoveCursorTo(column_, row_);
    const size_t last = field_.find_last_not_of(' ');
    text = last == std::string::npos ? std::string() : field_.substr(0, last + 1);
    return result;
  }

 private:
  uint8_t Cell(int32_t position) const { return static_cast<uint8_t>(field_[position - 1]); }
  bool InField(int32_t position) const { return position >= 1 && position <= length_; }
  // Just after the last non-blank cell; 1 when the field is blank.
  int32_t AfterLastText() const {
    const size_t last = field_.find_last_not_of(' ');
    return last == std::string::npos ? 1 : static_cast<int32_t>(last) + 2;
  }

  // ---- The selection: the cells from the smaller end to the larger, the larger excluded. An
  // anchor without an end selects nothing.
  int32_t SelectionStart() const { return std::min(anchor_, SelectionEndOrAnchor()); }
  int32_t SelectionStop() const { return std::max(anchor_, SelectionEndOrAnchor()); }
  int32_t SelectionEndOrAnchor() const { return end_ != 0 ? end_ : anchor_; }
  bool HasSelection() const { return anchor_ != 0 && SelectionStart() != SelectionStop(); }
  void DropSelection() { anchor_ = end_ = 0; }

  // ---- Drawing -----------------------------------------------------------------------------
  void Show() {
    if (cursor_ < start_) start_ = cursor_;
    if (cursor_ - start_ > width_) start_ = cursor_ - width_;
    const std::string visible =
        field_.substr(static_cast<size_t>(start_ - 1), static_cast<size_t>(width_));
#if !ZF_CLASSIC
    // The magnifier shows what the screen shows of the field.
    ShowMagnified(visible, cursor_ - start_ + 1);
#endif
    MoveCursorTo(column_, row_);
    if (HasSelection()) {
      const int32_t stop = start_ + width_;
      const int32_t from = std::clamp(SelectionStart(), start_, stop);
      const int32_t to = std::clamp(SelectionStop(), start_, stop);
      WriteConsoleText(visible.substr(0, static_cast<size_t>(from - start_)));
      const uint8_t attribute = TextAttribute;
      SetBackgroundColor(kSelectionBackground);
      WriteConsoleText(
          visible.substr(static_cast<size_t>(from - start_), static_cast<size_t>(to - from)));
      TextAttribute = attribute;
      WriteConsoleText(visible.substr(static_cast<size_t>(to - start_)));
    } else {
      WriteConsoleText(visible);
    }
    if (width_ < ConsoleScreenSize.columns) ClearToLineEnd();
    MoveCursorTo(column_ + cursor_ - start_, row_);
  }

  // Writes the visible part again (after a deletion, before its character is spoken).
  void Redraw() {
    MoveCursorTo(column_, row_);
    WriteConsoleText(field_.substr(static_cast<size_t>(start_ - 1), static_cast<size_t>(width_)));
  }

  // ---- Keys ----------------------------------------------------------------------------------
  bool HandleNextKey(uint8_t& result) {
    uint8_t key = WaitForKey();
    StopSpeaking();
    if (key == 0) {
      const uint8_t code = WaitForKey();
      // Ctrl and Alt with Q, W or E queue their Alt code ahead of the character they type.
      if (code != 16 && code != 17 && code != 18) return HandleExtendedKey(code, result);
      key = WaitForKey();
    }
    return HandleCharacter(key, result);
  }

  bool HandleExtendedKey(uint8_t code, uint8_t& result) {
    const bool shift = LastKeyHeld(platform::VK_SHIFT);
    const bool alt = LastKeyHeld(platform::VK_MENU);
    if (shift) {
      if (anchor_ == 0) {
        anchor_ = cursor_;
        end_ = 0;
      }
    } else if (code != 254 && code != 255) {
      DropSelection();
    }
    switch (code) {
      case 59:  // F1; Alt+F1 ends
        if (alt) {
          result = 104;
          return true;
        }
        SpeakWord();
        break;
      case 62:  // F4
        TypingEcho = !TypingEcho;
        PlayMessageWave(TypingEcho ? "_FALACI" : "_FALDLG");
        break;
      case 66:  // F8
        SpeakCurrentTime();
        break;
      case 70:  // F12
        OpenWord();
        break;
      case 71:  // Home
        cursor_ = 1;
        break;
      case 75:  // Left
        if (cursor_ == 1) {
          PlayBeep();
        } else {
          --cursor_;
          SpeakChar(Cell(cursor_));
        }
        break;
      case 77:  // Right; with Alt, a letter's phonetic name
        if (!InField(cursor_)) {
          PlayBeep();
        } else {
          const uint8_t c = Cell(cursor_);
          if (alt && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            PlayMessageWave("_FON" + std::to_string(c));
          } else {
            SpeakChar(c);
          }
          ++cursor_;
        }
        break;
      case 79:  // End
        cursor_ = AfterLastText();
        break;
      case 83:  // Delete; with a selection, the selection
        if (HasSelection()) {
          DeleteSelection();
        } else {
          DeleteChar(true);
        }
        break;
      case 94:  // Ctrl+F1
        SpeakText(field_);
        break;
      case 97:  // Ctrl+F4
        ChangeSpeed();
        break;
      case 101:  // Ctrl+F8
        SpeakCurrentDate();
        break;
      case 102:  // Ctrl+F9; with Alt, the screen review
        if (!alt) {
          result = 102;
          return true;
        }
        ReviewScreen();
        break;
#if !ZF_CLASSIC
      case 104:  // Ctrl+F11
        SpeakBatteryStatus();
        break;
#endif
      case 115:  // Ctrl+Left
        PreviousWord();
        break;
      case 116:  // Ctrl+Right
        NextWord();
        break;
      case 254:  // Shift+Insert
        Paste();
        break;
      case 255:  // Ctrl+Insert
        Copy();
        break;
      default:
        if (code >= 120 && code <= 129) break;  // Alt with a digit
        result = code;
        return true;
    }
    if (shift) end_ = cursor_;
    return false;
  }

  bool HandleCharacter(uint8_t key, uint8_t& result) {
    if (key != 3 && key != 22 && key != 222 && key != 223) DropSelection();
    switch (key) {
#if !ZF_CLASSIC
      case 2:  // Ctrl+B
#endif
      case 9:   // TAB
      case 10:  // Ctrl+ENTER
      case 13:
      case kEsc:
        result = key;
        return true;
      case 3:  // Ctrl+C
        Copy();
        return false;
      case 4:  // Ctrl+D
        if (editable_) {
          std::fill(field_.begin() + (cursor_ - 1), field_.end(), ' ');
          PlayMessageWave("_APFCPO");
        }
        return false;
      case 8:  // BACKSPACE
        if (cursor_ == 1) {
          PlayBeep();
        } else {
          --cursor_;
          DeleteChar(true);
        }
        return false;
      case 11:  // Ctrl+K
        SpeakText(std::to_string(cursor_));
        return false;
      case 19:  // Ctrl+S
        if (editable_) {
          const std::string rest = field_.substr(static_cast<size_t>(cursor_ - 1));
          field_ = rest;
          field_.resize(static_cast<size_t>(length_), ' ');
          cursor_ = 1;
          PlayMessageWave("_APICPO");
        }
        return false;
      case 21:  // Ctrl+U
        if (editable_) {
          field_ = undo_;
          cursor_ = 1;
          PlayBeep();
          PlayBeep();
          PlayBeep();
        }
        return false;
      case 22:  // Ctrl+V
        Paste();
        return false;
      case 25:  // Ctrl+Y
        if (editable_) {
          std::fill(field_.begin(), field_.end(), ' ');
          PlayMessageWave("_CPOAPA");
          cursor_ = 1;
        }
        return false;
      case 28:  // Ctrl+\ (the field as dial tones)
        PlayDialTones(field_);
        return false;
      case 127:  // Ctrl+BACKSPACE
        DeleteWord();
        return false;
      case 222:  // focus gained
        while (IsSpeaking()) platform::Windows().WaitMessage();
        SpeakText(field_);
        return false;
      case 223:  // focus lost
        return false;
      default:
        Type(key);
        return false;
    }
  }

  // ---- Editing -------------------------------------------------------------------------------
  void Type(uint8_t key) {
    if (first_key_ &&
        field_.find_first_not_of(' ', static_cast<size_t>(cursor_ - 1)) != std::string::npos) {
      // A proposed text: a printable first key replaces it, a first move keeps it.
      PlayClick();
      PlayClick();
      if (key >= 32 && editable_) std::fill(field_.begin(), field_.end(), ' ');
    }
    if (key >= 32) InsertChar(key);
  }

  void InsertChar(uint8_t key) {
    if (!editable_) return;
    // A full field changes nothing: the last character is never pushed out.
    if (!InField(cursor_) || field_.back() != ' ') {
      PlayBeep();
      return;
    }
    field_.insert(field_.begin() + (cursor_ - 1), static_cast<char>(key));
    field_.pop_back();
    const int32_t screen_column = column_ + cursor_ - start_;
    if (cursor_ - start_ < width_) {
      MoveCursorTo(screen_column, row_);
      WriteConsoleChar(key);
    }
    if (TypingEcho) SpeakChar(key);
    ++cursor_;
  }

  // Removes the cell at the cursor; false when there is none (after the last cell).
  bool DeleteChar(bool say_deleted) {
    if (!editable_) return false;
    if (!InField(cursor_)) {
      PlayBeep();
      return false;
    }
    const uint8_t removed = Cell(cursor_);
    field_.erase(field_.begin() + (cursor_ - 1));
    field_.push_back(' ');
    Redraw();
    if (say_deleted) PlayMessageWave("_DEL");
    SpeakChar(removed);
    return true;
  }

  void DeleteCells(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (!DeleteChar(i == 0)) break;
    }
  }

  void DeleteSelection() {
    const int32_t from = SelectionStart(), stop = SelectionStop();
    cursor_ = from;
    DeleteCells(stop - from);
    // Nothing is left selected, whichever way the selection was made.
    anchor_ = end_ = cursor_;
  }

  // The word the cursor is in or at, with the blanks after it: from the word's start (or the
  // cursor, on a blank) to the start of the next word. Each move sounds its click or beep.
  void DeleteWord() {
    if (cursor_ > 1 && Cell(cursor_ - 1) != ' ') PreviousWord();
    const int32_t from = cursor_;
    NextWord();
    const int32_t to = cursor_;
    PreviousWord();
    // Back where the deletion starts even when the move back would land elsewhere (from a
    // blank it goes on to the word before), so that only the cells between are deleted.
    cursor_ = from;
    if (to > from) DeleteCells(to - from);
  }

  void Copy() {
    std::string text;
    if (HasSelection()) {
      text = field_.substr(static_cast<size_t>(SelectionStart() - 1),
                           static_cast<size_t>(SelectionStop() - SelectionStart()));
    } else {
      text = field_.substr(0, static_cast<size_t>(AfterLastText() - 1)) + "\r\n";
    }
    CopyTextToClipboard(text);
  }

  void Paste() {
    if (!editable_) return;
    // One byte more than the field holds tells a text that does not fit.
    std::vector<char> buffer(static_cast<size_t>(length_) + 2);
    PasteTextFromClipboard(buffer.data(), static_cast<int32_t>(buffer.size()));
    std::string pasted(buffer.data());
    pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
    for (char& c : pasted) {
      if (static_cast<uint8_t>(c) < 32) c = ' ';
    }
    std::string field = field_;
    if (first_key_) field.assign(field.size(), ' ');
    int32_t from = cursor_, stop = cursor_;
    if (HasSelection()) {
      from = SelectionStart();
      stop = SelectionStop();
    }
    std::string result = field.substr(0, static_cast<size_t>(from - 1)) + pasted +
                         field.substr(static_cast<size_t>(std::min(stop, length_ + 1) - 1));
    // Nothing is pasted when the field would have to cut a character off.
    const size_t last = result.find_last_not_of(' ');
    if (last != std::string::npos && last >= static_cast<size_t>(length_)) {
      PlayBeep();
      return;
    }
    if (first_key_) {
      PlayClick();
      PlayClick();
    }
    result.resize(static_cast<size_t>(length_), ' ');
    field_ = result;
    cursor_ = from;
    anchor_ = from;
    end_ = from + static_cast<int32_t>(pasted.size());
  }

  // ---- Words ---------------------------------------------------------------------------------
  void SpeakWord() {
    const int32_t saved = cursor_;
    while (InField(cursor_) && Cell(cursor_) == ' ') ++cursor_;
    if (!InField(cursor_)) {
      PlayBeep();
      cursor_ = saved;
      return;
    }
    const int32_t from = cursor_;
    const uint8_t first = Cell(cursor_);
    if (IsDigit(first) || first == '-') {
      ++cursor_;
      while (InField(cursor_) && IsDigit(Cell(cursor_))) ++cursor_;
      SpeakText(field_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(cursor_ - from)));
    } else if ((Upper(first) >= 'A' && Upper(first) <= 'Z') || first >= 128) {
      bool consonants_only = true;
      while (InField(cursor_) && ((Upper(Cell(cursor_)) >= 'A' && Upper(Cell(cursor_)) <= 'Z') ||
                                  Cell(cursor_) >= 128)) {
        consonants_only &= IsConsonant(Upper(Cell(cursor_)));
        ++cursor_;
      }
      const std::string word =
          field_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(cursor_ - from));
      if (consonants_only) {
        SpellText(word);
      } else {
        SpeakText(word);
      }
    } else {
      ++cursor_;
      SpellText(std::string(1, static_cast<char>(first)));
    }
  }

  void NextWord() {
    if (InField(cursor_)) {
      const uint8_t c = Cell(cursor_);
      if (IsDigit(c)) {
        while (InField(cursor_) && IsDigit(Cell(cursor_))) ++cursor_;
      } else if (c != ' ') {
        ++cursor_;
        while (InField(cursor_) && IsLetter(Cell(cursor_))) ++cursor_;
      }
      while (InField(cursor_) && Cell(cursor_) == ' ') ++cursor_;
    }
    if (!InField(cursor_)) {
      cursor_ = AfterLastText();
      PlayBeep();
    } else {
      PlayClick();
    }
  }

  void PreviousWord() {
    int32_t p = cursor_ - 1;
    while (p >= 1 && Cell(p) == ' ') --p;
    if (p < 1) {
      cursor_ = 1;
      PlayBeep();
      return;
    }
    if (IsDigit(Cell(p))) {
      while (p > 1 && IsDigit(Cell(p - 1))) --p;
    } else {
      while (p > 1 && IsLetter(Cell(p - 1))) --p;
    }
    cursor_ = p;
    PlayClick();
  }

  void OpenWord() {
    int32_t from = std::min(cursor_, length_), to = from;
    std::string word;
    if (Cell(from) != ' ') {
      while (from > 1 && Cell(from - 1) != ' ') --from;
      while (to < length_ && Cell(to + 1) != ' ') ++to;
      word = field_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
    }
    while (!word.empty() && IsWordTrim(static_cast<uint8_t>(word.front())) &&
           !DotsBeginAPath(word)) {
      word.erase(0, 1);
    }
    while (!word.empty() && IsWordTrim(static_cast<uint8_t>(word.back()))) word.pop_back();
    if (word.empty()) {
      PlayBeep();
    } else {
      OpenUrlOrFile(word);
    }
  }

  void ChangeSpeed() {
    PlayMessageWave("_VELOC");
    uint8_t key = 0;
    do {
      key = WaitForKeySpoken();
    } while (IsKeyWaiting());
    if (key == kEsc || key == 13) return;
    ShutdownSpeech();
    StartSpeech(key - 48, SoundFolder);
  }

  int32_t column_, row_;
  bool editable_;
  int32_t length_ = 1;
  int32_t width_ = 1;
  std::string field_, undo_;
  int32_t cursor_ = 1;
  int32_t start_ = 1;  // the first position shown
  int32_t anchor_ = 0, end_ = 0;
  bool first_key_ = true;
};

}  // namespace

uint8_t EditLineSpoken(std::string& text, int32_t column, int32_t row, int32_t max_length,
                       int32_t width, bool editable) {
  LineEditor editor(text, column, row, max_length, width, editable);
  return editor.Run(text);
}

uint8_t EditField(std::string& text, int32_t column, int32_t row, int32_t max_length,
                  bool editable) {
  const TextWindowRect& w = ConsoleTextWindow;
  const int32_t width = std::max(w.right - (w.left + column), 1);
  return EditLineSpoken(text, column, row, max_length, width, editable);
}

void ReadLineSpoken(std::string& text) {
  const int32_t column = GetCursorColumn(), row = GetCursorRow();
  text.clear();
  if (EditField(text, column, row, 255, true) == kEsc) {
    MoveCursorTo(column, row);
    WriteConsoleText(std::string(text.size(), ' '));
    MoveCursorTo(column, row);
    text.clear();
  }
  std::cout << "\r\n" << std::flush;
}
