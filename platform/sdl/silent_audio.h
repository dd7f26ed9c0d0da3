// A sound device that plays nothing but takes as long as the sound would: where no real device
// can be opened, every wait for the end of a sound still behaves.
#ifndef ZENTAFLUX_PLATFORM_SDL_SILENT_AUDIO_H_
#define ZENTAFLUX_PLATFORM_SDL_SILENT_AUDIO_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace platform {

class SilentAudioSystem : public AudioSystem {
 public:
  SilentAudioSystem();
  ~SilentAudioSystem() override;

  int32_t DeviceCount() override { return 0; }
  std::string DeviceName(int32_t device) override { return {}; }
  uint32_t Open(int32_t device, const WaveFormat& format, WindowHandle callback_window,
                WaveOutHandle* handle) override;
  uint32_t PrepareHeader(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t UnprepareHeader(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t Write(WaveOutHandle handle, WaveHeader* header) override;
  uint32_t Reset(WaveOutHandle handle) override;
  uint32_t Close(WaveOutHandle handle) override;
  bool PlayLoopedSound(const uint8_t* image, size_t size) override;
  void StopLoopedSound() override;
  void Beep() override;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Queued {
    WaveHeader* header;
    TimePoint finish;
  };
  void Run();
  void FinishLocked(WaveHeader* header);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread worker_;
  bool stopping_ = false;
  WaveOutHandle open_handle_ = 0;
  WaveOutHandle next_handle_ = 0x200;
  WaveFormat format_;
  WindowHandle window_ = 0;
  std::deque<Queued> queue_;
  TimePoint last_finish_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SDL_SILENT_AUDIO_H_
