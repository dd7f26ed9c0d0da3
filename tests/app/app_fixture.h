// Shared by the application's tests: the dialogs' fixture with the application's settings, test
// recordings, the screen as text, a folder made read-only and a file made unreadable.
#ifndef ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_
#define ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dialogs/dialog_fixture.h"

namespace zf_test {

// Makes a folder read-only for as long as it lives: its mode for an ordinary user, the
// immutable flag for root (whom the mode does not stop). works() tells whether creating a file
// there really fails.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (geteuid() != 0) {
      chmod(folder_.c_str(), 0555);
    } else {
      SetImmutable(true);
    }
    const std::string probe = folder_ + "/probe";
    const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    works_ = fd < 0;
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
    }
  }
  ~ReadOnlyFolder() {
    if (geteuid() == 0) SetImmutable(false);
    chmod(folder_.c_str(), 0700);
  }
  bool works() const { return works_; }

 private:
  void SetImmutable(bool on) {
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }

  std::string folder_;
  bool works_ = false;
};

// Makes a file unreadable for as long as it lives: its mode 000, held for root too. works()
// tells whether opening it really fails.
class UnreadableFile {
 public:
  explicit UnreadableFile(const std::string& file) : file_(file) {
    chmod(file_.c_str(), 0);
    works_ = !std::ifstream(file_);
  }
  ~UnreadableFile() { chmod(file_.c_str(), 0600); }
  bool works() const { return works_; }

 private:
  zftest::ScopedFileModesApply modes_;
  std::string file_;
  bool works_ = false;
};

// The dialogs' fixture (speech started, the speech trace, a key script typed as the program
// waits) with the application's settings: the sound folder of the test as its home folder.
class AppFixture : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    if (IsSkipped()) return;
    WriteSettings("");
  }

  // The family settings file: the built voice, the test's sound folder, then `more`.
  void WriteSettings(const std::string& more) {
    const char* stage = std::getenv("ZF_STAGE_DIR");
    const std::string share = std::string(stage != nullptr ? stage : "") + "/share/zentaflux";
    settings_home.Write("Quilar/Quilar.ini",
                        "[TRADUTOR]\nDIRLETRAS=" + share + "/letras\nDIRDIFONES=" + share +
                            "/difones\n[ZENTAFLUX]\nDIRZENTAFLUX=" + sounds_ + "\n" + more);
  }

  // A short recording in the sound folder.
  void AddRecording(const std::string& identifier) {
    WriteFile("som/" + identifier + ".wav", Wave(11025, 8, 1, std::vector<uint8_t>(40, 100)));
  }

  // The screen's rows as text, trailing blanks removed, empty rows at the end left out.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(ws.RowText(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_
