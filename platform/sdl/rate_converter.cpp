/*
 * Resamples two-channel audio by weighting the input frames around each output instant with a
 * tabulated low-pass. As a stream, the caller pushes frames into a ring while FramesNeeded() is
 * above zero, then calls Next(), which sums over the ring and moves the instant on by step_.
 * Pending() tells when the last sound has passed out of the kernel's reach. ConvertLoop() does the
 * same sum over a whole buffer with wrapped indices and touches no stream state.
 */
#include "platform/sdl/rate_converter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

// The low-pass, in samples of the lower rate: the cut-off halfway between the pass band's end
// (0.415 of the rate) and the stop band's start (0.5), a Kaiser window of beta 7.86 (80 dB)
// over 32 samples on each side. Tabulated at 512 points a sample and read by interpolation.
constexpr int kHalfWidth = 32;
constexpr int kPhases = 512;
constexpr double kCutoff = 0.4575;
constexpr double kBeta = 7.86;
constexpr double kPi = 3.14159265358979323846;

// Sums the power series of the Bessel function, each term made from the one before, and stops once
// a term no longer changes the sum at double precision.
double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

using KernelTable = std::array<float, kHalfWidth * kPhases + 2>;

KernelTable MakeKernelTable() {
  KernelTable table{};
  const double norm = BesselI0(kBeta);
  for (int i = 0; i <= kHalfWidth * kPhases; ++i) {
    const double u = static_cast<double>(i) / kPhases;
    const double x = 2.0 * kCutoff * u;
    const double sinc = i == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    const double r = u / kHalfWidth;
    const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
    table[i] = static_cast<float>(2.0 * kCutoff * sinc * window);
  }
  // Kernel() interpolates between entries i and i + 1; its largest i is 32 * 512 - 1 = 16383, so
  // it reads up to entry 16384, and this one stays zero beyond it.
  table[kHalfWidth * kPhases + 1] = 0.0f;
  return table;
}

const KernelTable& Table() {
  static const KernelTable table = MakeKernelTable();
  return table;
}

}  // namespace

RateConverter::RateConverter() { Reset(1, 1); }

float RateConverter::Kernel(double u) {
  const double at = std::abs(u) * kPhases;
  if (at >= kHalfWidth * kPhases) return 0.0f;
  const auto i = static_cast<size_t>(at);
  const auto frac = static_cast<float>(at - static_cast<double>(i));
  const KernelTable& t = Table();
  return t[i] + (t[i + 1] - t[i]) * frac;
}

void RateConverter::Reset(uint32_t in_rate, uint32_t out_rate) {
  in_rate = std::max<uint32_t>(in_rate, 1);
  out_rate = std::max<uint32_t>(out_rate, 1);
  step_ = static_cast<double>(in_rate) / out_rate;
  scale_ = std::min(1.0, static_cast<double>(out_rate) / in_rate);
  // When the rate goes down the kernel widens in input frames: 96000 to 48000 gives scale 0.5 and
  // 64 frames a side, so the ring takes 256 frames, the first power of two from 130. The power of
  // two is what lets mask_ wrap an index.
  half_width_ = static_cast<int64_t>(std::ceil(kHalfWidth / scale_));
  size_t frames = 1;
  while (frames < static_cast<size_t>(2 * half_width_ + 2)) frames <<= 1;
  history_.assign(frames * kChannels, 0.0f);
  mask_ = frames - 1;
  position_ = 0.0;
  next_input_ = 0;
  last_sound_ = -1;
}

int64_t RateConverter::FramesNeeded() const {
  const auto centre = static_cast<int64_t>(std::floor(position_));
  return std::max<int64_t>(0, centre + half_width_ + 1 - next_input_);
}

void RateConverter::Push(const float frame[kChannels]) {
  float* slot = &history_[(static_cast<size_t>(next_input_) & mask_) * kChannels];
  for (int c = 0; c < kChannels; ++c) slot[c] = frame[c];
  last_sound_ = next_input_++;
}

void RateConverter::PushSilence() {
  float* slot = &history_[(static_cast<size_t>(next_input_) & mask_) * kChannels];
  for (int c = 0; c < kChannels; ++c) slot[c] = 0.0f;
  ++next_input_;
}

bool RateConverter::Pending() const {
  return last_sound_ >= 0 && static_cast<double>(last_sound_) > position_ - half_width_;
}

void RateConverter::Next(float out[kChannels]) {
  const auto centre = static_cast<int64_t>(std::floor(position_));
  float sum[kChannels] = {};
  // Just after a reset k starts below zero; masked, it lands on slots at the ring's end, which
  // still hold the zeros from Reset().
  for (int64_t k = centre - half_width_ + 1; k <= centre + half_width_; ++k) {
    const float weight = Kernel((position_ - static_cast<double>(k)) * scale_);
    if (weight == 0.0f) continue;
    const float* slot = &history_[(static_cast<size_t>(k) & mask_) * kChannels];
    for (int c = 0; c < kChannels; ++c) sum[c] += weight * slot[c];
  }
  // A kernel widened by 1 / scale_ also sums to about 1 / scale_ as much, so this factor keeps the
  // level.
  for (int c = 0; c < kChannels; ++c) out[c] = sum[c] * static_cast<float>(scale_);
  position_ += step_;
}

std::vector<float> RateConverter::ConvertLoop(const std::vector<float>& frames, uint32_t in_rate,
                                              uint32_t out_rate) {
  const auto n = static_cast<int64_t>(frames.size() / kChannels);
  std::vector<float> out;
  if (n == 0 || in_rate == 0 || out_rate == 0) return out;
  const auto out_n = std::max<int64_t>(
      1, std::llround(static_cast<double>(n) * out_rate / static_cast<double>(in_rate)));
  // The step comes from the rounded length, not the rates, so the output spans the loop exactly:
  // 1000 frames from 11025 to 48000 Hz give 4354, with a step of 1000 / 4354.
  const double step = static_cast<double>(n) / static_cast<double>(out_n);
  const double scale = std::min(1.0, static_cast<double>(out_rate) / in_rate);
  const auto half_width = static_cast<int64_t>(std::ceil(kHalfWidth / scale));
  out.resize(static_cast<size_t>(out_n) * kChannels);
  for (int64_t i = 0; i < out_n; ++i) {
    const double position = static_cast<double>(i) * step;
    const auto centre = static_cast<int64_t>(std::floor(position));
    float sum[kChannels] = {};
    for (int64_t k = centre - half_width + 1; k <= centre + half_width; ++k) {
      const float weight = Kernel((position - static_cast<double>(k)) * scale);
      if (weight == 0.0f) continue;
      const int64_t at = ((k % n) + n) % n;  // the loop repeats on both sides
      for (int c = 0; c < kChannels; ++c) sum[c] += weight * frames[at * kChannels + c];
    }
    for (int c = 0; c < kChannels; ++c) out[i * kChannels + c] = sum[c] * static_cast<float>(scale);
  }
  return out;
}

}  // namespace platform
