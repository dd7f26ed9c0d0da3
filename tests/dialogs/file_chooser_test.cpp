// The file chooser and the file-name entry: browsing, choosing, searching and marking in the
// list, what it leaves behind (the screen, the current folder), and the names it gives back.
#include <filesystem>

#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxfilelist.h"
#include "tests/dialogs/file_dialog_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;
using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RIGHT;
using platform::VK_UP;

class FileChooserTest : public FileDialogFixture {
 protected:
  void SetUp() override {
    FileDialogFixture::SetUp();
    SearchText.clear();
  }
  // The chooser over `path_mask` in rows 5 to 14 from column 3; the result and its form on
  // disk.
  std::string Choose(const std::string& path_mask, int32_t left = 3, int32_t top = 5,
                     int32_t right = 80, int32_t bottom = 14) {
    on_disk_ = "unset";
    std::string result = "unset";
    SelectFileFromList(left, top, right, bottom, path_mask, 32, 0, result, &on_disk_);
    EXPECT_TRUE(ScriptDone()) << "keys left over";
    return result;
  }
  // The row of the list showing the highlighted entry (yellow), 0 when none.
  static int HighlightedRow(int left = 4) {
    for (int r = 1; r <= 25; ++r) {
      if (Foreground(left, r) == 14 && GetScreenChar(left, r) != ' ') return r;
    }
    return 0;
  }
  void MakeAbc() {
    for (const char* name : {"c.mp3", "a.mp3", "b.mp3", ".h"}) MakeFile(name, name);
  }
  void Keys(std::initializer_list<uint8_t> virtual_keys) {
    for (uint8_t vk : virtual_keys) Key(vk);
  }

  std::string on_disk_;
};

TEST_F(FileChooserTest, DownDownEnterInTheCurrentFolderGivesTheBareName) {
  MakeAbc();
  EnterFilesFolder();
  FillScreen();
  const std::string before = Snapshot();
  const uint8_t attribute = TextAttribute;
  MoveCursorTo(7, 9);
  Key(VK_DOWN);
  Then([&] {
    EXPECT_EQ(Cells(5, 3, 10), " a.mp3  ");
    EXPECT_EQ(Cells(6, 3, 10), " b.mp3  ");
    EXPECT_EQ(Cells(7, 3, 10), " c.mp3  ");
    EXPECT_EQ(HighlightedRow(), 6);
    EXPECT_EQ(Said(), (Trace{"text:a.mp3", "text:b.mp3"}));
    for (int r = 5; r <= 14; ++r) EXPECT_EQ(ScreenRow(r).find(".h"), std::string::npos);
  });
  Enter();
  EXPECT_EQ(Choose(""), "b.mp3");
  EXPECT_EQ(on_disk_, "b.mp3");
  EXPECT_EQ(Content(on_disk_), "b.mp3");
  EXPECT_EQ(Snapshot(), before);  // the screen under the list is written back
  EXPECT_EQ(TextAttribute, attribute);
  EXPECT_EQ(GetCursorColumn(), 7);
  EXPECT_EQ(GetCursorRow(), 9);
  EXPECT_EQ(platform::CurrentFolderOnDisk(), fs::canonical(files_).string());
  EXPECT_EQ(ActiveFileList(), nullptr);
}

TEST_F(FileChooserTest, AnotherFolderGivesTheFullPathAndTheFolderStaysCurrent) {
  MakeAbc();
  MakeFile("sub/ab1.wav");
  MakeFile("sub/ab2.wav");
  MakeFile("sub/xy.wav");
  const std::string here = platform::CurrentFolderOnDisk();
  Key(VK_DOWN);
  Enter();
  // A folder and the first letters of a name list only those names.
  const std::string folder = fs::canonical(files_ / "sub").string();
  EXPECT_EQ(Choose(files_.string() + "/sub/ab"), folder + "/ab2.wav");
  EXPECT_EQ(on_disk_, folder + "/ab2.wav");
  EXPECT_EQ(platform::CurrentFolderOnDisk(), here);
}

