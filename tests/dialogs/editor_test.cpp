// The speaking line editor on the fake console: what each key does to the field, what is said,
// what the screen and the clipboard show, and the ending key the caller gets.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "console/kxamplia.h"
#include "speech/dialogs/kxedit.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {
namespace {

using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;
using platform::VK_BACK;
using platform::VK_DELETE;
using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_INSERT;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_UP;
constexpr uint8_t VK_F1 = 0x70, VK_F2 = 0x71, VK_F4 = 0x73, VK_F9 = 0x78, VK_F12 = 0x7B;

class EditorTest : public DialogFixture {
 protected:
  // Edits `text` at (5, 3) in a field of `length` cells shown `width` wide.
  uint8_t Edit(std::string& text, int32_t length = 20, int32_t width = 10, bool editable = true) {
    ClearTrace();
    const uint8_t key = EditLineSpoken(text, 5, 3, length, width, editable);
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(GetCursorColumn(), 5);
    EXPECT_EQ(GetCursorRow(), 3);
    return key;
  }
  EditorTest& Shifted(uint8_t virtual_key, int times = 1) {
    for (int i = 0; i < times; ++i) Key(virtual_key, kModShift);
    return *this;
  }
};

TEST_F(EditorTest, TypedCharactersAreEchoedAndEnterEnds) {
  std::string text;
  Type("abc").Enter();
  EXPECT_EQ(Edit(text), 13);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(Said(), (Trace{"char:a", "char:b", "char:c"}));
  EXPECT_EQ(ScreenRow(3).substr(4, 11), "abc        ");
  // F4 switches the echo off and on.
  text.clear();
  Key(VK_F4).Type("d").Key(VK_F4).Type("e").Enter();
  EXPECT_EQ(Edit(text), 13);
  EXPECT_EQ(text, "de");
  EXPECT_EQ(Said(), (Trace{"wave:_FALDLG", "wave:_FALACI", "char:e"}));
}

TEST_F(EditorTest, KeysWithoutAnEditingMeaningEndAndAreReturned) {
  const struct {
    const char* name;
    std::function<void(EditorTest&)> key;
    uint8_t result;
  } cases[] = {
      {"ENTER", [](EditorTest& t) { t.Enter(); }, 13},
      {"ESC", [](EditorTest& t) { t.Esc(); }, 27},
      {"TAB", [](EditorTest& t) { t.Key(0x09, 0, 9); }, 9},
      {"Ctrl+ENTER", [](EditorTest& t) { t.Key(VK_RETURN, kModCtrl, 13); }, 10},
      {"Ctrl+B", [](EditorTest& t) { t.Ctrl('B'); }, 2},
      {"Up", [](EditorTest& t) { t.Key(VK_UP); }, 72},
      {"Down", [](EditorTest& t) { t.Key(VK_DOWN); }, 80},
      {"F2", [](EditorTest& t) { t.Key(VK_F2); }, 60},
      {"Ctrl+F9 without Alt", [](EditorTest& t) { t.Key(VK_F9, kModCtrl); }, 102},
      {"Alt with a digit is ignored", [](EditorTest& t) { t.Key('1', kModCtrl | kModAlt).Enter(); },
       13},
      {"Ctrl+Alt+F9 reviews the screen",
       [](EditorTest& t) { t.Key(VK_F9, kModCtrl | kModAlt).Esc().Enter(); }, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "x";
    c.key(*this);
    EXPECT_EQ(Edit(text), c.result);
    EXPECT_EQ(text, "x");
  }
}

TEST_F(EditorTest, AProposedTextIsReplacedByTypingAndKeptByAMove) {
  std::string text = "velho";
  Type("novo").Enter();
  Edit(text);
  EXPECT_EQ(text, "novo");
  EXPECT_EQ(Count("click"), 2);
  text = "velho";
  Key(VK_RIGHT).Type("x").Enter();
  Edit(text);
  EXPECT_EQ(text, "vxelho");
  EXPECT_EQ(Words(), (Trace{"char:v", "char:x"}));
}

TEST_F(EditorTest, EditingKeys) {
  const struct {
    const char* name;
    const char* before;
    std::function<void(EditorTest&)> keys;
    const char* after;
    int beeps;
  } cases[] = {
      {"Backspace", "abc", [](EditorTest& t) { t.Key(VK_END).Key(VK_BACK, 0, 8); }, "ab", 0},
      {"Backspace at the start", "abc", [](EditorTest& t) { t.Key(VK_BACK, 0, 8); }, "abc", 1},
      {"Delete", "abc", [](EditorTest& t) { t.Key(VK_RIGHT).Key(VK_DELETE); }, "ac", 0},
      {"Delete after the last cell stays in the field", "abcde",
       [](EditorTest& t) { t.Key(VK_END).Key(VK_DELETE).Key(VK_DELETE); }, "abcde", 2},
      {"Ctrl+D blanks to the end", "abcde",
       [](EditorTest& t) { t.Key(VK_RIGHT).Key(VK_RIGHT).Ctrl('D'); }, "ab", 0},
      {"Ctrl+Y blanks the field", "abcde", [](EditorTest& t) { t.Ctrl('Y'); }, "", 0},
      {"Ctrl+S keeps from the cursor on", "abcde",
       [](EditorTest& t) { t.Key(VK_RIGHT).Key(VK_RIGHT).Ctrl('S').Type("x"); }, "xcde", 0},
      {"Ctrl+U gives back the text at entry", "abc", [](EditorTest& t) { t.Type("zzz").Ctrl('U'); },
       "abc", 3},
      {"typing into a full field beeps and changes nothing", "abcde",
       [](EditorTest& t) { t.Key(VK_RIGHT).Type("x"); }, "abcde", 1},
      {"typing at the end of a full field", "abcde", [](EditorTest& t) { t.Key(VK_END).Type("x"); },
       "abcde", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.before;
    c.keys(*this);
    Enter();
    Edit(text, 5 + 3 * (std::string(c.before).size() > 5));
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(Count("beep"), c.beeps);
  }
}

TEST_F(EditorTest, CtrlBackspaceDeletesFromTheWordsStartToTheNextWord) {
  // From each cursor position: the field left, the cells deleted, the cursor after, and the
  // sounds of the moves (to the word's start when the cell before the cursor is not blank, to
  // the next word, back).
  const struct {
    const char* before;
    int32_t cursor;
    const char* after;
    const char* deleted;
    int32_t cursor_after;
    Trace moves;
  } cases[] = {
      {"abc def", 1, "def", "abc ", 1, {"click", "click"}},  // at a word: nothing before it
      {"abc def", 2, "def", "abc ", 1, {"click", "click", "click"}},  // inside: from its start
      {"abc def", 4, "def", "abc ", 1, {"click", "click", "click"}},  // just after it
      {"abc def", 5, "abc", "def", 5, {"beep", "click"}},  // the last word: to the text's end
      {"abc def", 7, "abc", "def", 5, {"click", "beep", "click"}},
      {"abc def", 8, "abc", "def", 5, {"click", "beep", "click"}},
      {"abc def", 9, "abc def", "", 9, {"beep", "click"}},     // among the blanks after the text
      {"abc  def", 5, "abc def", " ", 5, {"click", "click"}},  // between two blanks
      {"12ab 3", 3, "ab 3", "12", 1, {"click", "click", "click"}},  // digits: a word of their own
      {"   abc", 1, "abc", "   ", 1, {"click", "beep"}},            // blanks before the first word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " at " + std::to_string(c.cursor));
    std::string text = c.before;
    Key(VK_HOME);
    for (int32_t i = 1; i < c.cursor; ++i) Key(VK_RIGHT);
    Then([this] { ClearTrace(); }).Key(VK_BACK, kModCtrl, 8).Ctrl('K').Enter();
    Edit(text, 12, 12);
    EXPECT_EQ(text, c.after);
    // Each deleted character is spoken, the first after "_DEL"; Ctrl+K tells the cursor.
    Trace said = c.moves;
    for (const char* d = c.deleted; *d != '\0'; ++d) {
      if (d == c.deleted) said.push_back("wave:_DEL");
      said.push_back("char:" + std::string(1, *d));
    }
    said.push_back("text:" + std::to_string(c.cursor_after));
    EXPECT_EQ(Said(), said);
  }
  // As typed: the word after the cursor goes, the one before it stays.
  std::string text;
  Type("abc def").Key(VK_HOME).Key(VK_RIGHT, kModCtrl).Key(VK_BACK, kModCtrl, 8).Enter();
  Edit(text, 12, 12);
  EXPECT_EQ(text, "abc");
}

TEST_F(EditorTest, AFieldThatIsNotEditableIsOnlyRead) {
  ws.set_clipboard("colado");
  std::string text = "fixo";
  Type("x").Key(VK_DELETE).Key(VK_BACK, 0, 8).Ctrl('Y').Ctrl('V').Key(VK_RIGHT).Enter();
  Edit(text, 20, 10, false);
  EXPECT_EQ(text, "fixo");
  EXPECT_EQ(Count("click"), 2);  // the proposed text's two clicks, and nothing blanked
}

TEST_F(EditorTest, SelectionCopyAndPaste) {
  std::string text;
  // Shift+Right typed ahead three times: each keeps its Shift.
  Type("abc def")
      .Key(VK_HOME)
      .Then([this] {
        for (int i = 0; i < 3; ++i) ws.PressKey(VK_RIGHT, kModShift);
      })
      .Key(VK_INSERT, kModCtrl)
      .Enter();
  Edit(text);
  EXPECT_EQ(ws.clipboard(), "abc");
  // Without a selection the text up to its end, with a line end.
  Key(VK_INSERT, kModCtrl).Enter();
  Edit(text);
  EXPECT_EQ(ws.clipboard(), "abc def\r\n");
  // Two cells selected with Shift+Left are replaced by the clipboard's first line; its
  // control characters become blanks.
  ws.set_clipboard("X\tY\r\nsegunda");
  text = "123456";
  Key(VK_END);
  Shifted(VK_LEFT, 2).Ctrl('V').Enter();
  Edit(text);
  EXPECT_EQ(text, "1234X Y");
  // Shift+Insert without a selection inserts at the cursor and deletes nothing.
  ws.set_clipboard("Q");
  text = "abcdef";
  Key(VK_RIGHT).Key(VK_RIGHT).Key(VK_INSERT, kModShift).Enter();
  Edit(text);
  EXPECT_EQ(text, "abQcdef");
  // Shift+Delete deletes the selection, Delete alone one character.
  text = "abcdef";
  Shifted(VK_RIGHT, 2).Key(VK_DELETE, kModShift).Key(VK_DELETE).Enter();
  Edit(text);
  EXPECT_EQ(text, "def");
}

TEST_F(EditorTest, APasteThatDoesNotFitBeepsAndChangesNothing) {
  std::string text = "abc";
  ws.set_clipboard("12345");
  Key(VK_END).Ctrl('V').Enter();
  Edit(text, 6, 6);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(Count("beep"), 1);
  // Longer than the whole field, even into a blank one.
  ws.set_clipboard("1234567");
  text = "";
  Ctrl('V').Enter();
  Edit(text, 6, 6);
  EXPECT_EQ(text, "");
  ws.set_clipboard("123");
  text = "abc";
  Key(VK_END).Ctrl('V').Enter();
  Edit(text, 6, 6);
  EXPECT_EQ(text, "abc123");
}

TEST_F(EditorTest, WordsAreReadAndMovedOver) {
  std::string text = "casa 123 cpf -5";
  Key(VK_F1).Key(VK_F1).Key(VK_F1).Key(VK_F1).Key(VK_F1).Ctrl('K').Enter();
  Edit(text);
  EXPECT_EQ(Words(), (Trace{"text:casa", "text:123", "spell:cpf", "text:-5", "text:16"}));
  EXPECT_EQ(Count("beep"), 1);  // only blanks after the last word
  // Ctrl+Right to the end stays in the field; Ctrl+Left goes back word by word.
  text = "um dois";
  Key(VK_RIGHT, kModCtrl)
      .Ctrl('K')
      .Key(VK_RIGHT, kModCtrl)
      .Ctrl('K')
      .Key(VK_LEFT, kModCtrl)
      .Ctrl('K')
      .Key(VK_LEFT, kModCtrl)
      .Key(VK_LEFT, kModCtrl)
      .Ctrl('K')
      .Enter();
  Edit(text, 8, 8);
  EXPECT_EQ(Words(), (Trace{"text:4", "text:8", "text:4", "text:1"}));
  EXPECT_EQ(Said(), (Trace{"click", "text:4", "beep", "text:8", "click", "text:4", "click", "beep",
                           "text:1"}));
}

TEST_F(EditorTest, ArrowsSpeakTheCharacterAndAltRightItsName) {
  std::string text = "a1";
  Key(VK_RIGHT, kModAlt)
      .Key(VK_RIGHT, kModAlt)
      .Key(VK_RIGHT)
      .Key(VK_LEFT)
      .Key(VK_HOME)
      .Key(VK_LEFT)
      .Enter();
  Edit(text, 2, 2);
  EXPECT_EQ(Said(), (Trace{"wave:_FON97", "char:1", "beep", "char:1", "beep"}));
}

TEST_F(EditorTest, AWideFieldScrollsAndTheMagnifierShowsWhatIsOnTheScreen) {
  SetMagnifier(1, 4);
  std::string text;
  std::string highlighted;
  Type("abcdefghijklmnop").Then([&] {
    // The character before the cursor is the one the magnifier highlights.
    for (const auto& draw : ws.draws()) {
      if (draw.font == MagnifierFont &&
          draw.foreground == PaletteColor(static_cast<ColourIndex>(MagnifierCursorColor))) {
        highlighted = draw.text;
      }
    }
    EXPECT_EQ(ScreenRow(3).substr(4, 6), "lmnop ");
  });
  Enter();
  Edit(text, 20, 5);
  EXPECT_EQ(highlighted, "p");
  EXPECT_EQ(text, "abcdefghijklmnop");
  EXPECT_EQ(ScreenRow(3).substr(4, 6), "abcde ");  // drawn from its start at the end
  SetMagnifier(1, 0);
}

TEST_F(EditorTest, FieldsAtTheScreensEdges) {
  // From column 79 on the field is still one cell wide.
  std::string text;
  Type("xy").Enter();
  ClearTrace();
  EditField(text, 79, 5, 10, true);
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(GetScreenChar(79, 5), 'x');
  EXPECT_EQ(GetScreenChar(80, 5), ' ');
  // On the last row the last cell is never written, so the screen never scrolls.
  WriteAt(1, 1, "topo");
  text = std::string(80, 'z');
  Key(VK_END).Enter();
  EditLineSpoken(text, 1, 25, 80, 80, true);
  EXPECT_EQ(ScreenRow(1).substr(0, 4), "topo");
  EXPECT_EQ(GetScreenChar(80, 25), ' ');
}

TEST_F(EditorTest, ReadLineSpokenGivesTheLineOrNothingOnEsc) {
  MoveCursorTo(10, 7);
  std::string text = "antigo";
  Type("linha").Enter();
  ReadLineSpoken(text);
  EXPECT_EQ(text, "linha");
  EXPECT_EQ(GetCursorRow(), 8);
  EXPECT_EQ(GetCursorColumn(), 1);
  MoveCursorTo(10, 12);
  Type("apagar").Esc();
  ReadLineSpoken(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ScreenRow(12), std::string(80, ' '));
  EXPECT_EQ(GetCursorRow(), 13);
}

class EditorOpenTest : public EditorTest {
 protected:
  EditorOpenTest() {
    // It writes its arguments aside, then renames them: the file is whole once it is there.
    const std::string script = programs.Write(
        "browser",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    chmod(script.c_str(), 0755);
    more_settings_ = "[QUILAR]\nPROG.HTM=" + script + "\n";
  }
  zftest::TempFolder programs;
};

TEST_F(EditorOpenTest, F12OpensTheWordAtTheCursorWithoutItsMarks) {
  std::string text = "veja <https://exemplo.org/a>. agora";
  Key(VK_RIGHT, kModCtrl).Key(VK_F12).Enter();
  Edit(text, 40, 40);
  EXPECT_EQ(zftest::ReadWhenWritten(programs / "browser.args"), "https://exemplo.org/a\n");
  // On a blank there is no word.
  text = "a  b";
  Key(VK_RIGHT).Key(VK_F12).Enter();
  Edit(text);
  EXPECT_EQ(Count("beep"), 1);
}

TEST_F(EditorOpenTest, F12RunsAnExecutableFileOfTheCurrentFolder) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(programs.path());
  zftest::WriteRunRecorder(programs, "converte");
  zftest::WriteRunRecorder(programs, "outro");
  zftest::WriteRunRecorder(programs, "terceiro");
  const std::string up = "../" + std::filesystem::path(programs.path()).filename().string();
  const struct {
    std::string field, record, ran;
  } cases[] = {
      {"rode converte agora", "converte", "./converte 0\n"},
      // A path from the current folder keeps its leading dots; the marks around it go.
      {"rode <./outro>.", "outro", "./outro 0\n"},
      {"rode " + up + "/terceiro", "terceiro", up + "/terceiro 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::string text = c.field;
    Key(VK_RIGHT, kModCtrl).Key(VK_F12).Enter();
    Edit(text, 40, 40);
    // Started from the current folder with nothing but its own name.
    EXPECT_EQ(zftest::ReadWhenWritten(programs / (c.record + ".ran")), c.ran);
    EXPECT_EQ(Count("beep"), 0);
  }
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace zf_test
