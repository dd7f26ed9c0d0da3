// Shared by the dialogs' tests: the fake window, sound device and clock, the speech front
// started with the built voice, what the entry points are asked to say (the speech trace), and
// a key script typed one key at a time whenever the program waits for a key.
#ifndef ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_
#define ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "speech/kxfala.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {

using Trace = std::vector<std::string>;

class DialogFixture : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    const char* stage = std::getenv("ZF_STAGE_DIR");
    const std::string share = std::string(stage != nullptr ? stage : "") + "/share/zentaflux";
    if (!std::filesystem::exists(share + "/difones/DIFONES2.IND")) {
      GTEST_SKIP() << "no voice data built";
    }
    sounds_ = (dir_ / "som").string();
    std::filesystem::create_directories(sounds_);
    // The installed letters (dial tones, family words) and diphones; the test's own sounds.
    const std::string settings = "[TRADUTOR]\nDIRLETRAS=" + share + "/letras\nDIRDIFONES=" + share +
                                 "/difones\n[SINTETIZADOR]\nDIFONES3=DIFONES2\n" + more_settings_;
    settings_home.Write("Quilar/Quilar.ini", settings);
    settings_home.Write("QUILAR.INI", settings);  // the classic build's, in the system folder
    InitializeSpeech();
    StartSpeech(3, sounds_);
    started_ = true;
    current_ = this;
    SpeechTrace = &Record;
    ws.set_on_idle([this] { TypeNext(); });
    audio.ClearRecords();
  }
  void TearDown() override {
    SpeechTrace = nullptr;
    current_ = nullptr;
    ws.set_on_idle(nullptr);
    if (started_) {
      CloseDiphoneSynthesizer();
      FinalizeSpeech();
    }
    WaveFixture::TearDown();
  }

 public:
  // ---- The key script: each step is typed when the program next waits for a key. ---------
  DialogFixture& Type(const std::string& text) {
    for (char c : text) script_.push_back([this, c] { ws.TypeText(std::string(1, c)); });
    return *this;
  }
  DialogFixture& Key(uint8_t virtual_key, uint8_t modifiers = 0, uint8_t ch = 0) {
    script_.push_back([=, this] { ws.PressKey(virtual_key, modifiers, ch); });
    return *this;
  }
  // Ctrl with a letter: the control character it types.
  DialogFixture& Ctrl(char letter) {
    const auto vk = static_cast<uint8_t>(platform::UpperAscii(letter));
    return Key(vk, platform::kModCtrl, static_cast<uint8_t>(vk - 'A' + 1));
  }
  DialogFixture& Esc() { return Key(platform::VK_ESCAPE, 0, 27); }
  DialogFixture& Enter() { return Key(platform::VK_RETURN, 0, 13); }
  // Any other step (several keys at once, a check in the middle).
  DialogFixture& Then(std::function<void()> step) {
    script_.push_back(std::move(step));
    return *this;
  }
  bool ScriptDone() const { return script_.empty(); }

 protected:
  // ---- What was asked to be said, from the last ClearTrace on. ------------------------------
  const Trace& Said() const { return trace_; }
  void ClearTrace() { trace_.clear(); }
  // The trace without clicks and beeps.
  Trace Words() const {
    Trace words;
    for (const std::string& e : trace_) {
      if (e != "click" && e != "beep") words.push_back(e);
    }
    return words;
  }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(trace_.begin(), trace_.end(), event));
  }

  // Writes `text` at a 1-based console position.
  void WriteAt(int32_t column, int32_t row, const std::string& text) {
    MoveCursorTo(column, row);
    WriteConsoleText(text);
  }
  std::string ScreenRow(int32_t row) const {
    std::string cells;
    for (int32_t c = 1; c <= 80; ++c) cells += static_cast<char>(GetScreenChar(c, row));
    return cells;
  }

  std::string sounds_;
  std::string more_settings_;  // more settings, for a fixture that sets them before SetUp

 private:
  static void Record(const std::string& event) { current_->trace_.push_back(event); }
  // Steps that type nothing (checks) run on until one types a key.
  void TypeNext() {
    while (!script_.empty() && ws.queued() == 0) {
      auto step = std::move(script_.front());
      script_.pop_front();
      step();
    }
  }

  static inline DialogFixture* current_ = nullptr;
  std::deque<std::function<void()>> script_;
  Trace trace_;
  bool started_ = false;
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_DIALOGS_DIALOG_FIXTURE_H_