TEST_F(FileChooserTest, TabEscapeAndTheEndsOfTheList) {
  MakeAbc();
  EnterFilesFolder();
  Tab();
  EXPECT_EQ(Choose(""), "@TAB@");
  Esc();
  EXPECT_EQ(Choose(""), "");
  EXPECT_EQ(on_disk_, "");
  // Up on the first entry beeps and leaves the position before it; ENTER there beeps too and
  // chooses nothing.
  ClearTrace();
  Key(VK_UP);
  Then([&] { EXPECT_EQ(HighlightedRow(), 0); });
  Enter();
  EXPECT_EQ(Choose(""), "");
  EXPECT_EQ(Count("beep"), 2);
  // Down past the last entry beeps; PgDn from the first leaves the position after the last.
  ClearTrace();
  Keys({VK_DOWN, VK_DOWN, VK_DOWN});
  Enter();
  EXPECT_EQ(Choose(""), "");
  EXPECT_EQ(Count("beep"), 2);
  Key(VK_NEXT);
  Key(VK_PRIOR);  // back before the first
  Key(VK_END);
  Enter();
  EXPECT_EQ(Choose(""), "c.mp3");
  Keys({VK_END, VK_HOME});
  Enter();
  EXPECT_EQ(Choose(""), "a.mp3");
}

TEST_F(FileChooserTest, AKeyWithoutMeaningRedrawsAndAnnouncesAgain) {
  MakeAbc();
  EnterFilesFolder();
  Key(VK_DOWN);
  Then([&] {
    MoveCursorTo(4, 5);
    WriteConsoleText("garbage");
  });
  Type("q");  // ends the step; a new one redraws the window and goes on from b.mp3
  Then([&] {
    EXPECT_EQ(Cells(5, 3, 10), " a.mp3  ");
    EXPECT_EQ(HighlightedRow(), 6);
  });
  Key(platform::VK_F1);
  Key(VK_DOWN);
  Enter();
  EXPECT_EQ(Choose(""), "c.mp3");
}

TEST_F(FileChooserTest, RightSpellsTheNameLeftHasNoShortNameToSpell) {
  MakeFile("ab");
  EnterFilesFolder();
  Key(VK_RIGHT);
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"text:ab", "spell:ab"}));
    ClearTrace();
  });
  Key(VK_LEFT);
  Then([&] { EXPECT_EQ(Said(), (Trace{"beep"})); });
  Esc();
  EXPECT_EQ(Choose(""), "");
}

TEST_F(FileChooserTest, SearchByPrefixRepeatAndNotFound) {
  for (const char* name : {"abc.mp3", "casa.mp3", "\xC7\xE3o.mp3", "cal.mp3", "zzz.mp3"}) {
    MakeFile(platform::NativePath(name));
  }
  EnterFilesFolder();
  // Sorted: abc, cal, Ção (CAO), casa, zzz. From abc, "ca" finds cal.
  Key(kVkF5);
  Type("ca");
  Enter();
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"text:abc.mp3", "wave:_BUSCAR", "char:c", "char:a", "wave:_ACHEI",
                             "text:cal.mp3"}));
    EXPECT_EQ(SearchText, "CA");
    EXPECT_EQ(HighlightedRow(), 6);
    ClearTrace();
  });
  // Ctrl+F5 repeats from the next entry: Ção (its accent folded away), then casa.
  Key(kVkF5, platform::kModCtrl);
  Then([&] { EXPECT_EQ(HighlightedRow(), 7); });
  Key(kVkF5, platform::kModCtrl);
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"wave:_ACHEI", "text:\xC7\xE3o.mp3", "wave:_ACHEI", "text:casa.mp3"}));
  });
  Enter();
  EXPECT_EQ(Choose(""), "casa.mp3");
  // No further match: "_NAOACH" and the position stays. The search does not wrap.
  Key(VK_END);
  Key(VK_UP);
  Then([&] { ClearTrace(); });
  Key(kVkF5, platform::kModCtrl);
  Then([&] { EXPECT_EQ(Said(), (Trace{"wave:_NAOACH", "text:casa.mp3"})); });
  Enter();
  EXPECT_EQ(Choose(""), "casa.mp3");
  // Searching Ç finds the name stored with the accented capital.
  Key(kVkF5);
  Type("\xE7");
  Enter();
  Enter();
  EXPECT_EQ(Choose(""), "cal.mp3");
  EXPECT_EQ(SearchText, "C");
}

