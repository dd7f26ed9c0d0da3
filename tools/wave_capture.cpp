#include "tools/wave_capture.h"

#include <string>

#include "speech/kxfala.h"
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

// The speech front's part of the path: the header carries only what the capture reads.
void FillWaveHeader(uint8_t* image, uint32_t data_length, uint32_t, uint16_t, uint16_t) {
  for (int i = 0; i < 4; ++i) image[40 + i] = static_cast<uint8_t>(data_length >> (8 * i));
}

void PlayWaveImageAndWait(const uint8_t* image) { PlayWaveImage(image); }
