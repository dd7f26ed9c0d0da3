// Shared by the dialog tests: the fake window, sound device and clock, the console, the wave
// output and the speech front started; keys given one at a time as the dialog waits for them
// (as a user types: a beep drops keys typed ahead); recordings that tell themselves apart in
// what the sound device receives; and the folder the dialog lists.
#ifndef ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_
#define ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/system.h"
#include "speech/kxfala.h"
#include "speech/kxtradut.h"
#include "speech/kxwav.h"
#include "tests/speech/wave_fixture.h"

namespace zf_test {

class DialogFixture : public WaveFixture {
 protected:
  static constexpr uint8_t kVkF5 = 0x74;

  void SetUp() override {
    WaveFixture::SetUp();
    InitializeSpeech();
    start_folder_ = platform::CurrentFolderOnDisk();
    letters_ = (dir_ / "letras").string() + "/";
    uint8_t value = 1;
    for (const char* name : {"_BUSCAR", "_ACHEI", "_NAOACH", "_DEL"}) AddRecording(name, value++);
    // Characters, for spelling and the search text; not "." (46), which every announcement of
    // a name with an extension would add to the trace.
    for (int c = 32; c < 127; ++c) {
      if (c != '.') AddRecording(std::string(1, '_').append(std::to_string(c)), value++);
    }
    LettersFolder = SynthLettersFolder = letters_;
    files_ = dir_ / "files";
    std::filesystem::create_directories(files_);
    // Runs the script up to and including its next key.
    ws.set_on_idle([this] {
      while (!script_.empty()) {
        Step next = std::move(script_.front());
        script_.pop_front();
        next.action();
        if (next.is_key) break;
      }
    });
  }
  void TearDown() override {
    ws.set_on_idle(nullptr);
    platform::SetCurrentFolderOnDisk(start_folder_);
    FinalizeSpeech();
    WaveFixture::TearDown();
  }

  // ---- Keys, one per wait ----
  void Key(uint8_t vk, uint8_t modifiers = 0, uint8_t ch = 0) {
    script_.push_back({true, [=, this] { ws.PressKey(vk, modifiers, ch); }});
  }
  void Keys(std::initializer_list<uint8_t> vks) {
    for (uint8_t vk : vks) Key(vk);
  }
  void Enter() { Key(platform::VK_RETURN, 0, 13); }
  void Escape() { Key(platform::VK_ESCAPE, 0, 27); }
  void Tab() { Key(platform::VK_TAB, 0, 9); }
  void Type(const std::string& text) {
    for (char c : text) script_.push_back({true, [=, this] { ws.TypeText(std::string(1, c)); }});
  }
  // Runs `what` at this point of the script (between two keys).
  void Then(std::function<void()> what) { script_.push_back({false, std::move(what)}); }
  bool ScriptDone() const { return script_.empty(); }

  // ---- The folder listed ----
  std::string MakeFile(const std::string& name, const std::string& content = "x") {
    const std::filesystem::path path = files_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  void EnterFilesFolder() { ASSERT_TRUE(platform::SetCurrentFolderOnDisk(files_.string())); }

  // ---- What was heard: recordings by name, "beep", "~" for anything else (clicks) ----
  std::vector<std::string> Heard() const { return RecordingTrace(audio, names_); }
  // Recordings heard, without beeps and clicks.
  std::vector<std::string> Recordings() const {
    std::vector<std::string> out;
    for (const std::string& name : Heard()) {
      if (name != "beep" && name != "~") out.push_back(name);
    }
    return out;
  }
  int Beeps() const {
    int n = 0;
    for (const std::string& name : Heard()) n += name == "beep";
    return n;
  }

  // ---- The console screen ----
  static std::string ScreenRow(int row, int first = 1, int last = 80) {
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
  // Fills the screen with a pattern, so that what a dialog leaves behind shows.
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

  std::string start_folder_, letters_;
  std::filesystem::path files_;

 private:
  void AddRecording(const std::string& name, uint8_t value) {
    WriteFile("letras/" + name + ".wav", Wave(11025, 8, 1, std::vector<uint8_t>(40, value)));
    names_[value] = name;
  }
  struct Step {
    bool is_key;
    std::function<void()> action;
  };
  std::deque<Step> script_;
  std::map<int, std::string> names_;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_
