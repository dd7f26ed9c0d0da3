// The sound device through SDL2. One SDL device is opened at the first use and kept open
// between sounds (a small buffer, so that sound starts and stops at once); the blocks of each
// wave-output open are converted to the device's rate as the device takes them, band-limited
// (RateConverter), and a sound's last frames ring out as soon as no block follows: SDL's own
// converter would keep the last tens of milliseconds of a sound until more came. The audio callback
// runs on SDL's thread and only posts MM_WOM_DONE messages. When no SDL device can be opened, a
// silent device that takes as long as the sound would stands in.
#ifndef ZENTAFLUX_PLATFORM_SDL_SDL_AUDIO_H_
#define ZENTAFLUX_PLATFORM_SDL_SDL_AUDIO_H_

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sdl/rate_converter.h"
#include "platform/sdl/silent_audio.h"

namespace platform {

class SdlAudioSystem : public AudioSystem {
 public:
  SdlAudioSystem();
  ~SdlAudioSystem() override;

  int32_t DeviceCount() override;
  std::string DeviceName(int32_t device) override;
  uint32_t Open(int32_t device, const WaveFormat& format, WindowHandle callback_window,
                WaveOutHandle* handle) override;
  uint32_t PrepareHeader(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t UnprepareHeader(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t Write(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t Reset(WaveOutHandle handle) override;
  uint32_t Close(WaveOutHandle handle) override;
  bool PlayLoopedSound(const uint8_t* image, size_t size) override;
  void StopLoopedSound() override;
  // 880 Hz for 150 ms, faded in and out.
  void Beep() override;

  // What the device gave: false until opened, and when the silent stand-in is in use.
  bool HasRealDevice() const { return device_ != 0; }
  int DeviceRate() const { return obtained_.freq; }
  int DeviceBufferFrames() const { return obtained_.samples; }
  // Microseconds from the last block written to an idle device to the device starting to
  // consume it (-1 until that has happened).
  int64_t LastStartLatencyMicroseconds() const { return last_start_latency_us_.load(); }
  // Device frames of the looping sound, 0 when none loops.
  size_t LoopedSoundFrames();
  // Frames the device has taken since it opened, sound or silence: how much it has played.
  uint64_t FramesTaken() const { return frames_taken_.load(); }

 private:
  bool EnsureAudioInit();
  // Opens the SDL device for `device` (kWaveMapper: the default) unless it is already open.
  bool EnsureDevice(int32_t device);
  static void SDLCALL Callback(void* self, Uint8* stream, int len);
  void Fill(Uint8* stream, int len);
  void FinishLocked(WaveHeader* header);
  void DropAllLocked(bool report);
  // The next frame of the queued blocks as 16-bit samples (two channels at most); a block is
  // reported done once its last frame has been taken. False when nothing is queued.
  bool PullFrameLocked(int32_t frame[2]);

  bool audio_init_ = false;
  bool use_silent_ = false;
  SilentAudioSystem silent_;
  SDL_AudioDeviceID device_ = 0;
  int32_t device_number_ = kWaveMapper;
  SDL_AudioSpec obtained_{};

  std::mutex mutex_;  // everything below is shared with the callback
  WaveOutHandle open_handle_ = 0;
  WaveOutHandle next_handle_ = 0x300;
  WaveFormat format_;
  WindowHandle window_ = 0;
  std::deque<WaveHeader*> waiting_;  // written, not yet wholly taken by the device
  uint32_t read_offset_ = 0;         // bytes of waiting_.front() already taken
  RateConverter converter_;          // the open format's rate to the device's
  std::vector<int16_t> loop_;        // the looping sound, in the device's format
  size_t loop_pos_ = 0;
  std::vector<int16_t> beep_;  // the beep still to play, in the device's format
  size_t beep_pos_ = 0;
  std::chrono::steady_clock::time_point idle_write_time_;
  bool idle_write_pending_ = false;
  std::atomic<int64_t> last_start_latency_us_{-1};
  std::atomic<uint64_t> frames_taken_{0};
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_SDL_AUDIO_H_
