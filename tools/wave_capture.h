// The tools' wave output: keeps what the voice would play instead of playing it.
#ifndef ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_
#define ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_

#include <cstdint>
#include <vector>

// Samples of every image played since the last clear (8-bit, 11025 Hz, mono).
std::vector<uint8_t>& CapturedSamples();

#endif  // ZENTAFLUX_TOOLS_WAVE_CAPTURE_H_
