// The file list: what it lists, how it sorts, how its window is drawn, scrolled, saved and
// written back.
#include <chrono>
#include <filesystem>

#include "speech/dialogs/kxfilelist.h"
#include "tests/dialogs/file_dialog_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class FileListTest : public FileDialogFixture {
 protected:
  std::vector<std::string> List(const std::string& masks, uint16_t attribute = 32) {
    EnterFilesFolder();
    BuildFileList(masks, attribute);
    return ListedNames();
  }
  static std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (const FileListEntry& e : *ActiveFileList()) names.push_back(e.EntryName);
    return names;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

using Names = std::vector<std::string>;

TEST_F(FileListTest, MasksAndTheAttributeFilter) {
  for (const char* name : {"a.mp3", "b.wav", "README", "c.mp3.part", ".hidden.mp3", "x.MP3"}) {
    MakeFile(name);
  }
  fs::create_directory(files_ / "folder.mp3");
  fs::create_symlink(files_ / "nowhere", files_ / "broken.mp3");  // a system entry
  // Empty masks: every plain file, names without a dot too; no hidden, system or folder.
  EXPECT_EQ(Sorted(List("")), (Names{"README", "a.mp3", "b.wav", "c.mp3.part", "x.MP3"}));
  // Masks in order, each a prefix pattern; a name matched twice is listed twice.
  const Names two = List("*.wav|*.mp3");
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[0], "b.wav");
  EXPECT_EQ(Sorted(Names(two.begin() + 1, two.end())), (Names{"a.mp3", "c.mp3.part", "x.MP3"}));
  EXPECT_EQ(List("a|a"), (Names{"a.mp3", "a.mp3"}));
  EXPECT_EQ(List("RE"), (Names{"README"}));
  EXPECT_TRUE(List("zzz").empty());
  // Attribute 16 lists the folder, 2 the hidden files; 2 with 32 asks for both bits, which
  // no entry here has.
  EXPECT_EQ(List("*.mp3", 16), (Names{"folder.mp3"}));
  EXPECT_EQ(List("", 2), (Names{".hidden.mp3"}));
  EXPECT_TRUE(List("", 2 | 32).empty());
}

TEST_F(FileListTest, UnreadableOrVanishedFolderListsNothing) {
  const fs::path gone = files_ / "gone";
  fs::create_directory(gone);
  ASSERT_TRUE(platform::SetCurrentFolderOnDisk(gone.string()));
  fs::remove(gone);
  BuildFileList("", 32);
  EXPECT_TRUE(ActiveFileList()->empty());
}

TEST_F(FileListTest, FoldingAndTheNameOrder) {
  EXPECT_EQ(FoldFileNameForSort("A\xE7\xE3o.mp3"), "ACAO.MP3");
  EXPECT_EQ(FoldFileNameForSort("acao.mp3"), "ACAO.MP3");
  EXPECT_EQ(FoldFileNameForSort("\xC6\xE6\xDF"), "\x91\x91\xFE");
  EXPECT_EQ(ExtractExtensionNoDot("a.b.mp3"), "mp3");
  EXPECT_EQ(ExtractExtensionNoDot("README"), "");
  // Five names with one key, made in an order that neither they nor its reverse follow.
  for (const char* name : {"Bala.mp3", "a\xE7\xE3o.mp3", "ACAO.mp3",
                           "\xC1"
                           "baco.mp3",
                           "acao.mp3", "A\xC7\xC3O.mp3", "A\xE7\xE3o.mp3", "ab.mp3"}) {
    MakeFile(platform::NativePath(name));
  }
  EnterFilesFolder();
  BuildFileList("", 32);
  SortFileList(0);
  // Equal keys are ordered by their bytes on disk (UTF-8 here), so the order is always the same.
  EXPECT_EQ(ListedNames(), (Names{"ab.mp3",
                                  "\xC1"
                                  "baco.mp3",
                                  "ACAO.mp3", "A\xC7\xC3O.mp3", "A\xE7\xE3o.mp3", "acao.mp3",
                                  "a\xE7\xE3o.mp3", "Bala.mp3"}));
}

