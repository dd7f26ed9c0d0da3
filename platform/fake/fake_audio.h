// A sound device for tests: records every open, block, reset and close and the looping sound,
// and finishes blocks when the test says (at once, or step by step).
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_AUDIO_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_AUDIO_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class FakeAudioSystem : public AudioSystem {
 public:
  struct OpenRecord {
    int32_t device;
    WaveFormat format;
    WindowHandle window;
    WaveOutHandle handle;
  };
  struct BlockRecord {
    WaveOutHandle handle;
    WaveFormat format;           // of the device it was written to
    std::vector<uint8_t> bytes;  // buffer_length bytes, as they were when written
    uintptr_t user_data;
  };

  FakeAudioSystem();
  ~FakeAudioSystem() override;

  // AudioSystem.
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
  void Beep() override { ++beeps_; }

  // Scripting.
  void set_device_names(std::vector<std::string> names) { device_names_ = std::move(names); }
  // true: every block is reported done as soon as it is written.
  void set_complete_at_once(bool at_once) { complete_at_once_ = at_once; }
  // Reports the oldest `count` queued blocks done (all of them when count < 0); returns how
  // many were reported.
  int CompleteBlocks(int count = -1);
  size_t pending_count() const { return pending_.size(); }
  // Results of the next calls (MMSYSERR_NOERROR by default); each applies once.
  void FailNextOpen(uint32_t code) { next_open_result_ = code; }
  void FailNextPrepare(uint32_t code) { next_prepare_result_ = code; }
  void FailNextWrite(uint32_t code) { next_write_result_ = code; }
  void FailNextUnprepare(uint32_t code) { next_unprepare_result_ = code; }
  // Called after each block is recorded.
  void set_on_write(std::function<void(const BlockRecord&)> hook) { on_write_ = std::move(hook); }
  // false: blocks are handed to the hook only, not kept in blocks() (long captures).
  void set_keep_records(bool keep) { keep_records_ = keep; }

  // Records.
  const std::vector<OpenRecord>& opens() const { return opens_; }
  const std::vector<BlockRecord>& blocks() const { return blocks_; }
  const std::vector<WaveOutHandle>& closes() const { return closes_; }
  int reset_count() const { return reset_count_; }
  WaveOutHandle open_handle() const { return open_handle_; }
  const WaveFormat& open_format() const { return open_format_; }
  bool looping() const { return looping_; }
  const std::vector<uint8_t>& looped_image() const { return looped_image_; }
  int loop_starts() const { return loop_starts_; }
  int loop_stops() const { return loop_stops_; }
  int beeps() const { return beeps_; }
  void ClearRecords();

 private:
  void Finish(WaveHeader* header);

  std::vector<std::string> device_names_;
  bool complete_at_once_ = false;
  bool keep_records_ = true;
  uint32_t next_open_result_ = MMSYSERR_NOERROR;
  uint32_t next_prepare_result_ = MMSYSERR_NOERROR;
  uint32_t next_write_result_ = MMSYSERR_NOERROR;
  uint32_t next_unprepare_result_ = MMSYSERR_NOERROR;
  std::function<void(const BlockRecord&)> on_write_;

  WaveOutHandle open_handle_ = 0;
  WaveOutHandle next_handle_ = 0x100;
  WaveFormat open_format_;
  WindowHandle window_ = 0;
  std::deque<WaveHeader*> pending_;

  std::vector<OpenRecord> opens_;
  std::vector<BlockRecord> blocks_;
  std::vector<WaveOutHandle> closes_;
  int reset_count_ = 0;
  bool looping_ = false;
  std::vector<uint8_t> looped_image_;
  int loop_starts_ = 0;
  int loop_stops_ = 0;
  int beeps_ = 0;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_AUDIO_H_
