// The sound device as the wave output and the console's tone see it: a waveform output that is
// opened with a PCM format and fed blocks, each played block reported back as MM_WOM_DONE in
// the window's message queue (wParam the device handle, lParam the block's header), and a
// looping memory sound. The SDL backend is what users run (with a silent stand-in when no
// sound device can be opened); the fake backend is what tests run.
#ifndef ZENTAFLUX_PLATFORM_AUDIO_H_
#define ZENTAFLUX_PLATFORM_AUDIO_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/riff.h"  // WaveFormat
#include "platform/window.h"

namespace platform {

using WaveOutHandle = uintptr_t;     // 0 is "no device"
constexpr int32_t kWaveMapper = -1;  // "whichever device suits", the default device

// Result codes, with the values of the original platform's multimedia system.
enum : uint32_t {
  MMSYSERR_NOERROR = 0,
  MMSYSERR_ERROR = 1,
  MMSYSERR_BADDEVICEID = 2,
  MMSYSERR_ALLOCATED = 4,
  MMSYSERR_INVALHANDLE = 5,
  MMSYSERR_NODRIVER = 6,
  MMSYSERR_NOMEM = 7,
  MMSYSERR_INVALPARAM = 11,
  WAVERR_BADFORMAT = 32,
  WAVERR_STILLPLAYING = 33,
  WAVERR_UNPREPARED = 34,
};

// Header flags.
enum : uint32_t { WHDR_DONE = 1, WHDR_PREPARED = 2, WHDR_INQUEUE = 16 };

// One block handed to the device. The caller owns it and its samples until the device has
// reported it done (or has been reset); the device only reads `data` and sets `flags`.
struct WaveHeader {
  const uint8_t* data = nullptr;
  uint32_t buffer_length = 0;
  uintptr_t user_data = 0;
  uint32_t flags = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // Output devices, device 0 first.
  virtual int32_t DeviceCount() = 0;
  virtual std::string DeviceName(int32_t device) = 0;

  // Opens `device` (kWaveMapper: the default) for `format`. Played blocks are posted to
  // `callback_window` as MM_WOM_DONE.
  virtual uint32_t Open(int32_t device, const WaveFormat& format, WindowHandle callback_window,
                        WaveOutHandle* handle) = 0;
  virtual uint32_t PrepareHeader(WaveOutHandle handle, WaveHeader* header) = 0;
  // WAVERR_STILLPLAYING while the block is queued.
  virtual uint32_t UnprepareHeader(WaveOutHandle handle, WaveHeader* header) = 0;
  virtual uint32_t Write(WaveOutHandle handle, WaveHeader* header) = 0;
  // Stops at once; every queued block is reported done.
  virtual uint32_t Reset(WaveOutHandle handle) = 0;
  // Blocks still queued are dropped without being reported. A handle that is not open: an
  // error code, nothing else.
  virtual uint32_t Close(WaveOutHandle handle) = 0;

  // A memory sound (a wave file in memory, platform/riff.h, of 8-bit or 16-bit PCM) played looped
  // until stopped; one at a time, a new one replaces the old. The image is copied.
  virtual bool PlayLoopedSound(const uint8_t* image, size_t size) = 0;
  virtual void StopLoopedSound() = 0;

  // The system's beep (what the window system's MessageBeep plays): a short tone mixed over
  // whatever plays; it returns at once.
  virtual void Beep() = 0;
};

// The current audio system; never null once a backend is installed.
AudioSystem& Audio();
void SetAudioSystem(AudioSystem* system);
bool HasAudioSystem();

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_AUDIO_H_
