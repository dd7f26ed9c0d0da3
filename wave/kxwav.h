// Wave output: the one path by which the family's own sounds and the Portuguese engine's audio
// reach the sound device, through sixteen 8192-byte blocks.
#ifndef ZENTAFLUX_WAVE_KXWAV_H_
#define ZENTAFLUX_WAVE_KXWAV_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/riff.h"
#include "platform/window.h"

// The 44-byte header at the start of every WaveImage (platform/riff.h writes it).
inline constexpr int32_t kWaveHeaderSize = static_cast<int32_t>(platform::kWaveHeaderSize);

// Speed flags (bytes in the original layout; 0 off, nonzero on).
extern uint8_t WaveStopOnKey;
extern uint8_t WaveQuickMode;
extern uint8_t WaveCutMode;

void ListWaveOutDevices(std::vector<std::string>& names);
bool FindWaveOutDevice(const std::string& name, int32_t& index);
int32_t GetWaveOutDeviceId();
uint32_t OpenWaveOutDevice();
uint32_t SetWaveFormat(uint32_t rate, uint16_t bits, uint16_t channels);
bool QueueWaveBlock(const uint8_t* data, uint32_t length);
void HandleWaveOutDone(platform::WindowHandle window, platform::WParam device,
                       platform::LParam header);
uint16_t PlayPcmData(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t bits,
                     uint16_t channels);
uint16_t CompressSpeechBlock(uint8_t* data, uint16_t length, uint16_t bits, uint16_t rate);
// `image` is a WaveImage (a wave file in memory) of `image_size` bytes: nothing past them is
// read, whatever its header says.
bool ParseWaveImage(const uint8_t* image, size_t image_size, uint32_t& total_size,
                    const uint8_t*& format, const uint8_t*& data, uint32_t& data_size);
void PlayWaveImage(const uint8_t* image, size_t image_size);
int32_t PlayWaveFile(const std::string& file_name);
bool IsWavePlaying();
void StopWavePlayback();

// A source that feeds the wave output piece by piece and goes on while the program waits
// elsewhere (the SAPI voices): `block_done` runs after each block the device gave back, from
// whichever wait dispatched the message, so that it can queue its next piece; `stopped` runs when
// StopWavePlayback drops blocks that were still queued, so that it drops the rest of its sound.
struct WaveFeeder {
  void (*block_done)() = nullptr;
  void (*stopped)() = nullptr;
};
extern WaveFeeder WaveFeederHook;
// Blocks written to the device and not yet given back, and how many may be.
int32_t QueuedWaveBlocks();
int32_t WaveBlockLimit();

void InitializeWaveOutput();
void FinalizeWaveOutput();

#endif  // ZENTAFLUX_WAVE_KXWAV_H_