TEST_F(FileChooserTest, RepeatingWithoutASearchTextFindsNothing) {
  MakeAbc();
  EnterFilesFolder();
  Key(kVkF5, platform::kModCtrl);
  Then([&] { EXPECT_EQ(Said(), (Trace{"text:a.mp3", "wave:_NAOACH", "text:a.mp3"})); });
  Enter();
  EXPECT_EQ(Choose(""), "a.mp3");
}

TEST_F(FileChooserTest, TypingTheSearchText) {
  MakeAbc();
  EnterFilesFolder();
  // Backspace on nothing beeps; an extended key beeps and is dropped; Backspace says "_DEL"
  // and the removed character; ESC gives up with two beeps and leaves the position.
  Key(VK_DOWN);
  Key(kVkF5);
  Key(platform::VK_BACK, 0, 8);
  Key(VK_LEFT);
  Type("cx");
  Key(platform::VK_BACK, 0, 8);
  Then([&] {
    EXPECT_EQ(Said(), (Trace{"text:a.mp3", "text:b.mp3", "wave:_BUSCAR", "beep", "beep", "char:c",
                             "char:x", "wave:_DEL", "char:x"}));
  });
  Esc();
  Then([&] { ClearTrace(); });
  Enter();
  EXPECT_EQ(Choose(""), "b.mp3");
  EXPECT_EQ(SearchText, "");
  // An empty text searches nothing.
  Key(kVkF5);
  Enter();
  Enter();
  EXPECT_EQ(Choose(""), "a.mp3");
  EXPECT_EQ(Said(), (Trace{"text:a.mp3", "wave:_BUSCAR", "text:a.mp3"}));
}

TEST_F(FileChooserTest, MarksChangeColoursButNotTheResult) {
  MakeAbc();
  EnterFilesFolder();
  Type(" ");  // marks a.mp3 (rows: a 5, b 6, c 7)
  Key(VK_DOWN);
  Then([&] {
    EXPECT_EQ(Foreground(4, 5), 2);
    EXPECT_EQ(HighlightedRow(), 6);
  });
  Type("*");
  Then([&] { EXPECT_EQ(Foreground(4, 7), 2); });
  Type("/");
  Then([&] {
    EXPECT_EQ(Foreground(4, 5), 15);
    EXPECT_EQ(Foreground(4, 7), 15);
  });
  // A marked entry is announced with a beep before its name.
  Type("+");
  Key(VK_UP);
  Then([&] { ClearTrace(); });
  Key(VK_DOWN);
  Then([&] {
    EXPECT_EQ(Count("beep"), 1);
    ClearTrace();
  });
  Type("-");
  Key(VK_UP);
  Key(VK_DOWN);
  Then([&] { EXPECT_EQ(Count("beep"), 0); });
  Type(" ");
  Type(" ");
  Enter();
  EXPECT_EQ(Choose(""), "b.mp3");
}

TEST_F(FileChooserTest, ShiftMarksWhileMoving) {
  for (const char* name : {"a", "b", "c", "d", "e"}) MakeFile(name);  // rows 5 to 9
  EnterFilesFolder();
  // Shift+Down on an unmarked entry beeps, marks it and the next one, and moves there (which
  // is announced with a beep, being marked); again: no first beep.
  Key(VK_DOWN, platform::kModShift);
  Then([&] {
    EXPECT_EQ(Count("beep"), 2);
    EXPECT_EQ(Foreground(4, 5), 2);
    EXPECT_EQ(HighlightedRow(), 6);
    ClearTrace();
  });
  Key(VK_DOWN, platform::kModShift);
  Then([&] {
    EXPECT_EQ(Count("beep"), 1);  // only the announcement's
    EXPECT_EQ(Foreground(4, 6), 2);
    EXPECT_EQ(HighlightedRow(), 7);
    ClearTrace();
  });
  // Shift+Up on a marked entry clicks, unmarks it and moves up.
  Key(VK_UP, platform::kModShift);
  Then([&] {
    EXPECT_EQ(Said().front(), "click");
    EXPECT_EQ(Foreground(4, 7), 15);
  });
  // Shift+End marks to the end, Shift+Home unmarks from the start to the current entry.
  Key(VK_END, platform::kModShift);
  Then([&] {
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(Foreground(4, r), 2) << r;
  });
  Key(VK_UP);
  Key(VK_HOME, platform::kModShift);
  Then([&] {
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(Foreground(4, r), 15) << r;
    EXPECT_EQ(Foreground(4, 9), 2);
  });
  // With Shift, PgDn past the end marks what it passes and touches nothing beyond the list.
  Key(VK_NEXT, platform::kModShift);
  Key(VK_HOME);
  Then([&] {
    for (int r = 6; r <= 9; ++r) EXPECT_EQ(Foreground(4, r), 2) << r;
  });
  Enter();
  EXPECT_EQ(Choose(""), "a");
}

