// RIFF WAVE files, the one place that knows their layout: writing the 44-byte header of PCM
// sound, finding the format and data chunks of a file in memory or on disk (chunk bodies padded
// to an even length, never a step past the real end), and a wave file written piece by piece
// whose sizes are filled in when it is completed.
#ifndef ZENTAFLUX_PLATFORM_RIFF_H_
#define ZENTAFLUX_PLATFORM_RIFF_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace platform {

// PCM only: 8-bit unsigned or 16-bit signed little-endian samples, interleaved channels.
struct WaveFormat {
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t channels = 0;
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bits / 8)); }
  uint32_t AverageBytesPerSecond() const { return BlockAlign() * rate; }
};

// The header this module writes: "RIFF", the RIFF size (data size + 36), "WAVE", a 16-byte
// "fmt " chunk (format tag 1, channels, rate, bytes per second, block align, bits), "data" and
// the data size. The samples follow it.
inline constexpr uint32_t kWaveHeaderSize = 44;

// Writes that header for `data_size` bytes of samples in `format`. The block align is the
// format's unless given (the family's own images keep 1 whatever the format); the bytes per
// second are always the format's.
void StoreWaveHeader(uint8_t* header, const WaveFormat& format, uint32_t data_size);
void StoreWaveHeader(uint8_t* header, const WaveFormat& format, uint32_t data_size,
                     uint16_t block_align);

// A whole wave file in memory: the header, then the samples.
std::vector<uint8_t> MakeWaveFile(const WaveFormat& format, const uint8_t* samples, size_t size);

// The chunks of a wave file held in memory.
struct WaveChunks {
  const uint8_t* format_chunk = nullptr;  // the format chunk's body
  uint32_t format_size = 0;
  WaveFormat format;  // channels, rate and bits from the body
  const uint8_t* data = nullptr;
  uint32_t data_size = 0;  // cut to what the image holds
};

// Finds the format and data chunks of the `size` bytes at `image`: "RIFF" at its start and
// "fmt " at byte 12 (letter case aside), a format body of at least 16 bytes, then chunk headers
// up to the first "data" one. Nothing past the image's size, nor past the end its RIFF size
// gives, is read. False when any of it is missing.
bool FindWaveChunks(const uint8_t* image, size_t size, WaveChunks& chunks);

// What the start of a wave file on disk holds, up to its first data chunk.
struct WaveFileLayout {
  uint32_t format_size = 0;  // bytes of the format chunk's body
  WaveFormat format;         // from the body's first 16 bytes; all 0 when it is shorter
  uint32_t data_size = 0;    // as the data chunk's header gives it
};

// Reads a wave file from its start: 12 bytes beginning "RIFF", a "fmt " chunk, then chunk
// headers until the first "data" one (letter case aside). Bodies are skipped without being
// read, whatever their size; no skip goes past the file's end. On success the stream stands at
// the first sample. False on any mismatch or short read.
bool ReadWaveFileLayout(std::istream& file, WaveFileLayout& layout);

// A wave file written piece by piece: created with a header that gives data size 0, the
// samples appended, and the sizes filled in when it is completed. Every write is checked.
class WaveFileWriter {
 public:
  WaveFileWriter() = default;
  ~WaveFileWriter();  // completes a file still open
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  // Creates (or empties) the file at `native_path` and writes its header; false, with nothing
  // left open, when it cannot be created or the header not written. A file still open is
  // completed first.
  bool Create(const std::string& native_path, const WaveFormat& format);
  bool is_open() const { return file_ != nullptr; }
  // Appends samples; false when they could not be written.
  bool Append(const void* samples, size_t size);
  // Hands what was appended to the system; false when that fails.
  bool Flush();
  // Closes the file, then reopens it to write the header again with the sizes of the file as
  // it is on disk (data size = file size - 44). False when any step fails; the file is closed
  // either way.
  bool Complete();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  WaveFormat format_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_RIFF_H_
