/*
 * Plays wave blocks, one looping sound and a beep through a single SDL device, mixed in its audio
 * callback. Write() queues the caller's headers; on SDL's thread Fill() draws frames from them
 * through PullFrameLocked() and the rate converter, then adds the loop and the beep, which were
 * brought to the device's format beforehand. mutex_ guards that shared state, and methods ending
 * in Locked expect it held. If no device opens, use_silent_ stays set and playback calls go to
 * silent_ instead.
 */
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/byteorder.h"
#include "platform/cp1252.h"
#include "platform/riff.h"

namespace platform {

namespace {

// About 10 ms at the usual device rates: sound starts and stops at once.
constexpr int kDeviceRate = 48000;
constexpr Uint16 kDeviceFrames = 512;

// Samples of 8 or 16 bits in one or two channels make a frame of 1 to 4 bytes, so the later
// division by the frame size does not meet zero.
bool ValidFormat(const WaveFormat& format) {
  return format.rate > 0 && (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2);
}

// One frame of PCM as 16-bit samples: 8-bit samples are unsigned around 128, 16-bit ones
// signed little-endian.
void DecodeFrame(const uint8_t* p, uint16_t bits, uint16_t channels, int32_t frame[2]) {
  // 8-bit samples 0, 128 and 255 become -32768, 0 and 32512.
  for (int c = 0; c < channels; ++c) {
    frame[c] = bits == 8 ? (p[c] - 128) * 256 : static_cast<int16_t>(LoadLe16(p + 2 * c));
  }
  if (channels == 1) frame[1] = frame[0];
}

// One frame of the converter's two channels in the device's format: a mono device takes their
// mean, a stereo one both, further channels silence.
void StoreFrame(const float frame[RateConverter::kChannels], int out_channels, int16_t* out) {
  // The low-pass can overshoot the 16-bit range at sharp peaks, so the value is clamped before the
  // narrowing cast.
  auto sample = [](float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
  };
  if (out_channels == 1) {
    out[0] = sample((frame[0] + frame[1]) / 2);
    return;
  }
  out[0] = sample(frame[0]);
  out[1] = sample(frame[1]);
  for (int c = 2; c < out_channels; ++c) out[c] = 0;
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

// Callers must not hold mutex_: closing the device waits for the callback, and Fill() takes that
// lock. After a failure, use_silent_ makes each later call return false without another try.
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
  // Rate and channel count may come back different, so later code reads them from obtained_. The
  // sample format may not change, which is why Fill() can treat the stream as int16_t.
  const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
  const char* name = device == kWaveMapper ? nullptr : SDL_GetAudioDeviceName(device, 0);
  device_ = SDL_OpenAudioDevice(name, 0, &wanted, &obtained_, changes);
  if (device_ == 0 && name != nullptr) {
    // The default device is recorded, so asking for the named one again closes this and tries it
    // afresh.
    device = kWaveMapper;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, changes);
  }
  if (device_ == 0) {
    use_silent_ = true;
    return false;
  }
  device_number_ = device;
  // SDL opens a device paused; the callback starts here, after obtained_ is filled in.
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
    // The lock is let go before EnsureDevice(), which may wait for the callback. One wave output
    // is open at a time.
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_handle_ != 0) return MMSYSERR_ALLOCATED;
  }
  if (!EnsureDevice(device)) return silent_.Open(kWaveMapper, format, callback_window, handle);
  std::lock_guard<std::mutex> lock(mutex_);
  // Handles count up, so one left from an earlier open no longer matches and gets
  // MMSYSERR_INVALHANDLE.
  open_handle_ = next_handle_++;
  format_ = format;
  window_ = callback_window;
  converter_.Reset(format.rate, static_cast<uint32_t>(obtained_.freq));
  read_offset_ = 0;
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
  // waiting_ holds a bare pointer to the header, so its memory must stay until the callback has
  // finished with it.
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
  // Only a write into an empty queue starts the latency clock; PullFrameLocked() stops it at that
  // block's first frame.
  if (waiting_.empty()) {
    idle_write_time_ = std::chrono::steady_clock::now();
    idle_write_pending_ = true;
  }
  waiting_.push_back(header);
  return MMSYSERR_NOERROR;
}

// The flags change before the message is posted, so whoever handles MM_WOM_DONE finds the block
// already marked done.
void SdlAudioSystem::FinishLocked(WaveHeader* header) {
  header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
  Windows().PostMessage(window_, MM_WOM_DONE, open_handle_, reinterpret_cast<LParam>(header));
}

// With report, as Reset() asks, each block is marked done and announced in queue order; Close()
// only takes the queue mark off. Resetting the converter also cuts the tail still ringing out.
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
  converter_.Reset(format_.rate, static_cast<uint32_t>(obtained_.freq));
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
  // The SDL device keeps running for the loop and the beep; Fill() skips the queue while the
  // handle is 0.
  open_handle_ = 0;
  return MMSYSERR_NOERROR;
}

