// The SDL sound device under SDL's dummy driver (and the silent stand-in): a file plays to its
// end in about its own time and every block comes back done.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/sdl/silent_audio.h"
#include "tests/support/band_energy.h"
#include "tests/support/console_end.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

class RealDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::SetWindowSystem(&windows_);
    platform::SetClock(nullptr);
    platform::SetHaltThrows(true);
    // The device's thread posts the done messages: a wait sleeps until one has come.
    windows_.set_on_idle([this] {
      for (int i = 0; i < 400 && windows_.queued() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    if (GetParam()) {
      sdl_ = std::make_unique<platform::SdlAudioSystem>();
      platform::SetAudioSystem(sdl_.get());
    } else {
      silent_ = std::make_unique<platform::SilentAudioSystem>();
      platform::SetAudioSystem(silent_.get());
    }
    InitializeConsole();
    OpenConsoleWindow();
    InitializeWaveOutput();
    dir_ = UniqueTempFolder("zf-sdl-");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    FinalizeWaveOutput();
    EndTestConsole();
    sdl_.reset();
    silent_.reset();
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }

  platform::FakeWindowSystem windows_;
  std::unique_ptr<platform::SdlAudioSystem> sdl_;
  std::unique_ptr<platform::SilentAudioSystem> silent_;
  std::filesystem::path dir_;
};

TEST_P(RealDeviceTest, FilePlaysToItsEndAndItsBlocksComeBackDone) {
  // 0.4 s of 16-bit samples at 22050 Hz: three blocks.
  const std::vector<uint8_t> bytes = Wave(22050, 16, 1, Ramp(17640));
  const std::filesystem::path path = dir_ / "tone.wav";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PlayWaveFile(path.string()), 0);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  EXPECT_FALSE(IsWavePlaying());
  EXPECT_GE(elapsed, 350);
  // It ends when its blocks come back, however late a busy machine gives them back: only a
  // wait that never ended would take this long.
  EXPECT_LT(elapsed, 60000);
  if (sdl_) {
    EXPECT_TRUE(sdl_->HasRealDevice());
    EXPECT_GT(sdl_->DeviceRate(), 0);
    EXPECT_GE(sdl_->LastStartLatencyMicroseconds(), 0);
  }

  // A 16-bit image, then a stop in the middle: every block comes back at once.
  std::vector<uint8_t> samples(16000 * 2, 0);
  const std::vector<uint8_t> image = Wave(16000, 16, 1, samples);
  PlayWaveImage(image.data(), image.size());
  EXPECT_TRUE(IsWavePlaying());
  StopWavePlayback();
  EXPECT_FALSE(IsWavePlaying());
}

TEST_P(RealDeviceTest, ToneLoopsUntilStoppedAlongsideWaveOutput) {
  StartTone(800);
  if (sdl_) {
    // About a second of square wave, in the device's own rate, loops on the device.
    const size_t frames = sdl_->LoopedSoundFrames();
    EXPECT_GT(frames, static_cast<size_t>(sdl_->DeviceRate()) * 9 / 10);
    EXPECT_LT(frames, static_cast<size_t>(sdl_->DeviceRate()) * 11 / 10);
  }
  // A 0.1 s image plays to its end beside it, its blocks coming back done.
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(1100));
  const auto start = std::chrono::steady_clock::now();
  PlayWaveImage(image.data(), image.size());
  while (IsWavePlaying()) platform::Windows().WaitMessage();
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count(),
            80);
  if (sdl_) {
    EXPECT_GT(sdl_->LoopedSoundFrames(), 0u) << "the tone loops on after the image";
  }
  StartTone(1600);  // replaces the first
  if (sdl_) {
    EXPECT_GT(sdl_->LoopedSoundFrames(), 0u);
  }
  StopTone();
  if (sdl_) {
    EXPECT_EQ(sdl_->LoopedSoundFrames(), 0u);
  }
  StopTone();  // stopping twice stops nothing more
  EXPECT_FALSE(IsWavePlaying());
}

