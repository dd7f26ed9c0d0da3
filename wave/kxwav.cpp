// Wave output: sixteen 8192-byte blocks queued to the sound device, each given back through
// the console's WaveDoneHook when the device reports it played; waits pump messages and stop
// at once when a key is waiting.
#include "wave/kxwav.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "console/kxcrt.h"
#include "console/profile.h"
#include "platform/audio.h"
#include "platform/cp1252.h"
#include "platform/system.h"

uint8_t WaveStopOnKey = 1;
uint8_t WaveQuickMode = 0;
uint8_t WaveCutMode = 0;
WaveFeeder WaveFeederHook;

namespace {

constexpr int kBlockCount = 16;
constexpr uint32_t kBlockSize = 8192;
constexpr uint32_t kMinBlockLength = 256;
constexpr int kFullWaits = 40;
constexpr uint8_t kSilence8 = 128;

struct WavePools {
  std::array<std::array<uint8_t, kBlockSize>, kBlockCount> blocks;
  std::array<platform::WaveHeader, kBlockCount> headers;
  std::array<uint8_t, kBlockSize> read_buffer;  // PlayWaveFile's chunk headers and pieces
  std::array<uint8_t, kBlockSize> cut_buffer;   // a piece being compressed
};

platform::WaveOutHandle g_device = 0;
int32_t g_selected_device = platform::kWaveMapper;
platform::WaveFormat g_format;
std::unique_ptr<WavePools> g_pools;
int32_t g_block_limit = kBlockCount;
int32_t g_last_block = 0;
int32_t g_queued = 0;

// A key waiting stops what plays (unless the settings say otherwise); the program's end kept
// back until it stops always does.
bool PlaybackCutShort() { return (WaveStopOnKey != 0 && IsKeyWaiting()) || EndHeld(); }

// [TRADUTOR] SAIDADEAUDIO: the name of the sound device to use (up to 80 characters), empty
// for the default one; read as the private-profile reader gives it, from the family settings
// (layered: a key the user's file lacks is the installation's; the earlier build: the system
// folder's file only).
std::string ReadAudioOutputSetting() {
  return ReadFamilyProfileString("TRADUTOR", "SAIDADEAUDIO", "", 81);
}

const char* UnprepareFailureText(uint32_t code) {
  switch (code) {
    case platform::MMSYSERR_INVALHANDLE:
      return "Specified device handle is invalid.";
    case platform::MMSYSERR_NODRIVER:
      return "No device driver is present.";
    case platform::MMSYSERR_NOMEM:
      return "Unable to allocate or lock memory.";
    case platform::WAVERR_STILLPLAYING:
      return "The data block pointed to by the pwh parameter is still in queue";
    default:
      return nullptr;
  }
}

// The position of the first greatest sample of `count` samples from `from`, never past the
// block's last sample.
int32_t PeakPosition(const uint8_t* block, int32_t n, int32_t from, int32_t count) {
  if (from >= n) return n - 1;
  const int32_t end = std::min(n, from + count);
  int32_t best = from;
  for (int32_t i = from + 1; i < end; ++i) {
    if (block[i] > block[best]) best = i;
  }
  return best;
}

// Reads up to `count` bytes; returns how many were read.
size_t ReadBytes(std::ifstream& file, uint8_t* buffer, size_t count) {
  file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  const std::streamsize got = file.gcount();
  if (!file) file.clear(file.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
  return static_cast<size_t>(std::max<std::streamsize>(0, got));
}

}  // namespace

void ListWaveOutDevices(std::vector<std::string>& names) {
  names.clear();
  const int32_t count = platform::Audio().DeviceCount();
  for (int32_t i = 0; i < count; ++i) {
    names.push_back(std::string(platform::TrimBelow33(platform::Audio().DeviceName(i))));
  }
}

bool FindWaveOutDevice(const std::string& name, int32_t& index) {
  const std::string wanted = platform::UpperAscii(name);
  const int32_t count = platform::Audio().DeviceCount();
  for (int32_t i = 0; i < count; ++i) {
    if (platform::UpperAscii(platform::TrimBelow33(platform::Audio().DeviceName(i))) == wanted) {
      index = i;
      return true;
    }
  }
  return false;
}

int32_t GetWaveOutDeviceId() { return g_selected_device; }

uint32_t OpenWaveOutDevice() {
  if (g_device != 0) return platform::MMSYSERR_NOERROR;
  // Played blocks come back as messages to the console window: without it nothing would ever
  // report them done.
  if (ConsoleWindow == 0) OpenConsoleWindow();
  WaveDoneHook.proc = &HandleWaveOutDone;
  WaveDoneHook.installed = true;
  uint32_t result = platform::Audio().Open(g_selected_device, g_format, ConsoleWindow, &g_device);
#if ZF_CLASSIC
  for (int attempt = 1; result == platform::MMSYSERR_ALLOCATED && attempt < 100; ++attempt) {
    PauseMilliseconds(100);
    result = platform::Audio().Open(g_selected_device, g_format, ConsoleWindow, &g_device);
  }
#endif
  if (result != platform::MMSYSERR_NOERROR) g_device = 0;
  return result;
}

uint32_t SetWaveFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  if (rate != g_format.rate || bits != g_format.bits || channels != g_format.channels) {
    // Sleep between polls: each done message wakes the wait.
    while (IsWavePlaying()) platform::Windows().WaitMessage();
#if !ZF_CLASSIC
    if (g_device != 0) {
      platform::Audio().Close(g_device);
      g_device = 0;
    }
#endif
  }
  g_format.rate = rate;
  g_format.bits = bits;
  g_format.channels = channels;
  return OpenWaveOutDevice();
}