// The old loop stops first, so a sound that cannot be read or is empty leaves none playing.
// Decoding and conversion run without the lock, and only the finished buffer is swapped in under
// it.
bool SdlAudioSystem::PlayLoopedSound(const uint8_t* image, size_t size) {
  StopLoopedSound();
  // Called without the lock: reopening the device waits for the callback.
  if (!EnsureDevice(device_ != 0 ? device_number_ : kWaveMapper)) {
    return silent_.PlayLoopedSound(image, size);
  }
  WaveChunks chunks;
  if (!FindWaveChunks(image, size, chunks) || !ValidFormat(chunks.format)) return false;
  const uint8_t* samples = chunks.data;
  const uint32_t length = chunks.data_size;
  const uint16_t bits = chunks.format.bits;
  const uint16_t channels = chunks.format.channels;
  std::vector<int16_t> converted;
  const size_t frame_bytes = channels * (bits / 8);
  std::vector<float> frames;
  frames.reserve(length / frame_bytes * RateConverter::kChannels);
  // A part frame at the end is dropped: 10 bytes of 4-byte frames give two frames.
  for (size_t at = 0; at + frame_bytes <= length; at += frame_bytes) {
    int32_t frame[2];
    DecodeFrame(samples + at, bits, channels, frame);
    frames.push_back(static_cast<float>(frame[0]));
    frames.push_back(static_cast<float>(frame[1]));
  }
  const std::vector<float> out =
      RateConverter::ConvertLoop(frames, chunks.format.rate, static_cast<uint32_t>(obtained_.freq));
  const size_t out_frames = out.size() / RateConverter::kChannels;
  converted.resize(out_frames * obtained_.channels);
  for (size_t i = 0; i < out_frames; ++i) {
    StoreFrame(&out[i * RateConverter::kChannels], obtained_.channels,
               &converted[i * obtained_.channels]);
  }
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
  // Declared before the lock, so the old samples are freed after the mutex is released and the
  // callback does not wait for it.
  std::vector<int16_t> old;
  std::lock_guard<std::mutex> lock(mutex_);
  loop_.swap(old);
  loop_pos_ = 0;
}

void SdlAudioSystem::Beep() {
  if (!EnsureDevice(device_ != 0 ? device_number_ : kWaveMapper)) return silent_.Beep();
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kHz = 880, kSeconds = 0.15, kFadeSeconds = 0.01, kAmplitude = 8000;
  const int rate = obtained_.freq, channels = obtained_.channels;
  const auto frames = static_cast<size_t>(rate * kSeconds);
  const auto fade = static_cast<size_t>(rate * kFadeSeconds);
  std::vector<int16_t> beep(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    // The distance to the nearer end drives a raised-cosine fade: at 48000 Hz, with 7200 frames,
    // the gain is 0 at edge 0, 0.5 at 240 and 1 from 480 on, so the beep starts and ends without a
    // click.
    const size_t edge = std::min(i, frames - 1 - i);
    const double gain = edge < fade ? 0.5 - 0.5 * std::cos(kPi * edge / fade) : 1.0;
    const auto v = static_cast<int16_t>(kAmplitude * gain * std::sin(2 * kPi * kHz * i / rate));
    for (int c = 0; c < channels; ++c) beep[i * channels + c] = v;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  beep_.swap(beep);
  beep_pos_ = 0;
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
      // A block is done when its last whole frame is taken, which is before that frame is heard.
      // With 4-byte frames and a 10-byte block this happens at offset 8, and the last 2 bytes are
      // left out.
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
      // The frames this output frame needs: the queued blocks', else silence while the sound
      // taken so far rings out; once it has, the device is idle until a block comes.
      while (converter_.FramesNeeded() > 0) {
        int32_t next[2];
        if (PullFrameLocked(next)) {
          const float frame[RateConverter::kChannels] = {static_cast<float>(next[0]),
                                                         static_cast<float>(next[1])};
          converter_.Push(frame);
        } else if (converter_.Pending()) {
          converter_.PushSilence();
        } else {
          break;
        }
      }
      if (converter_.FramesNeeded() > 0) break;
      float frame[RateConverter::kChannels];
      converter_.Next(frame);
      StoreFrame(frame, channels, samples + i * channels);
    }
  }
  // Clears what the queue did not fill, or the whole buffer with no handle open; SDL may hand over
  // stale data, and the mixing below adds to what is there.
  std::memset(samples + i * channels, 0, (frames - i) * channels * sizeof(int16_t));
  const int count = frames * channels;
  if (!loop_.empty()) {
    for (int k = 0; k < count; ++k) {
      // Summed as int and clamped: 30000 + 8000 gives 32767 rather than wrapping round.
      const int mixed = samples[k] + loop_[loop_pos_];
      samples[k] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
      if (++loop_pos_ == loop_.size()) loop_pos_ = 0;
    }
  }
  for (int k = 0; k < count && beep_pos_ < beep_.size(); ++k) {
    const int mixed = samples[k] + beep_[beep_pos_++];
    samples[k] = static_cast<int16_t>(std::clamp(mixed, -32768, 32767));
  }
  frames_taken_ += static_cast<uint64_t>(frames);
}

}  // namespace platform
