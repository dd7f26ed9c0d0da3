// Spectral measures for the sound tests, and the voice they play: the share of a signal's energy
// above a frequency, through a Blackman-Harris window (its side lobes lie 92 dB down, so the loud
// low band does not leak into what is measured) and a radix-2 FFT.
#ifndef ZENTAFLUX_TESTS_SUPPORT_BAND_ENERGY_H_
#define ZENTAFLUX_TESTS_SUPPORT_BAND_ENERGY_H_

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace zftest {

// A voiced sound: the harmonics of 130 Hz below `top` Hz, each at 1/h of the first, scaled
// to `peak`.
inline std::vector<double> HarmonicVoice(double rate, double seconds, double top, double peak) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> out(static_cast<size_t>(rate * seconds));
  double largest = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double v = 0;
    for (int h = 1; h * 130.0 < top; ++h) {
      v += std::sin(2 * kPi * 130.0 * h * static_cast<double>(i) / rate + h * 0.7) / h;
    }
    out[i] = v;
    largest = std::max(largest, std::abs(v));
  }
  for (double& v : out) v = v / largest * peak;
  return out;
}

// Power of each bin 0 .. n/2 of the first n samples (n a power of two), windowed.
inline std::vector<double> PowerSpectrum(const std::vector<double>& samples, size_t n) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    const double w =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    a[i] = i < samples.size() ? samples[i] * w : 0.0;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> root = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= root;
      }
    }
  }
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(a[k]);
  return power;
}

// The energy above `hz` against the whole, in dB (n samples at `rate` from `samples`).
inline double DecibelsAbove(const std::vector<double>& samples, size_t n, double rate, double hz) {
  const std::vector<double> power = PowerSpectrum(samples, n);
  double above = 0, total = 0;
  for (size_t k = 1; k < power.size(); ++k) {  // the mean (bin 0) is no sound
    total += power[k];
    if (static_cast<double>(k) * rate / static_cast<double>(n) > hz) above += power[k];
  }
  return 10 * std::log10(std::max(above, 1e-300) / total);
}

}  // namespace zftest

#endif  // ZENTAFLUX_TESTS_SUPPORT_BAND_ENERGY_H_
