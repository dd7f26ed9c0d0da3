// The earlier build's wave output: the device is closed after every playback and reopened by
// the next, a busy device is retried, and a key waiting at the start resets nothing.
#include <gtest/gtest.h>

#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

using ClassicWaveTest = WaveFixture;

TEST_F(ClassicWaveTest, DeviceIsClosedAfterEveryPlayback) {
  const std::string file = WriteFile("a.wav", Wave(11025, 8, 1, Ramp(500)));
  EXPECT_EQ(PlayWaveFile(file), 0);
  EXPECT_EQ(PlayWaveFile(file), 0);
  EXPECT_EQ(audio.opens().size(), 2u);
  EXPECT_EQ(audio.closes().size(), 2u);
  EXPECT_EQ(audio.open_handle(), 0u);
}

TEST_F(ClassicWaveTest, BusyDeviceIsTriedAgain) {
  audio.FailNextOpen(platform::MMSYSERR_ALLOCATED);
  const uint64_t slept = clock.total_slept();
  EXPECT_EQ(SetWaveFormat(11025, 8, 1), 0u);
  EXPECT_EQ(clock.total_slept() - slept, 100u);
  EXPECT_EQ(audio.opens().size(), 1u);
}

TEST_F(ClassicWaveTest, KeyWaitingAtTheStartResetsNothing) {
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(500));
  audio.set_complete_at_once(false);
  PlayWaveImage(image.data(), image.size());
  PushKey('k');
  EXPECT_EQ(PlayWaveFile(WriteFile("b.wav", image)), 0);
  EXPECT_EQ(audio.reset_count(), 0);
  EXPECT_EQ(audio.pending_count(), 1u);
}

TEST_F(ClassicWaveTest, DeviceNameComesFromTheSystemSettingsFile) {
  audio.set_device_names({"Alpha Card", "USB Headset"});
  settings_home.Write("QUILAR.INI", "[TRADUTOR]\r\nSAIDADEAUDIO=USB Headset\r\n");
  FinalizeWaveOutput();
  InitializeWaveOutput();
  EXPECT_EQ(GetWaveOutDeviceId(), 1);
}

}  // namespace
}  // namespace zf_test
