// The SDL sound device under SDL's dummy driver (and the silent stand-in): a file plays to its
// end in about its own time and every block comes back done.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/sdl/silent_audio.h"
#include "tests/speech/wave_fixture.h"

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
    dir_ = std::filesystem::temp_directory_path() /
           ("zf-sdl-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    FinalizeWaveOutput();
    try {
      CloseConsoleAndHalt();
    } catch (const platform::HaltRequested&) {
    }
    FinalizeConsole();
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
  PlayWaveImage(image.data());
  EXPECT_TRUE(IsWavePlaying());
  StopWavePlayback();
  EXPECT_FALSE(IsWavePlaying());
}

INSTANTIATE_TEST_SUITE_P(Devices, RealDeviceTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sdl" : "Silent"; });

}  // namespace
}  // namespace zf_test
