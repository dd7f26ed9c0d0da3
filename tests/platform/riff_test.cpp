// Wave files: the header written and read back, chunks found in memory and on disk with their
// pad bytes and never past the real end, and a file written piece by piece whose sizes are
// filled in at the end, every failure reported.
#include "platform/riff.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/byteorder.h"
#include "tests/support/test_support.h"

namespace {

// A RIFF file built here byte by byte, independently of the module: chunks as given, each
// padded to an even length; the RIFF size is that of what follows it unless given.
struct Chunk {
  std::string id;
  std::vector<uint8_t> body;
};

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int64_t riff_size = -1) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    out.insert(out.end(), chunk.id.begin(), chunk.id.end());
    platform::AppendLe32(out, static_cast<uint32_t>(chunk.body.size()));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() & 1) out.push_back(0);
  }
  platform::StoreLe32(out.data() + 4,
                      static_cast<uint32_t>(riff_size >= 0 ? riff_size : out.size() - 8));
  return out;
}

std::vector<uint8_t> Format(uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> body;
  platform::AppendLe16(body, 1);
  platform::AppendLe16(body, channels);
  platform::AppendLe32(body, rate);
  platform::AppendLe32(body, rate * channels * (bits / 8));
  platform::AppendLe16(body, static_cast<uint16_t>(channels * (bits / 8)));
  platform::AppendLe16(body, bits);
  return body;
}

std::vector<uint8_t> Samples(size_t count) {
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i * 7 + 1);
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WaveHeaderTest, WrittenHeaderIsReadBackAsWritten) {
  const struct {
    platform::WaveFormat format;
    uint32_t data_size;
  } cases[] = {{{11025, 8, 1}, 500}, {{16000, 16, 1}, 32000}, {{44100, 16, 2}, 7}};
  for (const auto& c : cases) {
    std::vector<uint8_t> file(platform::kWaveHeaderSize + c.data_size, 0x55);
    platform::StoreWaveHeader(file.data(), c.format, c.data_size);
    platform::WaveChunks chunks;
    ASSERT_TRUE(platform::FindWaveChunks(file.data(), file.size(), chunks)) << c.format.rate;
    EXPECT_EQ(chunks.format.rate, c.format.rate);
    EXPECT_EQ(chunks.format.bits, c.format.bits);
    EXPECT_EQ(chunks.format.channels, c.format.channels);
    EXPECT_EQ(chunks.data, file.data() + platform::kWaveHeaderSize);
    EXPECT_EQ(chunks.data_size, c.data_size);
    // What other readers rely on: the sizes, and the rate and alignment of the format.
    EXPECT_EQ(platform::LoadLe32(file.data() + 4), c.data_size + 36);
    EXPECT_EQ(platform::LoadLe32(file.data() + 28), c.format.AverageBytesPerSecond());
    EXPECT_EQ(platform::LoadLe16(file.data() + 32), c.format.BlockAlign());
  }
  // The family's own images keep a block align of 1; the rest is the format's.
  uint8_t header[platform::kWaveHeaderSize];
  platform::StoreWaveHeader(header, {16000, 16, 1}, 10, 1);
  EXPECT_EQ(platform::LoadLe16(header + 32), 1);
  EXPECT_EQ(platform::LoadLe32(header + 28), 32000u);
}

TEST(WaveHeaderTest, MadeFileHoldsTheSamples) {
  const std::vector<uint8_t> samples = Samples(301);
  const std::vector<uint8_t> file =
      platform::MakeWaveFile({11025, 8, 1}, samples.data(), samples.size());
  ASSERT_EQ(file.size(), platform::kWaveHeaderSize + samples.size());
  platform::WaveChunks chunks;
  ASSERT_TRUE(platform::FindWaveChunks(file.data(), file.size(), chunks));
  EXPECT_EQ(std::vector<uint8_t>(chunks.data, chunks.data + chunks.data_size), samples);
}

TEST(FindWaveChunksTest, ChunksAndTheirBounds) {
  const std::vector<uint8_t> samples = Samples(101);
  const struct {
    const char* what;
    std::vector<uint8_t> image;
    size_t size;      // bytes given; 0: all of them
    int64_t data_at;  // -1: not found
    uint32_t data_size;
  } cases[] = {
      {"plain", Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}}), 0, 44, 101},
      // An odd chunk is followed by a pad byte before the next header.
      {"odd chunk before the data",
       Riff({{"fmt ", Format(1, 11025, 8)}, {"LIST", Samples(61)}, {"data", samples}}), 0,
       36 + 8 + 62 + 8, 101},
      {"letter case aside", Riff({{"FMT ", Format(1, 11025, 8)}, {"Data", samples}}), 0, 44, 101},
      {"longer format",
       Riff({{"fmt ",
              [] {
                auto f = Format(2, 44100, 16);
                f.resize(40, 0);
                return f;
              }()},
             {"data", samples}}),
       0, 20 + 40 + 8, 101},
      // The data goes on past the bytes given: what is there.
      {"data cut short", Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}}), 44 + 50, 44, 50},
      // A RIFF size that ends before the data chunk hides it.
      {"past the RIFF size", Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}}, 28), 0, -1,
       0},
      {"format too short", Riff({{"fmt ", Samples(14)}, {"data", samples}}), 0, -1, 0},
      {"no data", Riff({{"fmt ", Format(1, 11025, 8)}, {"LIST", Samples(8)}}), 0, -1, 0},
      // A chunk length that would reach far past the end.
      {"huge chunk",
       [&] {
         auto image =
             Riff({{"fmt ", Format(1, 11025, 8)}, {"junk", Samples(4)}, {"data", samples}});
         platform::StoreLe32(image.data() + 40, 0xFFFFFFF0u);
         return image;
       }(),
       0, -1, 0},
      {"header cut short", Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}}), 16, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes given, and not one more, in memory of their own (a read past them is caught).
    const size_t size = c.size != 0 ? c.size : c.image.size();
    const std::vector<uint8_t> bytes(c.image.begin(), c.image.begin() + static_cast<long>(size));
    platform::WaveChunks chunks;
    const bool found = platform::FindWaveChunks(bytes.data(), bytes.size(), chunks);
    ASSERT_EQ(found, c.data_at >= 0);
    if (!found) continue;
    EXPECT_EQ(chunks.data - bytes.data(), c.data_at);
    EXPECT_EQ(chunks.data_size, c.data_size);
  }
  platform::WaveChunks chunks;
  EXPECT_FALSE(platform::FindWaveChunks(nullptr, 0, chunks));
}