bool QueueWaveBlock(const uint8_t* data, uint32_t length) {
  if (!g_pools) return false;
  for (int waits = 0; g_queued >= g_block_limit && waits < kFullWaits; ++waits) {
    PumpAllMessages();
    PauseMilliseconds(50);
  }
  if (g_queued >= g_block_limit) return false;
  const uint32_t n = std::min(length, kBlockSize);
  ++g_queued;
  g_last_block = g_last_block % kBlockCount + 1;
  uint8_t* block = g_pools->blocks[g_last_block - 1].data();
  const bool mono8 = g_format.channels == 1 && g_format.bits == 8;
  if (n < kMinBlockLength) {
    // 8-bit samples are unsigned (silence 128), 16-bit ones signed (silence 0).
    const uint8_t silence = g_format.bits == 8 ? kSilence8 : 0;
    std::memset(block + n, silence, kMinBlockLength - n);
  }
  if (n > 0) std::memcpy(block, data, n);
  // Ending a short piece on silence avoids a click.
  if (mono8 && n != kBlockSize && n > 0) block[n - 1] = kSilence8;

  platform::WaveHeader& header = g_pools->headers[g_last_block - 1];
  header = platform::WaveHeader{};
  header.data = block;
  header.buffer_length = std::max(n, kMinBlockLength);
  header.user_data = static_cast<uintptr_t>(g_last_block);
  // A block the device did not take is not counted: nothing would ever report it done.
  if (platform::Audio().PrepareHeader(g_device, &header) != platform::MMSYSERR_NOERROR) {
    --g_queued;
    return false;
  }
  if (platform::Audio().Write(g_device, &header) != platform::MMSYSERR_NOERROR) {
    platform::Audio().UnprepareHeader(g_device, &header);
    --g_queued;
    return false;
  }
  return true;
}

void HandleWaveOutDone(platform::WindowHandle window, platform::WParam device,
                       platform::LParam header_param) {
  auto* header = reinterpret_cast<platform::WaveHeader*>(header_param);
  if (header == nullptr || !g_pools) return;
  // Only our own headers: a late message must not reach memory that is not a block's.
  const auto* first = g_pools->headers.data();
  if (header < first || header >= first + kBlockCount) return;
  const uint32_t result = platform::Audio().UnprepareHeader(g_device, header);
  if (result != platform::MMSYSERR_NOERROR) {
    if (const char* text = UnprepareFailureText(result)) std::cout << text << std::flush;
    std::string line;
    std::getline(std::cin, line);
    if (!std::cin) std::cin.clear();
  }
  if (g_queued > 0) --g_queued;
  if (WaveFeederHook.block_done != nullptr) WaveFeederHook.block_done();
}

