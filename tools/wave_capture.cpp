#include "tools/wave_capture.h"

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_window.h"
#include "wave/kxwav.h"

std::vector<uint8_t>& CapturedSamples() {
  static std::vector<uint8_t> samples;
  return samples;
}

platform::FakeAudioSystem& CaptureDevice() {
  static platform::FakeAudioSystem audio;
  return audio;
}

void StartWaveCapture() {
  static bool started = false;
  if (started) return;
  started = true;
  static platform::FakeSystem system;
  static platform::FakeWindowSystem windows;
  platform::FakeAudioSystem& audio = CaptureDevice();
  // Programs that installed system services of their own (the benchmarks) keep them.
  platform::System* const installed = platform::SetSystem(nullptr);
  platform::SetSystem(installed != nullptr ? installed : &system);
  platform::SetWindowSystem(&windows);
  platform::SetAudioSystem(&audio);
  // Every block is done as soon as it is written, and kept only here.
  audio.set_complete_at_once(true);
  audio.set_keep_records(false);
  audio.set_on_write([](const platform::FakeAudioSystem::BlockRecord& block) {
    CapturedSamples().insert(CapturedSamples().end(), block.bytes.begin(), block.bytes.end());
  });
  InitializeConsole();
  InitializeWaveOutput();
}