TEST_F(FileChooserTest, FoldersThatCannotBeEnteredAndEmptyLists) {
  MakeAbc();
  const std::string here = platform::CurrentFolderOnDisk();
  EXPECT_EQ(Choose(files_.string() + "/missing/"), "");
  EXPECT_EQ(Choose(files_.string() + "/zzz"), "");
  fs::create_directory(files_ / "empty");
  EXPECT_EQ(Choose(files_.string() + "/empty/"), "");
  EXPECT_EQ(on_disk_, "");
  EXPECT_EQ(platform::CurrentFolderOnDisk(), here);
}

TEST_F(FileChooserTest, TheRectangleStaysOnTheScreen) {
  MakeAbc();
  EnterFilesFolder();
  FillScreen();
  const std::string before = Snapshot();
  // Rows past the screen (no room was reserved): the list ends on row 25 and, reaching the
  // right edge, at column 79.
  Keys({VK_DOWN, VK_DOWN});
  Then([&] {
    EXPECT_EQ(Cells(25, 70, 80).substr(0, 7), " c.mp3 ");
    EXPECT_EQ(GetScreenChar(80, 25), static_cast<uint8_t>(before[(24 * 80 + 79) * 2]));
  });
  Enter();
  EXPECT_EQ(Choose("", 70, 23, 80, 40), "c.mp3");
  EXPECT_EQ(Snapshot(), before);
  // A rectangle without rows opens nothing and leaves the folder alone.
  EXPECT_EQ(Choose("", 1, 10, 80, 9), "");
  EXPECT_EQ(Choose("", 1, 30, 80, 40), "");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(FileChooserTest, ClosingTheWindowInTheListStillRestoresTheFolder) {
  MakeAbc();
  const std::string here = platform::CurrentFolderOnDisk();
  Key(VK_DOWN);
  Then([&] { ws.PostQuitMessage(0); });
  std::string result;
  EXPECT_THROW(SelectFileFromList(1, 1, 80, 10, files_.string() + "/", 32, 0, result),
               platform::HaltRequested);
  EXPECT_EQ(platform::CurrentFolderOnDisk(), here);
  EXPECT_EQ(ActiveFileList(), nullptr);
}

// Names that could be read as options, quoted, with a line break, blanks or bytes that are
// not UTF-8 (or not Windows-1252) come back as names that open.
TEST_F(FileChooserTest, HostileNamesRoundTripToAFileThatOpens) {
  const std::string names[] = {"-rf.mp3",
                               "--help",
                               "a\"b'c.mp3",
                               "line\nbreak.mp3",
                               " blank .mp3",
                               "latin1-\xE9.mp3",
                               "\xE6\x97\xA5\xE6\x9C\xAC.mp3",
                               "\xC5\x82\xC3\xB3"
                               "d\xC5\xBA.mp3"};
  for (const std::string& name : names) MakeFile("hostile/" + name, name);
  const std::string folder = fs::canonical(files_ / "hostile").string() + "/";
  int chosen = 0;
  for (size_t i = 0; i < std::size(names); ++i) {
    for (size_t k = 0; k < i; ++k) Key(VK_DOWN);
    Enter();
    const std::string shown = Choose(files_.string() + "/hostile/");
    ASSERT_EQ(on_disk_.rfind(folder, 0), 0u) << shown;
    EXPECT_EQ(Content(on_disk_), on_disk_.substr(folder.size())) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown, platform::ShownFileName(on_disk_));
    ++chosen;
  }
  EXPECT_EQ(chosen, 8);
}

class FileNameEntryTest : public FileDialogFixture {
 protected:
  // ReadFileName at (5, 3) with `rows` rows for the list; the name and its form on disk.
  std::string Read(int32_t rows = 10) {
    MoveCursorTo(5, 3);
    on_disk_ = "unset";
    std::string name = "unset";
    ReadFileName(rows, name, &on_disk_);
    EXPECT_TRUE(ScriptDone()) << "keys left over";
    return name;
  }
  std::string on_disk_;
};

