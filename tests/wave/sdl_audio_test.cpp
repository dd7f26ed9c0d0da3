// The SDL sound device under SDL's dummy driver (and the silent stand-in): a file plays to its
// end in about its own time and every block comes back done.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/sdl/silent_audio.h"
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
  EXPECT_LT(elapsed, 1500);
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
using SdlDiskTest = RealDeviceTest;

TEST_P(SdlDiskTest, DeviceOutputHoldsTheConvertedSamples) {
  sdl_.reset();
  const std::string out_file = (dir_ / "out.raw").string();
  const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out_file.c_str(), 1);
  sdl_ = std::make_unique<platform::SdlAudioSystem>();
  platform::SetAudioSystem(sdl_.get());
  // 0.2 s of a 16-bit square wave at 16000 Hz, amplitude 16000.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 3200; ++i) {
    const int16_t value = (i / 20) % 2 ? 16000 : -16000;
    samples.push_back(static_cast<uint8_t>(value & 0xFF));
    samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  const std::vector<uint8_t> image = Wave(16000, 16, 1, samples);
  PlayWaveImage(image.data(), image.size());
  while (IsWavePlaying()) platform::Windows().WaitMessage();
  ASSERT_TRUE(sdl_->HasRealDevice());
  const int rate = sdl_->DeviceRate();
  StartTone(800);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  StopTone();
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
  int loud = 0;  // the square wave, near +-16000
  int tone = 0;  // the tone: +-32 around 128 in 8 bits, +-8192 in 16
  for (int16_t s : out) {
    if (std::abs(std::abs(s) - 16000) < 1500) ++loud;
    if (std::abs(std::abs(s) - 8192) < 200) ++tone;
  }
  EXPECT_NEAR(loud, rate / 5, rate / 50);
  EXPECT_GT(tone, rate / 20);
}

INSTANTIATE_TEST_SUITE_P(Devices, RealDeviceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sdl" : "Silent"; });
INSTANTIATE_TEST_SUITE_P(Devices, SdlDiskTest, ::testing::Values(true));

}  // namespace
}  // namespace zf_test
