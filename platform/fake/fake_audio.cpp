/*
 * Imitates a sound device without playing anything, for one open handle at a time. Write copies
 * each block into a record and queues its header; CompleteBlocks later finishes headers in order,
 * or at once when complete_at_once_ is set. Finishing posts MM_WOM_DONE to the window given to
 * Open, so a caller learns of it through its message queue. Preset result codes can make a call
 * fail.
 */
#include "platform/fake/fake_audio.h"

#include <utility>

namespace platform {

namespace {

bool ValidFormat(const WaveFormat& format) {
  return format.rate > 0 && (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2);
}

// Resets the slot as it reads it, so a preset failure strikes one call and the next succeeds.
uint32_t TakeResult(uint32_t& slot) { return std::exchange(slot, MMSYSERR_NOERROR); }

}  // namespace

FakeAudioSystem::FakeAudioSystem() : device_names_{"Fake Wave Device"} {}

FakeAudioSystem::~FakeAudioSystem() = default;

int32_t FakeAudioSystem::DeviceCount() { return static_cast<int32_t>(device_names_.size()); }

std::string FakeAudioSystem::DeviceName(int32_t device) {
  if (device < 0 || device >= DeviceCount()) return {};
  return device_names_[device];
}

uint32_t FakeAudioSystem::Open(int32_t device, const WaveFormat& format,
                               WindowHandle callback_window, WaveOutHandle* handle) {
  // Taken before the arguments are checked, so even a call with a bad device uses up the preset
  // result. The header calls check the handle first.
  if (uint32_t result = TakeResult(next_open_result_); result != MMSYSERR_NOERROR) return result;
  if (device != kWaveMapper && (device < 0 || device >= DeviceCount())) {
    return MMSYSERR_BADDEVICEID;
  }
  if (!ValidFormat(format)) return WAVERR_BADFORMAT;
  if (open_handle_ != 0) return MMSYSERR_ALLOCATED;
  // Each opening gets a new number, so a handle kept from before a Close is refused.
  open_handle_ = next_handle_++;
  open_format_ = format;
  window_ = callback_window;
  *handle = open_handle_;
  opens_.push_back({device, format, callback_window, open_handle_});
  return MMSYSERR_NOERROR;
}

uint32_t FakeAudioSystem::PrepareHeader(WaveOutHandle handle, WaveHeader* header) {
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  if (uint32_t result = TakeResult(next_prepare_result_); result != MMSYSERR_NOERROR) {
    return result;
  }
  header->flags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t FakeAudioSystem::UnprepareHeader(WaveOutHandle handle, WaveHeader* header) {
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  // Tested before the preset result is taken, so a refusal for a queued block leaves that result
  // for a later call.
  if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  if (uint32_t result = TakeResult(next_unprepare_result_); result != MMSYSERR_NOERROR) {
    return result;
  }
  header->flags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t FakeAudioSystem::Write(WaveOutHandle handle, WaveHeader* header) {
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (uint32_t result = TakeResult(next_write_result_); result != MMSYSERR_NOERROR) {
    return result;
  }
  // Clearing WHDR_DONE lets a header that has been played be written again.
  header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
  // The samples are copied now, since the caller may reuse its buffer once the block is done.
  BlockRecord record{handle, open_format_,
                     std::vector<uint8_t>(header->data, header->data + header->buffer_length),
                     header->user_data};
  // Queued before on_write_ runs, so a CompleteBlocks call made from there includes this block.
  pending_.push_back(header);
  if (keep_records_) {
    blocks_.push_back(std::move(record));
    if (on_write_) on_write_(blocks_.back());
  } else if (on_write_) {
    on_write_(record);
  }
  if (complete_at_once_) CompleteBlocks(-1);
  return MMSYSERR_NOERROR;
}

void FakeAudioSystem::Finish(WaveHeader* header) {
  header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
  Windows().PostMessage(window_, MM_WOM_DONE, open_handle_, reinterpret_cast<LParam>(header));
}

// A negative count finishes everything queued. With three blocks waiting, a count of 2 finishes
// the two oldest and returns 2.
int FakeAudioSystem::CompleteBlocks(int count) {
  int done = 0;
  while (!pending_.empty() && (count < 0 || done < count)) {
    WaveHeader* header = pending_.front();
    pending_.pop_front();
    Finish(header);
    ++done;
  }
  return done;
}

uint32_t FakeAudioSystem::Reset(WaveOutHandle handle) {
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  ++reset_count_;
  CompleteBlocks(-1);
  return MMSYSERR_NOERROR;
}

uint32_t FakeAudioSystem::Close(WaveOutHandle handle) {
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  // Unlike Reset, this sets no WHDR_DONE and posts no message; the headers merely stop counting as
  // queued.
  for (WaveHeader* header : pending_) header->flags &= ~WHDR_INQUEUE;
  pending_.clear();
  closes_.push_back(handle);
  open_handle_ = 0;
  return MMSYSERR_NOERROR;
}

bool FakeAudioSystem::PlayLoopedSound(const uint8_t* image, size_t size) {
  looped_image_.assign(image, image + size);
  looping_ = true;
  ++loop_starts_;
  return true;
}

void FakeAudioSystem::StopLoopedSound() {
  // Counts only a stop that ends a loop. Replacing a playing sound adds a start but no stop.
  if (looping_) ++loop_stops_;
  looping_ = false;
}

// Clears the history only: the open handle, queued blocks and looping state stay, so it may be
// called in mid-play.
void FakeAudioSystem::ClearRecords() {
  opens_.clear();
  blocks_.clear();
  closes_.clear();
  reset_count_ = 0;
  loop_starts_ = 0;
  loop_stops_ = 0;
  beeps_ = 0;
}

}  // namespace platform
