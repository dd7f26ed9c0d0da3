// The sound device's rate converter: a voice's mirror images stay far under it, its band is
// kept, a sound rings out as soon as its input ends and is never held back, and a looped sound
// stays seamless.
#include "platform/sdl/rate_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "tests/support/band_energy.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The converter as the device drives it: input while it lasts, then silence until the sound
// has rung out.
std::vector<double> Convert(const std::vector<double>& in, platform::RateConverter& converter) {
  std::vector<double> out;
  size_t next = 0;
  for (;;) {
    while (converter.FramesNeeded() > 0) {
      if (next < in.size()) {
        const float frame[2] = {static_cast<float>(in[next]), static_cast<float>(in[next])};
        converter.Push(frame);
        ++next;
      } else if (converter.Pending()) {
        converter.PushSilence();
      } else {
        break;
      }
    }
    if (converter.FramesNeeded() > 0) return out;
    float frame[2];
    converter.Next(frame);
    out.push_back(frame[0]);
  }
}

std::vector<double> Convert(const std::vector<double>& in, uint32_t in_rate, uint32_t out_rate) {
  platform::RateConverter converter;
  converter.Reset(in_rate, out_rate);
  return Convert(in, converter);
}

struct RateCase {
  const char* name;
  uint32_t in_rate, out_rate;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class RateConverterTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateConverterTest, ImagesOfAVoiceLieFarUnderIt) {
  const RateCase& c = GetParam();
  // The voice fills its band up to 90% of the source's half rate.
  const std::vector<double> voice = zftest::HarmonicVoice(c.in_rate, 0.8, 0.45 * c.in_rate, 20000);
  const std::vector<double> out = Convert(voice, c.in_rate, c.out_rate);
  ASSERT_GE(out.size(), 16384u + c.out_rate / 10);
  const std::vector<double> middle(out.begin() + c.out_rate / 10, out.end());
  const double images = zftest::DecibelsAbove(middle, 16384, c.out_rate, c.in_rate / 2.0);
  std::printf("energy above %u Hz: %.1f dB under the voice\n", c.in_rate / 2, -images);
  EXPECT_LT(images, -60.0) << "energy above " << c.in_rate / 2 << " Hz against the voice";
}

TEST_P(RateConverterTest, ItsBandIsKept) {
  const RateCase& c = GetParam();
  std::vector<double> tone(c.in_rate / 2);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 10000 * std::sin(2 * kPi * 1000.0 * static_cast<double>(i) / c.in_rate);
  }
  const std::vector<double> out = Convert(tone, c.in_rate, c.out_rate);
  // Away from the ends, the same tone at the new rate: its amplitude within 0.1 dB.
  double peak = 0;
  for (size_t i = c.out_rate / 10; i < c.out_rate / 2 - c.out_rate / 10; ++i) {
    peak = std::max(peak, std::abs(out[i]));
  }
  EXPECT_NEAR(20 * std::log10(peak / 10000), 0.0, 0.1);
  EXPECT_NEAR(static_cast<double>(out.size()), 0.5 * c.out_rate, 0.01 * c.out_rate);
}

const RateCase kRates[] = {
    {"family_voice_11025_to_48000", 11025, 48000},
    {"quick_mode_16537_to_48000", 16537, 48000},
    {"portuguese_engine_16000_to_48000", 16000, 48000},
    {"family_voice_11025_to_44100", 11025, 44100},
    {"cd_44100_to_48000", 44100, 48000},
};
INSTANTIATE_TEST_SUITE_P(Rates, RateConverterTest, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateConverterDownTest, WhatTheLowerRateCannotHoldIsDropped) {
  // 23 kHz at 48 kHz cannot be held at 44.1 kHz: it would fold back to 21.1 kHz.
  std::vector<double> tone(24000);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 10000 * std::sin(2 * kPi * 23000.0 * static_cast<double>(i) / 48000);
  }
  const std::vector<double> out = Convert(tone, 48000, 44100);
  double energy = 0;
  for (size_t i = 4410; i < out.size() - 4410; ++i) energy += out[i] * out[i];
  const double rms = std::sqrt(energy / static_cast<double>(out.size() - 8820));
  EXPECT_LT(20 * std::log10(rms / (10000 / std::sqrt(2.0))), -60.0);
}

TEST(RateConverterStreamTest, ASoundRingsOutAtOnceAndIsNeverHeldBack) {
  platform::RateConverter converter;
  converter.Reset(11025, 48000);
  EXPECT_FALSE(converter.Pending());
  // A click: every frame of it comes out, and a few milliseconds later the device is idle.
  const std::vector<double> out = Convert(std::vector<double>(100, 20000.0), converter);
  const auto produced = static_cast<int>(out.size());
  double energy = 0;
  for (double v : out) energy += v * v;
  // 100 frames at 11025 Hz are 435 at 48 kHz; the filter adds 32 source frames on each side.
  EXPECT_GE(produced, 435);
  EXPECT_LE(produced, 435 + 2 * 32 * 48000 / 11025 + 2);
  EXPECT_NEAR(energy / 435, 20000.0 * 20000.0, 0.05 * 20000.0 * 20000.0);
  EXPECT_FALSE(converter.Pending());

  // Idle, then a new sound: it is output again.
  EXPECT_GT(converter.FramesNeeded(), 0);
  const float loud[2] = {20000, 20000};
  converter.Push(loud);
  EXPECT_TRUE(converter.Pending());
}

TEST(RateConverterLoopTest, ALoopedToneStaysSeamless) {
  // 25 periods of 441 Hz at 11025 Hz: the loop holds whole periods.
  std::vector<float> frames;
  for (int i = 0; i < 625; ++i) {
    const auto v = static_cast<float>(8000 * std::sin(2 * kPi * 441.0 * i / 11025));
    frames.push_back(v);
    frames.push_back(v);
  }
  const std::vector<float> out = platform::RateConverter::ConvertLoop(frames, 11025, 48000);
  const size_t n = out.size() / 2;
  ASSERT_NEAR(static_cast<double>(n), 625.0 * 48000 / 11025, 1.0);
  double largest_step = 0;
  for (size_t i = 1; i < n; ++i) {
    largest_step = std::max(largest_step, std::abs(double{out[2 * i]} - out[2 * (i - 1)]));
  }
  const double seam = std::abs(double{out[0]} - out[2 * (n - 1)]);
  EXPECT_LT(seam, largest_step * 1.1) << "the step from the loop's end to its start";
  double peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(double{out[2 * i]}));
  EXPECT_NEAR(peak, 8000, 80);
}

}  // namespace
