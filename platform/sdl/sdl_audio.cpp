#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/byteorder.h"
#include "platform/cp1252.h"
#include "platform/riff.h"

namespace platform {

namespace {

// About 10 ms at the usual device rates: sound starts and stops at once.
constexpr int kDeviceRate = 48000;
constexpr Uint16 kDeviceFrames = 512;

bool ValidFormat(const WaveFormat& format) {
  return format.rate > 0 && (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2);
}

// One frame of PCM as 16-bit samples: 8-bit samples are unsigned around 128, 16-bit ones
// signed little-endian.
void DecodeFrame(const uint8_t* p, uint16_t bits, uint16_t channels, int32_t frame[2]) {
  for (int c = 0; c < channels; ++c) {
    frame[c] = bits == 8 ? (p[c] - 128) * 256 : static_cast<int16_t>(LoadLe16(p + 2 * c));
  }
  if (channels == 1) frame[1] = frame[0];
}

// Writes one device frame `phase` of the way from `prev` to `cur`: a mono source goes to every
// channel, a stereo one to the first two (mixed down for a mono device).
void InterpolateFrame(const int32_t prev[2], const int32_t cur[2], double phase, int out_channels,
                      int16_t* out) {
  const int32_t left = prev[0] + static_cast<int32_t>((cur[0] - prev[0]) * phase);
  const int32_t right = prev[1] + static_cast<int32_t>((cur[1] - prev[1]) * phase);
  if (out_channels == 1) {
    out[0] = static_cast<int16_t>((left + right) / 2);
    return;
  }
  out[0] = static_cast<int16_t>(left);
  out[1] = static_cast<int16_t>(right);
  for (int c = 2; c < out_channels; ++c) out[c] = 0;
}

// A whole sound at another rate and channel count.
std::vector<int16_t> Resample(const uint8_t* data, size_t size, uint16_t bits, uint16_t channels,
                              int rate, int out_channels, int out_rate) {
  std::vector<int16_t> out;
  const size_t frame_bytes = channels * (bits / 8);
  const size_t frames = size / frame_bytes;
  if (frames == 0 || rate <= 0 || out_rate <= 0) return out;
  const double step = static_cast<double>(rate) / out_rate;
  const size_t out_frames = static_cast<size_t>(frames / step);
  out.resize(out_frames * out_channels);
  int32_t prev[2];
  int32_t cur[2];
  for (size_t i = 0; i < out_frames; ++i) {
    const double pos = i * step;
    const size_t k = static_cast<size_t>(pos);
    DecodeFrame(data + k * frame_bytes, bits, channels, prev);
    DecodeFrame(data + std::min(k + 1, frames - 1) * frame_bytes, bits, channels, cur);
    InterpolateFrame(prev, cur, pos - k, out_channels, &out[i * out_channels]);
  }
  return out;
}

}  // namespace

SdlAudioSystem::SdlAudioSystem() = default;

SdlAudioSystem::~SdlAudioSystem() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins the callback's thread
  device_ = 0;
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
  std::lock_guard<std::mutex> lock(mutex_);
  open_handle_ = next_handle_++;
  format_ = format;
  window_ = callback_window;
  step_ = static_cast<double>(format.rate) / obtained_.freq;
  read_offset_ = 0;
  phase_ = 1.0;
  prev_[0] = prev_[1] = cur_[0] = cur_[1] = 0;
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
  if (waiting_.empty()) {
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
  for (WaveHeader* header : waiting_) {
    if (report) {
      FinishLocked(header);
    } else {
      header->flags &= ~WHDR_INQUEUE;
    }
  }
  waiting_.clear();
  read_offset_ = 0;
  phase_ = 1.0;
  prev_[0] = prev_[1] = cur_[0] = cur_[1] = 0;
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
  open_handle_ = 0;
  return MMSYSERR_NOERROR;
}

bool SdlAudioSystem::PlayLoopedSound(const uint8_t* image, size_t size) {
  StopLoopedSound();
  // Called without the lock: reopening the device waits for the callback.
  if (!EnsureDevice(device_ != 0 ? device_number_ : kWaveMapper)) {
    return silent_.PlayLoopedSound(image, size);
  }
  WaveChunks chunks;
  if (!FindWaveChunks(image, size, chunks) || !ValidFormat(chunks.format)) return false;
  std::vector<int16_t> converted =
      Resample(chunks.data, chunks.data_size, chunks.format.bits, chunks.format.channels,
               static_cast<int>(chunks.format.rate), obtained_.channels, obtained_.freq);
  if (converted.empty()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  loop_.swap(converted);
  loop_pos_ = 0;
  return true;
}

size_t SdlAudioSystem::LoopedSoundFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return obtained_.channels > 0 ? loop_.size() / obtained_.channels : 0;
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

bool SdlAudioSystem::PullFrameLocked(int32_t frame[2]) {
  const uint32_t frame_bytes = format_.BlockAlign();
  while (!waiting_.empty()) {
    WaveHeader* header = waiting_.front();
    if (read_offset_ + frame_bytes <= header->buffer_length) {
      if (read_offset_ == 0 && idle_write_pending_) {
        idle_write_pending_ = false;
        last_start_latency_us_ = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - idle_write_time_)
                                     .count();
      }
      DecodeFrame(header->data + read_offset_, format_.bits, format_.channels, frame);
      read_offset_ += frame_bytes;
      if (read_offset_ + frame_bytes > header->buffer_length) {
        FinishLocked(header);
        waiting_.pop_front();
        read_offset_ = 0;
      }
      return true;
    }
    // Shorter than one frame: nothing to play.
    FinishLocked(header);
    waiting_.pop_front();
    read_offset_ = 0;
  }
  return false;
}

void SdlAudioSystem::Fill(Uint8* out, int len) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* samples = reinterpret_cast<int16_t*>(out);
  const int channels = obtained_.channels;
  const int frames = len / static_cast<int>(sizeof(int16_t)) / channels;
  int i = 0;
  if (open_handle_ != 0) {
    for (; i < frames; ++i) {
      bool dry = false;
      while (phase_ >= 1.0) {
        int32_t next[2];
        if (!PullFrameLocked(next)) {
          dry = true;
          break;
        }
        prev_[0] = cur_[0];
        prev_[1] = cur_[1];
        cur_[0] = next[0];
        cur_[1] = next[1];
        phase_ -= 1.0;
      }
      if (dry) break;
      InterpolateFrame(prev_, cur_, phase_, channels, samples + i * channels);
      phase_ += step_;
    }
  }
  std::memset(samples + i * channels, 0, (frames - i) * channels * sizeof(int16_t));
  if (!loop_.empty()) {
    const int count = frames * channels;
    for (int k = 0; k < count; ++k) {
      const int mixed = samples[k] + loop_[loop_pos_];
      samples[k] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
      if (++loop_pos_ == loop_.size()) loop_pos_ = 0;
    }
  }
}

}  // namespace platform