TEST_F(FileNameEntryTest, TypedNamesComeBackAsTyped) {
  Type("  Can\xE7\xE3o.mp3");
  Enter();
  EXPECT_EQ(Read(), "  Can\xE7\xE3o.mp3");
  EXPECT_EQ(on_disk_, "  Can\xC3\xA7\xC3\xA3o.mp3");
  Type("abc");
  Esc();
  EXPECT_EQ(Read(), "");
  EXPECT_EQ(on_disk_, "");
  // Tab empties the field and goes on editing.
  Type("abc");
  Tab();
  Type("x");
  Enter();
  EXPECT_EQ(Read(), "x");
}

TEST_F(FileNameEntryTest, AnEmptyFieldBrowsesTheCurrentFolder) {
  for (const char* name : {"b.mp3", "a.mp3", ".h"}) MakeFile(name);
  EnterFilesFolder();
  Key(VK_DOWN);
  Then([&] { EXPECT_EQ(Cells(3, 5, 11), " a.mp3 "); });  // the list opens at the field
  Key(VK_DOWN);
  Enter();
  EXPECT_EQ(Read(), "b.mp3");
  EXPECT_EQ(on_disk_, "b.mp3");
}

TEST_F(FileNameEntryTest, AFolderTypedWithoutItsSeparatorIsListed) {
  MakeFile("m\xC3\xBAsica/ab1.mp3");
  MakeFile("m\xC3\xBAsica/ab2.mp3");
  MakeFile("m\xC3\xBAsica/x.mp3");
  const std::string folder = (files_ / "m\xC3\xBAsica").string();
  const std::string typed = files_.string() + "/m\xFAsica";  // as the program holds text
  Type(typed);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Enter();
  EXPECT_EQ(Read(), typed + "/ab2.mp3");
  EXPECT_EQ(on_disk_, fs::canonical(folder).string() + "/ab2.mp3");
  EXPECT_EQ(Content(on_disk_), "x");
  // A folder and the first letters of a name list only those names.
  Type(typed + "/a");
  Key(VK_UP);
  Key(VK_END);
  Enter();
  EXPECT_EQ(Read(), typed + "/ab2.mp3");
}

TEST_F(FileNameEntryTest, TabAndEscapeInTheList) {
  MakeFile("sub/a.mp3");
  const std::string typed = files_.string() + "/sub/";
  // Tab clicks twice and gives an empty field at the same place.
  Type(typed);
  Key(VK_DOWN);
  Tab();
  Then([&] {
    EXPECT_EQ(Count("click"), 2);
    EXPECT_EQ(GetCursorColumn(), 5);
    EXPECT_EQ(GetCursorRow(), 3);
  });
  Type("z");
  Enter();
  EXPECT_EQ(Read(), "z");
  // ESC in the list gives the folder typed so far; so does a folder with no such file.
  Type(typed);
  Key(VK_DOWN);
  Esc();
  EXPECT_EQ(Read(), typed);
  EXPECT_EQ(on_disk_, typed);
  Type(typed + "zz");
  Key(VK_DOWN);
  EXPECT_EQ(Read(), typed);
}

TEST_F(FileNameEntryTest, NoRoomForTheListKeepsWhatWasTyped) {
  MakeFile("a.mp3");
  EnterFilesFolder();
  Type("a.m");
  Key(VK_DOWN);
  Then([&] { EXPECT_EQ(Count("beep"), 1); });
  Key(VK_END);  // the field is given again, whole
  Type("p3");
  Enter();
  EXPECT_EQ(Read(0), "a.mp3");
  EXPECT_EQ(Content(on_disk_), "x");
}

TEST_F(FileNameEntryTest, ANameOutsideWindows1252OpensFromWhatItGives) {
  MakeFile("sub/\xE6\x97\xA5\xE6\x9C\xAC.mp3", "japanese");
  Type(files_.string() + "/sub");
  Key(VK_DOWN);
  Enter();
  const std::string shown = Read();
  EXPECT_EQ(shown, files_.string() + "/sub/??.mp3");
  EXPECT_EQ(Content(on_disk_), "japanese");
}

}  // namespace
}  // namespace zf_test
