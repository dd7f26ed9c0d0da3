/*
 * Stands in for a wave output device by keeping time instead of playing. Write gives each buffer a
 * finish time behind the one before it; the worker thread sleeps until the front buffer is due,
 * marks it done and posts MM_WOM_DONE to the window given to Open. A header must be prepared
 * before it is written and stay alive while queued, since the queue holds only its pointer. mutex_
 * guards the queue and the open handle.
 */
#include "platform/sdl/silent_audio.h"

namespace platform {

SilentAudioSystem::SilentAudioSystem() = default;

SilentAudioSystem::~SilentAudioSystem() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // Joined after the lock is released, because Run needs mutex_ to wake and see stopping_.
  if (worker_.joinable()) worker_.join();
}

uint32_t SilentAudioSystem::Open(int32_t device, const WaveFormat& format,
                                 WindowHandle callback_window, WaveOutHandle* handle) {
  if (device != kWaveMapper) return MMSYSERR_BADDEVICEID;
  if (format.rate == 0 || (format.bits != 8 && format.bits != 16) ||
      (format.channels != 1 && format.channels != 2)) {
    return WAVERR_BADFORMAT;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_handle_ != 0) return MMSYSERR_ALLOCATED;
  // The worker outlives Close, so a later Open finds it joinable and reuses it.
  if (!worker_.joinable()) worker_ = std::thread(&SilentAudioSystem::Run, this);
  open_handle_ = next_handle_++;
  format_ = format;
  window_ = callback_window;
  last_finish_ = std::chrono::steady_clock::now();
  *handle = open_handle_;
  return MMSYSERR_NOERROR;
}

uint32_t SilentAudioSystem::PrepareHeader(WaveOutHandle handle, WaveHeader* header) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  header->flags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t SilentAudioSystem::UnprepareHeader(WaveOutHandle handle, WaveHeader* header) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->flags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t SilentAudioSystem::Write(WaveOutHandle handle, WaveHeader* header) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
    if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    auto now = std::chrono::steady_clock::now();
    // An idle device starts from now; a busy one appends to the last finish. 22050 bytes at 44100
    // bytes per second add 500000 microseconds, so two such buffers written together finish after
    // 0.5 and 1 second.
    if (last_finish_ < now) last_finish_ = now;
    const uint32_t bytes_per_second = format_.AverageBytesPerSecond();
    last_finish_ += std::chrono::microseconds(static_cast<int64_t>(header->buffer_length) *
                                              1000000 / bytes_per_second);
    queue_.push_back({header, last_finish_});
  }
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

// Needs mutex_ held. The flags change before the message is posted, so its receiver finds the
// header already done.
void SilentAudioSystem::FinishLocked(WaveHeader* header) {
  header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
  Windows().PostMessage(window_, MM_WOM_DONE, open_handle_, reinterpret_cast<LParam>(header));
}

uint32_t SilentAudioSystem::Reset(WaveOutHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  for (const Queued& queued : queue_) FinishLocked(queued.header);
  queue_.clear();
  last_finish_ = std::chrono::steady_clock::now();
  return MMSYSERR_NOERROR;
}

uint32_t SilentAudioSystem::Close(WaveOutHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  // Unlike Reset, this posts no message and leaves WHDR_DONE clear; the headers only become free
  // to unprepare.
  for (const Queued& queued : queue_) queued.header->flags &= ~WHDR_INQUEUE;
  queue_.clear();
  open_handle_ = 0;
  return MMSYSERR_NOERROR;
}

bool SilentAudioSystem::PlayLoopedSound(const uint8_t* image, size_t size) { return true; }

void SilentAudioSystem::StopLoopedSound() {}

void SilentAudioSystem::Beep() {}

void SilentAudioSystem::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // Copied because the wait releases mutex_, and Reset or Close may empty the queue meanwhile;
    // the loop then checks everything again.
    const TimePoint finish = queue_.front().finish;
    if (std::chrono::steady_clock::now() < finish) {
      wake_.wait_until(lock, finish);
      continue;
    }
    WaveHeader* header = queue_.front().header;
    queue_.pop_front();
    FinishLocked(header);
  }
}

}  // namespace platform
