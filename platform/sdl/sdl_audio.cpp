#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1252.h"

namespace platform {

namespace {

// About 10 ms at the usual device rates: sound starts and stops at once.
constexpr int kDeviceRate = 48000;
constexpr Uint16 kDeviceFrames = 512;

bool ValidFormat(const WaveFormat& format) {
  return format.rate > 0 && (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2);
}

SDL_AudioFormat SdlFormat(uint16_t bits) { return bits == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

}  // namespace

SdlAudioSystem::SdlAudioSystem() = default;

SdlAudioSystem::~SdlAudioSystem() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins the callback's thread
  device_ = 0;
  if (stream_ != nullptr) SDL_FreeAudioStream(stream_);
  stream_ = nullptr;
  if (audio_init_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioSystem::EnsureAudioInit() {
  if (!audio_init_) audio_init_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return audio_init_;
}

bool SdlAudioSystem::EnsureDevice(int32_t device) {
  if (use_silent_) return false;
  if (device_ != 0 && device == device_number_) return true;
  if (!EnsureAudioInit()) {
    use_silent_ = true;
    return false;
  }
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kDeviceRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceFrames;
  wanted.callback = &SdlAudioSystem::Callback;
  wanted.userdata = this;
  const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
  const char* name = device == kWaveMapper ? nullptr : SDL_GetAudioDeviceName(device, 0);
  device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained_, changes);
  if (device_ == 0 && name != nullptr) {
    device = kWaveMapper;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, changes);
  }
  if (device_ == 0) {
    use_silent_ = true;
    return false;
  }
  device_number_ = device;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

int32_t SdlAudioSystem::DeviceCount() {
  if (!EnsureAudioInit()) return 0;
  return std::max(0, SDL_GetNumAudioDevices(0));
}

std::string SdlAudioSystem::DeviceName(int32_t device) {
  if (!EnsureAudioInit()) return {};
  const char* name = SDL_GetAudioDeviceName(device, 0);
  return name == nullptr ? std::string() : Utf8ToCp1252(name);
}

uint32_t SdlAudioSystem::Open(int32_t device, const WaveFormat& format,
                              WindowHandle callback_window, WaveOutHandle* handle) {
  if (!ValidFormat(format)) return WAVERR_BADFORMAT;
  if (device != kWaveMapper && (device < 0 || device >= DeviceCount())) {
    return MMSYSERR_BADDEVICEID;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_handle_ != 0) return MMSYSERR_ALLOCATED;
  }
  if (!EnsureDevice(device)) return silent_.Open(kWaveMapper, format, callback_window, handle);
  SDL_AudioStream* stream =
      SDL_NewAudioStream(SdlFormat(format.bits), format.channels, format.rate, obtained_.format,
                         obtained_.channels, obtained_.freq);
  if (stream == nullptr) return MMSYSERR_NOMEM;
  std::lock_guard<std::mutex> lock(mutex_);
  stream_ = stream;
  open_handle_ = next_handle_++;
  format_ = format;
  window_ = callback_window;
  put_bytes_ = consumed_bytes_ = 0;
  flushed_ = false;
  *handle = open_handle_;
  return MMSYSERR_NOERROR;
}

uint32_t SdlAudioSystem::PrepareHeader(WaveOutHandle handle, WaveHeader* header) {
  if (use_silent_) return silent_.PrepareHeader(handle, header);
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  header->flags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t SdlAudioSystem::UnprepareHeader(WaveOutHandle handle, WaveHeader* header) {
  if (use_silent_) return silent_.UnprepareHeader(handle, header);
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->flags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

uint32_t SdlAudioSystem::Write(WaveOutHandle handle, WaveHeader* header) {
  if (use_silent_) return silent_.Write(handle, header);
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
  if (waiting_.empty() && in_stream_.empty()) {
    idle_write_time_ = std::chrono::steady_clock::now();
    idle_write_pending_ = true;
  }
  waiting_.push_back(header);
  return MMSYSERR_NOERROR;
}

void SdlAudioSystem::FinishLocked(WaveHeader* header) {
  header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
  Windows().PostMessage(window_, MM_WOM_DONE, open_handle_, reinterpret_cast<LParam>(header));
}

void SdlAudioSystem::DropAllLocked(bool report) {
  for (const InStream& block : in_stream_) {
    if (report) {
      FinishLocked(block.header);
    } else {
      block.header->flags &= ~WHDR_INQUEUE;
    }
  }
  for (WaveHeader* header : waiting_) {
    if (report) {
      FinishLocked(header);
    } else {
      header->flags &= ~WHDR_INQUEUE;
    }
  }
  in_stream_.clear();
  waiting_.clear();
  if (stream_ != nullptr) SDL_AudioStreamClear(stream_);
  put_bytes_ = consumed_bytes_ = 0;
  flushed_ = false;
  idle_write_pending_ = false;
}

uint32_t SdlAudioSystem::Reset(WaveOutHandle handle) {
  if (use_silent_) return silent_.Reset(handle);
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  DropAllLocked(true);
  return MMSYSERR_NOERROR;
}

uint32_t SdlAudioSystem::Close(WaveOutHandle handle) {
  if (use_silent_) return silent_.Close(handle);
  std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle != open_handle_) return MMSYSERR_INVALHANDLE;
  DropAllLocked(false);
  SDL_FreeAudioStream(stream_);
  stream_ = nullptr;
  open_handle_ = 0;
  return MMSYSERR_NOERROR;
}

bool SdlAudioSystem::PlayLoopedSound(const uint8_t* image, size_t size) {
  StopLoopedSound();
  // Called without the lock: reopening the device waits for the callback.
  if (!EnsureDevice(device_ != 0 ? device_number_ : kWaveMapper)) {
    return silent_.PlayLoopedSound(image, size);
  }
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* ops = SDL_RWFromConstMem(image, static_cast<int>(size));
  if (ops == nullptr || SDL_LoadWAV_RW(ops, 1, &spec, &samples, &length) == nullptr) return false;
  std::vector<int16_t> converted;
  SDL_AudioStream* stream = SDL_NewAudioStream(
      spec.format, spec.channels, spec.freq, obtained_.format, obtained_.channels, obtained_.freq);
  if (stream != nullptr) {
    SDL_AudioStreamPut(stream, samples, static_cast<int>(length));
    SDL_AudioStreamFlush(stream);
    converted.resize(SDL_AudioStreamAvailable(stream) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream, converted.data(),
                                       static_cast<int>(converted.size() * sizeof(int16_t)));
    converted.resize(std::max(0, got) / sizeof(int16_t));
    SDL_FreeAudioStream(stream);
  }
  SDL_FreeWAV(samples);
  if (converted.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  loop_.swap(converted);
  loop_pos_ = 0;
  return true;
}

void SdlAudioSystem::StopLoopedSound() {
  if (use_silent_) return silent_.StopLoopedSound();
  std::vector<int16_t> old;
  std::lock_guard<std::mutex> lock(mutex_);
  loop_.swap(old);
  loop_pos_ = 0;
}

void SDLCALL SdlAudioSystem::Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlAudioSystem*>(self)->Fill(stream, len);
}

void SdlAudioSystem::Fill(Uint8* out, int len) {
  std::lock_guard<std::mutex> lock(mutex_);
  int got = 0;
  if (stream_ != nullptr) {
    const uint32_t in_frame = format_.BlockAlign();
    const uint32_t out_frame = SDL_AUDIO_BITSIZE(obtained_.format) / 8 * obtained_.channels;
    while (SDL_AudioStreamAvailable(stream_) < len && !waiting_.empty()) {
      WaveHeader* header = waiting_.front();
      waiting_.pop_front();
      const uint32_t frames = header->buffer_length / in_frame;
      if (frames > 0)
        SDL_AudioStreamPut(stream_, header->data, static_cast<int>(frames * in_frame));
      flushed_ = false;
      put_bytes_ += static_cast<uint64_t>(frames) * obtained_.freq / format_.rate * out_frame;
      in_stream_.push_back({header, put_bytes_});
      if (idle_write_pending_) {
        idle_write_pending_ = false;
        last_start_latency_us_ = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - idle_write_time_)
                                     .count();
      }
    }
    if (waiting_.empty() && !in_stream_.empty() && !flushed_ &&
        SDL_AudioStreamAvailable(stream_) < len) {
      SDL_AudioStreamFlush(stream_);  // the tail the resampler holds back
      flushed_ = true;
    }
    got = std::max(0, SDL_AudioStreamGet(stream_, out, len));
    consumed_bytes_ += got;
    const bool drained = flushed_ && waiting_.empty() && SDL_AudioStreamAvailable(stream_) == 0;
    while (!in_stream_.empty() && (drained || in_stream_.front().end <= consumed_bytes_)) {
      FinishLocked(in_stream_.front().header);
      in_stream_.pop_front();
    }
    if (in_stream_.empty() && waiting_.empty()) put_bytes_ = consumed_bytes_ = 0;
  }
  std::memset(out + got, obtained_.silence, len - got);
  if (!loop_.empty()) {
    auto* samples = reinterpret_cast<int16_t*>(out);
    const int count = len / static_cast<int>(sizeof(int16_t));
    for (int i = 0; i < count; ++i) {
      const int mixed = samples[i] + loop_[loop_pos_];
      samples[i] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
      if (++loop_pos_ == loop_.size()) loop_pos_ = 0;
    }
  }
}

}  // namespace platform