// SDL's disk driver writes what the device plays to a file: the samples arrive converted, whole,
// and the tone is mixed in.
class SdlDiskTest : public RealDeviceTest {
 protected:
  // Runs `play` on an SDL device under the disk driver and gives back what the device played
  // (16-bit samples at DeviceRate(), one channel).
  static void PlayToTheEnd(const std::vector<uint8_t>& image) {
    PlayWaveImage(image.data(), image.size());
    while (IsWavePlaying()) platform::Windows().WaitMessage();
  }
  // Waits until the device has played `seconds` more of its output, however busy the machine.
  void WaitForTheDevice(double seconds) {
    const uint64_t until =
        sdl_->FramesTaken() + static_cast<uint64_t>(seconds * sdl_->DeviceRate());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (sdl_->FramesTaken() < until && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(sdl_->FramesTaken(), until);
  }
  std::vector<int16_t> PlayToDisk(const std::function<void()>& play, int* rate) {
    sdl_.reset();
    const std::string out_file = (dir_ / "out.raw").string();
    const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out_file.c_str(), 1);
    sdl_ = std::make_unique<platform::SdlAudioSystem>();
    platform::SetAudioSystem(sdl_.get());
    play();
    EXPECT_TRUE(sdl_->HasRealDevice());
    *rate = sdl_->DeviceRate();
    FinalizeWaveOutput();
    sdl_.reset();  // closes the device, flushing the file
    setenv("SDL_AUDIODRIVER", driver.empty() ? "dummy" : driver.c_str(), 1);
    silent_ = std::make_unique<platform::SilentAudioSystem>();
    platform::SetAudioSystem(silent_.get());
    InitializeWaveOutput();
    std::ifstream in(out_file, std::ios::binary);
    std::vector<int16_t> out;
    int16_t sample;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) out.push_back(sample);
    return out;
  }
};

TEST_P(SdlDiskTest, DeviceOutputHoldsTheConvertedSamples) {
  // 0.2 s of a 16-bit square wave at 16000 Hz, amplitude 16000.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 3200; ++i) {
    const int16_t value = (i / 20) % 2 ? 16000 : -16000;
    samples.push_back(static_cast<uint8_t>(value & 0xFF));
    samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  const std::vector<uint8_t> image = Wave(16000, 16, 1, samples);
  int rate = 0;
  const std::vector<int16_t> out = PlayToDisk(
      [&] {
        PlayToTheEnd(image);
        StartTone(800);
        WaitForTheDevice(0.1);
        StopTone();
      },
      &rate);
  int loud = 0;  // the square wave, near +-16000 but for its edges
  int tone = 0;  // the tone: +-32 around 128 in 8 bits, +-8192 in 16
  for (int16_t s : out) {
    if (std::abs(s) > 12000) ++loud;
    if (std::abs(s) > 5000 && std::abs(s) < 11000) ++tone;
  }
  EXPECT_NEAR(loud, rate / 5, rate / 50);
  EXPECT_GT(tone, rate / 20);
}

TEST_P(SdlDiskTest, TheBeepIsAShortToneAtTheDevice) {
  int rate = 0;
  const std::vector<int16_t> out = PlayToDisk(
      [&] {
        sdl_->Beep();
        WaitForTheDevice(0.3);  // the beep's 0.15 s and as much after it
      },
      &rate);
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) < 100) continue;
    if (first == 0) first = i;
    last = i;
  }
  for (size_t i = first + 1; i <= last; ++i) {
    if ((out[i - 1] < 0) != (out[i] < 0)) ++crossings;
  }
  const double seconds = static_cast<double>(last - first) / rate;
  EXPECT_NEAR(seconds, 0.15, 0.02);
  EXPECT_NEAR(crossings / 2 / seconds, 880, 40);
}

TEST_P(SdlDiskTest, AVoiceAt11025HzReachesTheDeviceWithoutMirrorImages) {
  // One second of a voiced sound in the family's own format (8 bits, 11025 Hz), up to 5 kHz.
  std::vector<uint8_t> samples;
  for (double v : zftest::HarmonicVoice(11025, 1.0, 5000, 100)) {
    samples.push_back(static_cast<uint8_t>(std::lround(128 + v)));
  }
  const std::vector<uint8_t> image = Wave(11025, 8, 1, samples);
  int rate = 0;
  const std::vector<int16_t> out = PlayToDisk([&] { PlayToTheEnd(image); }, &rate);
  // A quarter of a second from a tenth of a second into the sound.
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  const size_t from = first + static_cast<size_t>(rate) / 10;
  ASSERT_GE(out.size(), from + 16384);
  const std::vector<double> played(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  const double images = zftest::DecibelsAbove(played, 16384, rate, 5500);
  std::printf("energy above 5.5 kHz at the device: %.1f dB under the voice\n", -images);
  EXPECT_LT(images, -60.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RealDeviceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sdl" : "Silent"; });
INSTANTIATE_TEST_SUITE_P(Devices, SdlDiskTest, ::testing::Values(true));

}  // namespace
}  // namespace zf_test