TEST(ReadWaveFileLayoutTest, WalksToTheDataOnDisk) {
  const std::vector<uint8_t> samples = Samples(101);
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    bool found;
    uint16_t channels;
    uint32_t data_size;
  } cases[] = {
      {"plain", Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}}), true, 1, 101},
      {"odd chunk and its pad byte",
       Riff({{"fmt ", Format(2, 22050, 16)}, {"LIST", Samples(61)}, {"data", samples}}), true, 2,
       101},
      // A body larger than any buffer is stepped over, not read.
      {"large chunk",
       Riff({{"fmt ", Format(1, 11025, 8)}, {"junk", Samples(70000)}, {"data", samples}}), true, 1,
       101},
      // The data chunk's own size is given as it is written.
      {"data longer than the file",
       [&] {
         auto file = Riff({{"fmt ", Format(1, 11025, 8)}, {"data", samples}});
         platform::StoreLe32(file.data() + 40, 5000);
         return file;
       }(),
       true, 1, 5000},
      // A short format body: found, without a format.
      {"short format", Riff({{"fmt ", Samples(8)}, {"data", samples}}), true, 0, 101},
      {"chunk past the end",
       [&] {
         auto file = Riff({{"fmt ", Format(1, 11025, 8)}, {"junk", Samples(4)}, {"data", samples}});
         platform::StoreLe32(file.data() + 40, 1000);
         return file;
       }(),
       false, 0, 0},
      {"no data", Riff({{"fmt ", Format(1, 11025, 8)}}), false, 0, 0},
      {"not riff", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream file(std::string(c.file.begin(), c.file.end()));
    platform::WaveFileLayout layout;
    ASSERT_EQ(platform::ReadWaveFileLayout(file, layout), c.found);
    if (!c.found) continue;
    EXPECT_EQ(layout.format.channels, c.channels);
    EXPECT_EQ(layout.data_size, c.data_size);
    // The stream stands at the first sample.
    EXPECT_EQ(file.get(), samples[0]);
  }
}

class WaveFileWriterTest : public ::testing::Test {
 protected:
  zftest::TempFolder folder_;
};

TEST_F(WaveFileWriterTest, SizesAreFilledInWhenCompleted) {
  const std::string path = folder_ / "out.wav";
  platform::WaveFileWriter writer;
  ASSERT_TRUE(writer.Create(path, {16000, 16, 1}));
  // Until completed, the header gives no data.
  EXPECT_EQ(platform::LoadLe32(reinterpret_cast<const uint8_t*>(ReadAll(path).data()) + 40), 0u);
  const std::vector<uint8_t> samples = Samples(1000);
  EXPECT_TRUE(writer.Append(samples.data(), samples.size()));
  EXPECT_TRUE(writer.Append(samples.data(), 500));
  EXPECT_TRUE(writer.Flush());
  EXPECT_TRUE(writer.Complete());
  EXPECT_FALSE(writer.is_open());
  const std::string data = ReadAll(path);
  ASSERT_EQ(data.size(), platform::kWaveHeaderSize + 1500);
  platform::WaveChunks chunks;
  ASSERT_TRUE(
      platform::FindWaveChunks(reinterpret_cast<const uint8_t*>(data.data()), data.size(), chunks));
  EXPECT_EQ(chunks.data_size, 1500u);
  EXPECT_EQ(chunks.format.rate, 16000u);
  EXPECT_EQ(platform::LoadLe32(reinterpret_cast<const uint8_t*>(data.data()) + 4), 1500u + 36);
  EXPECT_FALSE(writer.Complete());  // nothing is open any more
}

TEST_F(WaveFileWriterTest, FailuresAreReported) {
  platform::WaveFileWriter writer;
  EXPECT_FALSE(writer.Create(folder_ / "no/such/folder/out.wav", {16000, 16, 1}));
  EXPECT_FALSE(writer.is_open());
  EXPECT_FALSE(writer.Append("x", 1));
  // A full disk: the header cannot reach it.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(writer.Create("/dev/full", {16000, 16, 1}));
    EXPECT_FALSE(writer.is_open());
  }
  // The file gone before it is completed: its sizes cannot be written, and that is said.
  const std::string path = folder_ / "gone.wav";
  ASSERT_TRUE(writer.Create(path, {16000, 16, 1}));
  EXPECT_TRUE(writer.Append("abcd", 4));
  std::filesystem::remove(path);
  EXPECT_FALSE(writer.Complete());
  EXPECT_FALSE(writer.is_open());
}

}  // namespace
