#include "tests/speech/wave_recorder.h"

#include <cstring>

#include "speech/kxwav.h"

uint8_t WaveStopOnKey = 1;
uint8_t WaveQuickMode = 0;
uint8_t WaveCutMode = 0;

WaveRecorder& Recorder() {
  static WaveRecorder recorder;
  return recorder;
}

std::vector<uint8_t> WaveRecorder::Joined() const {
  std::vector<uint8_t> all;
  for (const RecordedImage& image : images) {
    all.insert(all.end(), image.samples.begin(), image.samples.end());
  }
  return all;
}

namespace {
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

void PlayWaveImage(const uint8_t* image) {
  RecordedImage recorded;
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 12, "fmt ", 4) != 0) return;
  recorded.channels = static_cast<uint16_t>(image[22] | (image[23] << 8));
  recorded.rate = Le32(image + 24);
  recorded.bits = static_cast<uint16_t>(image[34] | (image[35] << 8));
  uint32_t length = Le32(image + 40);
  recorded.samples.assign(image + 44, image + 44 + length);
  Recorder().images.push_back(std::move(recorded));
}

bool IsWavePlaying() { return false; }

int32_t PlayWaveFile(const std::string& file_name) {
  Recorder().files.push_back(file_name);
  return 0;
}
