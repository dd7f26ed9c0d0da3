/*
 * Builds and parses the 44-byte PCM wave header and walks the chunks behind it. The memory and
 * stream readers follow the same steps, a format chunk and then a hop from header to header until
 * "data", and share the identifier, padding and format helpers. The writer keeps its path and
 * format beside the open handle, because completing a file means closing it, reopening it by path
 * and storing the header again with sizes measured on disk. Creating comes first, then appending,
 * then completing, which the destructor does if the caller has not.
 */
#include "platform/riff.h"

#include <algorithm>
#include <cstring>

#include "platform/byteorder.h"

namespace platform {
namespace {

constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kFormatBodySize = 16;  // what a PCM format chunk holds
constexpr uint16_t kPcmTag = 1;

// Chunk identifiers compare without regard to letter case (a to z).
bool IdEquals(const uint8_t* id, const char* wanted) {
  for (int i = 0; i < 4; ++i) {
    uint8_t a = id[i];
    uint8_t b = static_cast<uint8_t>(wanted[i]);
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return false;
  }
  return true;
}

// A chunk's body is followed by a pad byte when its length is odd.
uint64_t PaddedLength(uint32_t length) { return static_cast<uint64_t>(length) + (length & 1); }

// Needs 16 readable bytes, as the last field ends at byte 15; both callers check the chunk's
// length first.
WaveFormat FormatOf(const uint8_t* body) {
  WaveFormat format;
  format.channels = LoadLe16(body + 2);
  format.rate = LoadLe32(body + 4);
  format.bits = LoadLe16(body + 14);
  return format;
}

// Reads up to `count` bytes; how many were read.
size_t ReadUpTo(std::istream& file, uint8_t* buffer, size_t count) {
  // A short read sets the stream's fail state, so the count comes from gcount rather than from the
  // stream's own success.
  file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
  return static_cast<size_t>(std::max<std::streamsize>(0, file.gcount()));
}

}  // namespace

void StoreWaveHeader(uint8_t* header, const WaveFormat& format, uint32_t data_size) {
  StoreWaveHeader(header, format, data_size, format.BlockAlign());
}

void StoreWaveHeader(uint8_t* header, const WaveFormat& format, uint32_t data_size,
                     uint16_t block_align) {
  std::memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 1000 bytes of samples give 1036 in a
  // file of 1044.
  StoreLe32(header + 4, data_size + (kWaveHeaderSize - 8));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  StoreLe32(header + 16, kFormatBodySize);
  StoreLe16(header + 20, kPcmTag);
  StoreLe16(header + 22, format.channels);
  StoreLe32(header + 24, format.rate);
  StoreLe32(header + 28, format.AverageBytesPerSecond());
  StoreLe16(header + 32, block_align);
  StoreLe16(header + 34, format.bits);
  std::memcpy(header + 36, "data", 4);
  StoreLe32(header + 40, data_size);
}

std::vector<uint8_t> MakeWaveFile(const WaveFormat& format, const uint8_t* samples, size_t size) {
  std::vector<uint8_t> file(kWaveHeaderSize + size);
  StoreWaveHeader(file.data(), format, static_cast<uint32_t>(size));
  // With no samples the pointer may be null, which memcpy does not allow even for zero bytes.
  if (size > 0) std::memcpy(file.data() + kWaveHeaderSize, samples, size);
  return file;
}

bool FindWaveChunks(const uint8_t* image, size_t size, WaveChunks& chunks) {
  // The format chunk's length occupies bytes 16 to 19, hence the minimum of 20.
  if (image == nullptr || size < 20 || !IdEquals(image, "RIFF") || !IdEquals(image + 12, "fmt ")) {
    return false;
  }
  // Added in 64 bits, so a RIFF size near the 32-bit limit cannot wrap to a small end.
  const uint64_t end = std::min<uint64_t>(size, 8 + static_cast<uint64_t>(LoadLe32(image + 4)));
  const uint32_t format_size = LoadLe32(image + 16);
  if (format_size < kFormatBodySize || 20 + static_cast<uint64_t>(format_size) > end) return false;
  uint64_t pos = 20 + PaddedLength(format_size);
  while (pos + kChunkHeaderSize <= end) {
    const uint8_t* chunk = image + pos;
    const uint32_t length = LoadLe32(chunk + 4);
    if (IdEquals(chunk, "data")) {
      // The result is filled only here, so a failed search leaves the caller's struct as it was.
      // Its pointers lead into the image, which must outlive them.
      chunks.format_chunk = image + 20;
      chunks.format_size = format_size;
      chunks.format = FormatOf(image + 20);
      chunks.data = chunk + kChunkHeaderSize;
      // For example, a data header at byte 36 claiming 500 bytes, with the end at 100, gives 100 -
      // 44 = 56.
      chunks.data_size =
          static_cast<uint32_t>(std::min<uint64_t>(length, end - (pos + kChunkHeaderSize)));
      return true;
    }
    // A chunk of length 3 moves on by 8 + 4 = 12 bytes.
    pos += kChunkHeaderSize + PaddedLength(length);
  }
  return false;
}

bool ReadWaveFileLayout(std::istream& file, WaveFileLayout& layout) {
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  if (!file || end < 0) return false;
  const uint64_t file_size = static_cast<uint64_t>(end);

  uint8_t head[12];
  if (ReadUpTo(file, head, 12) != 12 || !IdEquals(head, "RIFF")) return false;
  uint8_t chunk[kChunkHeaderSize];
  if (ReadUpTo(file, chunk, kChunkHeaderSize) != kChunkHeaderSize || !IdEquals(chunk, "fmt ")) {
    return false;
  }
  WaveFileLayout found;
  found.format_size = LoadLe32(chunk + 4);
  // From here on this is where the current chunk's body starts; the next header is sought from it,
  // however much of the body was read.
  uint64_t pos = 20;
  if (found.format_size >= kFormatBodySize) {
    uint8_t body[kFormatBodySize];
    if (ReadUpTo(file, body, kFormatBodySize) != kFormatBodySize) return false;
    found.format = FormatOf(body);
  }
  // Every body, the format's rest included, is skipped by position, never read.
  for (uint64_t next = pos + PaddedLength(found.format_size);;
       next = pos + PaddedLength(LoadLe32(chunk + 4))) {
    // A position equal to the file size passes here, and the header read below then comes up
    // short.
    if (next > file_size) return false;
    file.clear();
    file.seekg(static_cast<std::streamoff>(next));
    if (ReadUpTo(file, chunk, kChunkHeaderSize) != kChunkHeaderSize) return false;
    pos = next + kChunkHeaderSize;
    if (IdEquals(chunk, "data")) {
      found.data_size = LoadLe32(chunk + 4);
      layout = found;
      return true;
    }
  }
}

WaveFileWriter::~WaveFileWriter() { Complete(); }

bool WaveFileWriter::Create(const std::string& native_path, const WaveFormat& format) {
  // Must run before the path and format are replaced, since completing the earlier file still uses
  // them.
  Complete();
  std::FILE* file = std::fopen(native_path.c_str(), "wb");
  if (file == nullptr) return false;
  uint8_t header[kWaveHeaderSize];
  StoreWaveHeader(header, format, 0);
  if (std::fwrite(header, 1, kWaveHeaderSize, file) != kWaveHeaderSize || std::fflush(file) != 0) {
    std::fclose(file);
    return false;
  }
  // The members change only once the header is written, so a failed call leaves the writer closed.
  file_ = file;
  path_ = native_path;
  format_ = format;
  return true;
}

bool WaveFileWriter::Append(const void* samples, size_t size) {
  return file_ != nullptr && std::fwrite(samples, 1, size, file_) == size;
}

bool WaveFileWriter::Flush() { return file_ != nullptr && std::fflush(file_) == 0; }

bool WaveFileWriter::Complete() {
  if (file_ == nullptr) return false;
  bool ok = std::fclose(file_) == 0;
  // Cleared before the reopening, so every later return leaves the writer closed and a second call
  // does nothing but return false.
  file_ = nullptr;
  // This mode keeps the samples; "wb" would empty the file.
  std::FILE* file = std::fopen(path_.c_str(), "r+b");
  if (file == nullptr) return false;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // The sizes are 32-bit: a file that has outgrown them cannot be described.
  constexpr long kLargest = static_cast<long>(kWaveHeaderSize) + 0xFFFFFFFFL - 36;
  // The upper bound keeps the RIFF size, data size + 36, within 32 bits: the largest data size is
  // 4294967295 - 36 = 4294967259.
  if (size < static_cast<long>(kWaveHeaderSize) || size > kLargest) {
    ok = false;
  } else {
    uint8_t header[kWaveHeaderSize];
    StoreWaveHeader(header, format_, static_cast<uint32_t>(size - kWaveHeaderSize));
    // The earlier result is tested last, so the header is still rewritten after a failed close,
    // yet the call reports false.
    ok = std::fseek(file, 0, SEEK_SET) == 0 &&
         std::fwrite(header, 1, kWaveHeaderSize, file) == kWaveHeaderSize && ok;
  }
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace platform
