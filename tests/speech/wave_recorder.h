// A stand-in for the wave output that records what the speech units hand it.
#ifndef ZENTAFLUX_TESTS_SPEECH_WAVE_RECORDER_H_
#define ZENTAFLUX_TESTS_SPEECH_WAVE_RECORDER_H_

#include <cstdint>
#include <string>
#include <vector>

struct RecordedImage {
  uint32_t rate = 0;
  uint16_t bits = 0, channels = 0;
  std::vector<uint8_t> samples;
};

struct WaveRecorder {
  std::vector<RecordedImage> images;  // each PlayWaveImage
  std::vector<std::string> files;     // each PlayWaveFile
  std::vector<std::string> messages;  // each PlayMessageWave
  void Clear() {
    images.clear();
    files.clear();
    messages.clear();
  }
  // All samples played, joined.
  std::vector<uint8_t> Joined() const;
};

WaveRecorder& Recorder();

#endif  // ZENTAFLUX_TESTS_SPEECH_WAVE_RECORDER_H_
