// The console's looping tone: about one second of an 8-bit square wave built in memory and
// played looped by the sound device until stopped.
#include <cstring>
#include <memory>

#include "console/kxcrt.h"
#include "platform/audio.h"
#include "platform/riff.h"

namespace {

constexpr uint32_t kToneRate = 11025;
constexpr size_t kToneBufferSize = 11071;
constexpr size_t kHeaderSize = platform::kWaveHeaderSize;

std::unique_ptr<uint8_t[]> ToneBuffer;

}  // namespace

void StartTone(uint16_t frequency) {
  if (ToneBuffer) StopTone();
  // A frequency outside 1 to 11025 Hz has no square wave at this rate.
  if (frequency == 0 || frequency > kToneRate) return;
  ToneBuffer = std::make_unique<uint8_t[]>(kToneBufferSize);
  uint8_t* tone = ToneBuffer.get();
  const uint32_t period = kToneRate / frequency;
  const uint32_t half = period / 2;
  // Each start is computed from the cycle number, so the cycles do not drift; each fill runs
  // one byte into the next, which the next overwrites.
  uint32_t start = kHeaderSize;
  for (uint32_t k = 1; start <= kToneRate - period; ++k) {
    std::memset(tone + start, 0x60, half + 1);
    std::memset(tone + start + half, 0xA0, period - half + 1);
    start = kHeaderSize + static_cast<uint32_t>((static_cast<uint64_t>(k) * kToneRate) / frequency);
  }
  tone[start - 1] = 128;
  const uint32_t data_size = start - kHeaderSize;
  platform::StoreWaveHeader(tone, {kToneRate, 8, 1}, data_size);
  platform::Audio().PlayLoopedSound(tone, kHeaderSize + data_size);
}

void StopTone() {
  if (!ToneBuffer) return;
  platform::Audio().StopLoopedSound();
  ToneBuffer.reset();
}
