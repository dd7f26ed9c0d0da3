#include "tools/wave_capture.h"

#include <string>

#include "speech/kxwav.h"

uint8_t WaveStopOnKey = 1;
uint8_t WaveQuickMode = 0;
uint8_t WaveCutMode = 0;

std::vector<uint8_t>& CapturedSamples() {
  static std::vector<uint8_t> samples;
  return samples;
}

void PlayWaveImage(const uint8_t* image) {
  uint32_t length =
      image[40] | (image[41] << 8) | (image[42] << 16) | (static_cast<uint32_t>(image[43]) << 24);
  CapturedSamples().insert(CapturedSamples().end(), image + 44, image + 44 + length);
}

bool IsWavePlaying() { return false; }

int32_t PlayWaveFile(const std::string&) { return 0; }
