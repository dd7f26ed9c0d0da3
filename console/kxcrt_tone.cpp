// The console's looping tone: about one second of an 8-bit square wave built in memory and
// played looped by the sound device until stopped.
#include <cstring>
#include <memory>

#include "console/kxcrt.h"
#include "platform/audio.h"

namespace {

constexpr uint32_t kToneRate = 11025;
constexpr size_t kToneBufferSize = 11071;
constexpr size_t kHeaderSize = 44;

// The standard header of 8-bit mono PCM at 11025 Hz; the two sizes are filled per tone.
constexpr uint8_t kToneWaveHeader[kHeaderSize] = {
    'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
    ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B,
    0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};

std::unique_ptr<uint8_t[]> ToneBuffer;

void PutLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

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
  std::memcpy(tone, kToneWaveHeader, kHeaderSize);
  PutLe32(tone + 4, data_size + 36);
  PutLe32(tone + 40, data_size);
  platform::Audio().PlayLoopedSound(tone, kHeaderSize + data_size);
}

void StopTone() {
  if (!ToneBuffer) return;
  platform::Audio().StopLoopedSound();
  ToneBuffer.reset();
}
