// Shared by the file list's and the file chooser's tests: the dialogs' fixture with a folder
// of files to list, the current folder given back at the end, and the screen's cells to
// compare before and after.
#ifndef ZENTAFLUX_TESTS_DIALOGS_FILE_DIALOG_FIXTURE_H_
#define ZENTAFLUX_TESTS_DIALOGS_FILE_DIALOG_FIXTURE_H_

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system.h"
#include "speech/dialogs/kxfilelist.h"
#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {

class FileDialogFixture : public DialogFixture {
 protected:
  static constexpr uint8_t kVkF5 = 0x74;

  void SetUp() override {
    start_folder_ = platform::CurrentFolderOnDisk();
    DialogFixture::SetUp();
    files_ = dir_ / "files";
    std::filesystem::create_directories(files_);
  }
  void TearDown() override {
    FreeFileList();
    platform::SetCurrentFolderOnDisk(start_folder_);
    DialogFixture::TearDown();
  }

  DialogFixture& Tab() { return Key(platform::VK_TAB, 0, 9); }

  // A file of the listed folder (its name as on disk), holding `content`.
  std::string MakeFile(const std::string& name, const std::string& content = "x") {
    const std::filesystem::path path = files_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  void EnterFilesFolder() { ASSERT_TRUE(platform::SetCurrentFolderOnDisk(files_.string())); }
  // What a file holds: the proof that a path given back opens.
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Cells `first` to `last` of a row.
  static std::string Cells(int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text += static_cast<char>(GetScreenChar(c, row));
    return text;
  }
  static uint8_t Foreground(int column, int row) { return GetScreenAttr(column, row) & 0x0F; }
  // Every cell of the screen, characters and attributes.
  static std::string Snapshot() {
    std::string cells;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        cells += static_cast<char>(GetScreenChar(c, r));
        cells += static_cast<char>(GetScreenAttr(c, r));
      }
    }
    return cells;
  }
  static uint8_t SnapshotChar(const std::string& snapshot, int column, int row) {
    return static_cast<uint8_t>(snapshot[((row - 1) * 80 + (column - 1)) * 2]);
  }
  // Fills the screen with a pattern in many colours, so that what a dialog leaves shows.
  static void FillScreen() {
    for (int r = 1; r <= 25; ++r) {
      MoveCursorTo(1, r);
      SetForegroundColor(static_cast<uint8_t>(r % 16));
      SetBackgroundColor(static_cast<uint8_t>((r + 3) % 8));
      std::string row;
      for (int c = 1; c <= (r == 25 ? 79 : 80); ++c) row += static_cast<char>('A' + (r + c) % 26);
      WriteConsoleText(row);
    }
    SetForegroundColor(7);
    SetBackgroundColor(0);
  }

  std::string start_folder_;
  std::filesystem::path files_;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_DIALOGS_FILE_DIALOG_FIXTURE_H_