uint16_t PlayPcmData(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t bits,
                     uint16_t channels) {
  if (WaveQuickMode) rate = static_cast<uint32_t>(static_cast<uint64_t>(rate) * 3 / 2);
  const bool cut = WaveCutMode != 0 && channels == 1;
  const uint16_t device_bits = (cut && bits == 16) ? 8 : bits;
  const uint32_t result = SetWaveFormat(rate, device_bits, channels);
  if (result != platform::MMSYSERR_NOERROR) return static_cast<uint16_t>(result);
  if (!g_pools) return 0;
  uint32_t offset = 0;
  while (offset < length) {
    while (g_queued >= g_block_limit) {
      if (PlaybackCutShort()) {
        StopWavePlayback();
        return 0;
      }
      PauseMilliseconds(10);
    }
    if (PlaybackCutShort()) {
      StopWavePlayback();
      return 0;
    }
    const uint32_t piece = std::min(length - offset, kBlockSize);
    if (cut) {
      // Compressed in a copy: the caller's samples stay as they were.
      uint8_t* work = g_pools->cut_buffer.data();
      std::memcpy(work, data + offset, piece);
      const uint16_t n =
          CompressSpeechBlock(work, static_cast<uint16_t>(piece), bits,
                              static_cast<uint16_t>(std::min<uint32_t>(rate, 65535)));
      QueueWaveBlock(work, n);
    } else {
      QueueWaveBlock(data + offset, piece);
    }
    offset += piece;
  }
  return 0;
}

uint16_t CompressSpeechBlock(uint8_t* data, uint16_t length, uint16_t bits, uint16_t rate) {
  int32_t n = length;
  if (bits == 16) {
    for (int32_t i = 0; i < n / 2; ++i) data[i] = static_cast<uint8_t>(data[2 * i + 1] ^ 0x80);
    n /= 2;
  }
  if (n < 1000) return static_cast<uint16_t>(n);
  const bool slow = rate == 11025;
  const int32_t start = slow ? 200 : 800;
  const int32_t gap = slow ? 80 : 320;
  const int32_t width = slow ? 50 : 200;

  int32_t p = PeakPosition(data, n, start, gap + width + 1);
  int32_t w = p;
  int32_t r = p;
  while (r < n - 2 * (gap + width)) {
    const int32_t p1 = PeakPosition(data, n, r + gap, width + 1);
    const int32_t p2 = PeakPosition(data, n, p1 + gap, width + 1);
    const int32_t kept = p2 - p1 + 1;
    std::memmove(data + w, data + p1, static_cast<size_t>(kept));
    w += kept;
    r = p2;
  }
  // The tail up to the block's end, or to the first near-silent sample, which ends it quietly.
  while (r < n) {
    const uint8_t sample = data[r++];
    data[w++] = sample;
    if (std::abs(sample - 128) <= 20) break;
  }
  return static_cast<uint16_t>(w);
}

bool ParseWaveImage(const uint8_t* image, size_t image_size, uint32_t& total_size,
                    const uint8_t*& format, const uint8_t*& data, uint32_t& data_size) {
  platform::WaveChunks chunks;
  if (!platform::FindWaveChunks(image, image_size, chunks)) return false;
  format = chunks.format_chunk;
  data = chunks.data;
  data_size = chunks.data_size;
  total_size = static_cast<uint32_t>(chunks.data - image) + chunks.data_size;
  return true;
}

void PlayWaveImage(const uint8_t* image, size_t image_size) {
  platform::WaveChunks chunks;
  if (!platform::FindWaveChunks(image, image_size, chunks)) return;
  PlayPcmData(chunks.data, chunks.data_size, chunks.format.rate, chunks.format.bits,
              chunks.format.channels);
}

