// Shared by the application's tests: the fake window, sound device and clock, the console and
// speech started over the built family voice, a settings file naming a sound folder of test
// recordings, and helpers that read what the program wrote and played.
#ifndef ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_
#define ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "speech/kxfala.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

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

class AppFixture : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    const char* stage = std::getenv("ZF_STAGE_DIR");
    stage_ = stage != nullptr ? stage : "";
    sounds_ = (dir_ / "som").string();
    std::filesystem::create_directories(sounds_);
    WriteSettings("");
    InitializeSpeech();
  }
  void TearDown() override {
    CloseDiphoneSynthesizer();
    FinalizeSpeech();
    WaveFixture::TearDown();
  }

  // The family settings file: the built voice, the sound folder of the test, then `more`.
  void WriteSettings(const std::string& more) {
    const std::string share = stage_ + "/share/zentaflux";
    settings_home.Write("Quilar/Quilar.ini",
                        "[TRADUTOR]\nDIRLETRAS=" + share + "/letras\nDIRDIFONES=" + share +
                            "/difones\n[ZENTAFLUX]\nDIRZENTAFLUX=" + sounds_ + "\n" + more);
  }

  // A recording in the sound folder whose samples all have `value` (1 to 100), so that the
  // blocks the device receives tell it apart.
  void AddRecording(const std::string& identifier, uint8_t value) {
    WriteFile("som/" + identifier + ".wav", Wave(11025, 8, 1, std::vector<uint8_t>(40, value)));
    recordings_[value] = identifier;
  }

  void StartSpeechHere() {
    StartSpeech(3, sounds_);
    audio.ClearRecords();
  }

  // What was heard, in order: the test recordings by name, "~" for any other sound.
  std::vector<std::string> Heard() const { return RecordingTrace(audio, recordings_); }

  // The screen's rows 1 to 25 as text, trailing blanks removed, empty rows at the end left out.
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(ws.RowText(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  std::string stage_, sounds_;
  std::map<int, std::string> recordings_;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_APP_APP_FIXTURE_H_
