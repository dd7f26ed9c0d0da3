// The family voice for the tools, without a sound card or a display: the console and the wave
// output run on the fake backend, whose sound device keeps every sample it is given.
#ifndef ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_
#define ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_

#include <cstdint>
#include <vector>

#include "platform/fake/fake_audio.h"

// Installs the fake backend and starts the console and the wave output (once; later calls do
// nothing).
void StartWaveCapture();
// Samples the sound device was given since the last clear (8-bit, 11025 Hz, mono for the
// family voice), block after block as the wave output queued them.
std::vector<uint8_t>& CapturedSamples();
// The sound device; its write hook may be replaced (CapturedSamples then stays as it is).
platform::FakeAudioSystem& CaptureDevice();

#endif  // ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_
