/*
 * Takes the place of the wave output at link time, so sound from the speech units ends up in lists
 * instead of on a device. Images, file names and messages all go to one shared recorder and pile
 * up until Clear. FillWaveHeader and PlayWaveImage must agree on the header offsets, because the
 * second reads back what the first wrote.
 */
#include "tests/speech/wave_recorder.h"

#include <cstring>

#include "speech/kxfala.h"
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
  // The copy relies on this count: the image must really hold 44 bytes plus this many.
  uint32_t length = Le32(image + 40);
  recorded.samples.assign(image + 44, image + 44 + length);
  Recorder().images.push_back(std::move(recorded));
}

// Every sound counts as finished at once, so nothing waits for playback.
bool IsWavePlaying() { return false; }

int32_t PlayWaveFile(const std::string& file_name) {
  Recorder().files.push_back(file_name);
  return 0;
}

void PlayMessageWave(const std::string& identifier) { Recorder().messages.push_back(identifier); }

// The speech front's part of the path: the header is the recorder's own business.
void FillWaveHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate,
                    uint16_t bits_per_sample, uint16_t channels) {
  auto put = [image](int at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  // The explicit size of 16 carries the zero bytes inside the text; header fields not written here
  // keep their old contents.
  std::memcpy(image, "RIFF\0\0\0\0WAVEfmt ", 16);
  put(22, channels, 2);
  put(24, sample_rate, 4);
  put(34, bits_per_sample, 2);
  put(40, data_length, 4);
}

void PlayWaveImageAndWait(const uint8_t* image) { PlayWaveImage(image); }
