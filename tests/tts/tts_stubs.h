// Test-local stand-ins for the registry reader and the wave output that the engine calls; the
// programs link the real ones.
#ifndef ZENTAFLUX_TESTS_TTS_TTS_STUBS_H_
#define ZENTAFLUX_TESTS_TTS_TTS_STUBS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tts_test {

struct WaveRecorder {
  std::vector<std::vector<uint8_t>> images;  // every image handed to PlayWaveImage, whole
  std::vector<std::pair<uint8_t, uint8_t>> modes_at_play;  // quick and cut mode at each play
  int stops = 0;
  bool playing = false;
  int64_t first_play_ns = -1;  // steady clock of the first play
};

WaveRecorder& Recorder();
void ResetRecorder();
// Registry values the stand-in answers (path -> text); empty by default.
std::map<std::string, std::string>& Registry();
// The staged data folder (ZF_STAGE_DIR/share/zentaflux/corvatts/).
std::string DataFolder();
// A file name of its own for the running test (tests run in parallel processes).
std::string TempPath(const std::string& name);
// Prosody messages shown since the last reset.
std::vector<std::string>& Messages();
void RecordMessage(const std::string& text);

}  // namespace tts_test

#endif  // ZENTAFLUX_TESTS_TTS_TTS_STUBS_H_
