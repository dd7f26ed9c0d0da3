/*
 * Keeps in memory what the speech engine would send to the sound device, and answers its registry
 * reads from a map the test fills. The playback functions all work on one shared recorder: a play
 * appends to it and a stop counts. No sound runs, so a playback does not end by itself; it lasts
 * until StopWavePlayback or ResetRecorder. Recorder, map and messages are function-local statics
 * and carry over between tests in the same process.
 */
#include "tests/tts/tts_stubs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "console/minireg.h"
#include "speech/kxwav.h"

uint8_t WaveStopOnKey = 1;
uint8_t WaveQuickMode = 0;
uint8_t WaveCutMode = 0;

namespace tts_test {

WaveRecorder& Recorder() {
  static WaveRecorder recorder;
  return recorder;
}

void ResetRecorder() { Recorder() = WaveRecorder{}; }

std::map<std::string, std::string>& Registry() {
  static std::map<std::string, std::string> values;
  return values;
}

std::string DataFolder() {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  return std::string(stage != nullptr ? stage : "build/stage") + "/share/zentaflux/corvatts/";
}

std::string TempPath(const std::string& name) {
  // Separate builds (their stage folders differ) do not share files either.
  static const std::string run = std::to_string(std::hash<std::string>{}(DataFolder()) % 100000);
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string prefix =
      test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "tts";
  return testing::TempDir() + prefix + "." + run + "." + name;
}

std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

void RecordMessage(const std::string& text) { Messages().push_back(text); }

}  // namespace tts_test

bool ReadRegistryText(RegistryRoot root, const std::string& path, std::string& text) {
  auto& values = tts_test::Registry();
  auto it = values.find(path);
  // Other roots answer false like a missing path, and text is then left untouched.
  if (root != RegistryRoot::kLocalMachine || it == values.end()) return false;
  text = it->second;
  return true;
}

void PlayWaveImage(const uint8_t* image) {
  auto& r = tts_test::Recorder();
  uint32_t data_size;
  // Offset 40 holds the data size only when the header is the plain 44 bytes, so images with extra
  // chunks do not fit here.
  std::memcpy(&data_size, image + 40, 4);
  r.images.emplace_back(image, image + 44 + data_size);
  r.modes_at_play.emplace_back(WaveQuickMode, WaveCutMode);
  r.playing = true;
  // Later plays keep the first time; -1 means none yet.
  if (r.first_play_ns < 0) {
    r.first_play_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  }
}

void StopWavePlayback() {
  tts_test::Recorder().stops++;
  tts_test::Recorder().playing = false;
}

bool IsWavePlaying() { return tts_test::Recorder().playing; }