int32_t PlayWaveFile(const std::string& file_name) {
  const EndHold end_hold;  // played to its end, or cut short, before the program's end runs
  int32_t result = -1;
  if (PlaybackCutShort()) {
#if !ZF_CLASSIC
    StopWavePlayback();
#endif
    return 0;
  }
  if (WaveCutMode) {
    const size_t folder_end = file_name.find_last_of(std::string{platform::kPathSeparator, ':'});
    const size_t name_start = folder_end == std::string::npos ? 0 : folder_end + 1;
    const std::string quick_name = file_name.substr(0, name_start) + "rapido" +
                                   platform::kPathSeparator + file_name.substr(name_start);
    if (platform::FileExists(quick_name)) {
      WaveCutMode = 0;
      const int32_t quick_result = PlayWaveFile(quick_name);
      WaveCutMode = 1;
      return quick_result;
    }
  }
  // Recordings are found without regard to letter case.
  std::ifstream file(std::filesystem::path(platform::MatchFileCase(file_name)), std::ios::binary);
  if (!file.is_open() || !g_pools) return -1;
  uint8_t* buffer = g_pools->read_buffer.data();
  // The format's channels, rate and bits need its first 16 bytes; a format body the read buffer
  // could not hold is refused, as one too short.
  platform::WaveFileLayout layout;
  const bool found_data = platform::ReadWaveFileLayout(file, layout) && layout.format_size >= 16 &&
                          layout.format_size <= kBlockSize;
  const uint32_t rate = layout.format.rate;
  const uint16_t bits = layout.format.bits;
  const uint16_t channels = layout.format.channels;
  uint32_t remaining = found_data ? layout.data_size : 0;
  if (found_data) {
    result = 0;
    while (remaining > 0) {
      result = -1;
      const uint32_t piece = (remaining > kBlockSize && remaining < kBlockSize + kMinBlockLength)
                                 ? kBlockSize - kMinBlockLength
                                 : std::min(remaining, kBlockSize);
      remaining -= piece;
      const size_t got = ReadBytes(file, buffer, piece);
      if (got == 0) break;
      result = PlayPcmData(buffer, static_cast<uint32_t>(got), rate, bits, channels);
      if (result != 0 || PlaybackCutShort()) break;
    }
  }
  file.close();
  while (IsWavePlaying()) platform::Windows().WaitMessage();
  return result;
}

bool IsWavePlaying() {
  PumpAllMessages();
  if (PlaybackCutShort() || g_queued == 0) StopWavePlayback();
  return g_queued != 0;
}

void StopWavePlayback() {
  if (g_device == 0) return;
  if (g_queued > 0) {
    // Told first, so that the blocks given back do not make the feeder queue more.
    if (WaveFeederHook.stopped != nullptr) WaveFeederHook.stopped();
    platform::Audio().Reset(g_device);
  }
  PumpAllMessages();
#if ZF_CLASSIC
  platform::Audio().Close(g_device);
  g_device = 0;
  PumpAllMessages();
#endif
}

int32_t QueuedWaveBlocks() { return g_queued; }

int32_t WaveBlockLimit() { return g_block_limit; }

void InitializeWaveOutput() {
  WaveStopOnKey = 1;
  WaveQuickMode = 0;
  WaveCutMode = 0;
  g_block_limit = kBlockCount;
  g_last_block = 0;
  g_device = 0;
  g_queued = 0;
  g_format = platform::WaveFormat{};
  g_pools = std::make_unique<WavePools>();
  g_selected_device = platform::kWaveMapper;
  const std::string device_name = ReadAudioOutputSetting();
  int32_t index = 0;
  if (!device_name.empty() && FindWaveOutDevice(device_name, index)) g_selected_device = index;
}

void FinalizeWaveOutput() {
  // Closing a device that was never opened does nothing.
  if (g_device != 0) platform::Audio().Close(g_device);
  g_device = 0;
  g_pools.reset();
}
