/*
 * Checks the looping square wave that StartTone hands to the fake sound device, byte by byte:
 * header fields first, then each whole cycle, then the count of loop starts and stops. The tones
 * in the first test follow each other without a stop between, so the counts build up across its
 * cases.
 */
#include <gtest/gtest.h>

#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

using ToneTest = WaveFixture;

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  // The top byte is made unsigned before the shift, since 0x80 or more moved up by 24 would not
  // fit an int.
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

TEST_F(ToneTest, SquareWaveCyclesDoNotDrift) {
  struct Case {
    uint16_t frequency;
    size_t low;       // samples of 96 per cycle
    size_t shortest;  // cycle lengths
    size_t longest;
  };
  for (const Case c : {Case{800, 6, 13, 14}, Case{1600, 3, 6, 7}, Case{440, 12, 25, 26}}) {
    SCOPED_TRACE(c.frequency);
    StartTone(c.frequency);
    ASSERT_TRUE(audio.looping());
    const std::vector<uint8_t>& image = audio.looped_image();
    ASSERT_GE(image.size(), 44u);
    const uint32_t data_size = Le32(image, 40);
    EXPECT_EQ(image.size(), 44u + data_size);
    EXPECT_EQ(Le32(image, 4), data_size + 36);
    EXPECT_EQ(Le32(image, 24), 11025u);
    EXPECT_EQ(image[34], 8);
    EXPECT_EQ(image.back(), 128);
    // Cycle k starts at 44 + k * 11025 / f.
    size_t cycles = 0;
    for (size_t k = 0;; ++k) {
      // Multiplying before dividing keeps the fraction: at 800 Hz the cycles start 0, 13, 27 and
      // 41 samples in.
      const size_t start = 44 + k * 11025 / c.frequency;
      const size_t next = 44 + (k + 1) * 11025 / c.frequency;
      // The closing 128 belongs to no full cycle.
      if (next >= image.size()) break;
      ++cycles;
      ASSERT_GE(next - start, c.shortest);
      ASSERT_LE(next - start, c.longest);
      for (size_t i = start; i < start + c.low; ++i) ASSERT_EQ(image[i], 96) << i;
      for (size_t i = start + c.low; i < next; ++i) ASSERT_EQ(image[i], 160) << i;
    }
    // At 800 Hz at least 791 cycles, about one second.
    EXPECT_GT(cycles, c.frequency * 99u / 100u - 2);
  }
  EXPECT_EQ(audio.loop_starts(), 3);
  EXPECT_EQ(audio.loop_stops(), 2);  // each new tone stopped the one before
  StopTone();
  EXPECT_FALSE(audio.looping());
  EXPECT_EQ(audio.loop_stops(), 3);
  StopTone();  // nothing sounds: nothing to do
  EXPECT_EQ(audio.loop_stops(), 3);
}

TEST_F(ToneTest, FrequencyOutsideTheRangeOnlyStops) {
  StartTone(800);
  StartTone(0);
  EXPECT_FALSE(audio.looping());
  // Zero silenced the 800 Hz tone; 11025 still loops.
  StartTone(11025);
  EXPECT_TRUE(audio.looping());
  StopTone();
}

}  // namespace
}  // namespace zf_test