TEST_F(FileListTest, ExtensionSizeAndTimeOrders) {
  using namespace std::chrono;
  MakeFile("noext");
  MakeFile("z.aac");
  MakeFile("a.wav");
  MakeFile("b.AAC");
  // 5 GB must come after 1 GB (sparse files; no disk is used).
  fs::resize_file(MakeFile("big.mkv"), 5'000'000'000ULL);
  fs::resize_file(MakeFile("one.mkv"), 1'000'000'000ULL);
  EnterFilesFolder();
  BuildFileList("", 32);
  SortFileList(1);
  EXPECT_EQ(ListedNames(), (Names{"noext", "b.AAC", "z.aac", "big.mkv", "one.mkv", "a.wav"}));
  BuildFileList("*.mkv", 32);
  SortFileList(2);
  EXPECT_EQ(ListedNames(), (Names{"one.mkv", "big.mkv"}));

  // Times before 1980 and after 2107 keep their order.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(files_ / "noext", now + hours(24 * 365 * 120));
  fs::last_write_time(files_ / "z.aac", now - hours(24 * 365 * 50));
  fs::last_write_time(files_ / "a.wav", now);
  fs::last_write_time(files_ / "b.AAC", now + seconds(1));
  BuildFileList("noext|z.|a.|b.", 32);
  SortFileList(3);
  EXPECT_EQ(ListedNames(), (Names{"z.aac", "a.wav", "b.AAC", "noext"}));
}

TEST_F(FileListTest, ComparisonsOnTheirOwn) {
  FileListEntry small, large;
  small.FileSize = 1'000'000'000ULL;
  large.FileSize = 5'000'000'000ULL;  // its low 32 bits are smaller than 1 GB
  EXPECT_LT(CompareFileSizes(small, large), 0);
  EXPECT_GT(CompareFileSizes(large, small), 0);
  EXPECT_EQ(CompareFileSizes(small, small), 0);
  FileListEntry old_file, new_file;
  old_file.WriteTime = {-1'000'000'000, 0};  // 1938
  new_file.WriteTime = {5'000'000'000, 0};   // 2128
  EXPECT_LT(CompareFileTimes(old_file, new_file), 0);
  EXPECT_GT(CompareFileTimes(new_file, old_file), 0);
  FileListEntry a, b;
  a.EntryName = "ab";
  b.EntryName = "AB.mp3";
  EXPECT_LT(CompareFileNames(a, b), 0);  // a prefix comes first
  EXPECT_LT(CompareFileExtensions(a, b), 0);
}

TEST_F(FileListTest, DrawingTheWindow) {
  for (const char* name : {"c.mp3", "a.mp3", "b.mp3"}) MakeFile(name);
  FillScreen();
  const std::string before = Snapshot();
  EnterFilesFolder();
  BuildFileList("", 32);
  SortFileList(0);
  (*ActiveFileList())[1].Marked = 1;
  SetFileListWindow(5, 3, 20, 12);  // ten rows over three entries
  SaveFileListArea();
  DrawFileList();
  EXPECT_EQ(Cells(3, 5, 20), " a.mp3          ");
  EXPECT_EQ(Cells(4, 5, 20), " b.mp3          ");
  EXPECT_EQ(Foreground(6, 3), 15);
  EXPECT_EQ(Foreground(6, 4), 2);  // marked
  EXPECT_EQ(GetScreenAttr(6, 5) >> 4, 6);
  // Rows past the last entry keep what the screen held.
  for (int r = 6; r <= 12; ++r) {
    for (int c = 5; c <= 20; ++c) {
      ASSERT_EQ(GetScreenChar(c, r), SnapshotChar(before, c, r)) << r << "," << c;
    }
  }
  // One entry in its colours, cut to the width and not padded.
  (*ActiveFileList())[0].Marked = 1;
  DrawCurrentFileEntry(0);
  EXPECT_EQ(Foreground(6, 3), 2);
  RestoreFileListArea();
  EXPECT_EQ(Snapshot(), before);

  // A window of one row: no leading blank.
  SetFileListWindow(1, 1, 4, 1);
  DrawFileList();
  EXPECT_EQ(Cells(1, 1, 5), "a.mp" + Cells(1, 5, 5));
}

TEST_F(FileListTest, ScrollingKeepsTheWindowOnTheList) {
  for (int i = 100; i < 125; ++i) MakeFile(std::string(1, 'f').append(std::to_string(i)));
  EnterFilesFolder();
  BuildFileList("", 32);
  SortFileList(0);
  SetFileListWindow(1, 1, 40, 10);
  DrawFileList();
  ScrollFileListTo(25, false);  // just after the last entry: the last one on the bottom row
  EXPECT_EQ(FileListWindow.FirstVisible, 15);
  EXPECT_EQ(FileListWindow.LastVisible, 24);
  EXPECT_EQ(Cells(10, 1, 5), " f124");
  ScrollFileListTo(-1, false);  // before the first: the top of the list
  EXPECT_EQ(FileListWindow.FirstVisible, 0);
  EXPECT_EQ(Cells(1, 1, 5), " f100");
  // Marking an entry outside the window draws nothing over the screen around it.
  const std::string before = Snapshot();
  (*ActiveFileList())[20].Marked = 1;
  DrawCurrentFileEntry(20);
  DrawCurrentFileEntry(-1);
  DrawCurrentFileEntry(25);
  EXPECT_EQ(Snapshot(), before);
  // A list shorter than the window does not scroll.
  BuildFileList("f10", 32);
  SetFileListWindow(1, 1, 40, 20);
  ScrollFileListTo(10, false);
  EXPECT_EQ(FileListWindow.FirstVisible, 0);
}

}  // namespace
}  // namespace zf_test
