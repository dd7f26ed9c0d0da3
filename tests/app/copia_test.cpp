// Copying a disc into an image: the block loop, its failures, and the progress line.
#include <sys/resource.h>

#include <csignal>

#include "app/zfcopia.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class ImageCopyTest : public DiscFixture {
 protected:
  std::unique_ptr<platform::VolumeReader> Open(const std::string& name) {
    platform::VolumeOpenError error;
    return drives.OpenVolume(name, error);
  }
  std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void SetUp() override {
    DiscFixture::SetUp();
    out_ = dir_ / "saida";
    fs::create_directories(out_);
  }
  size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::path out_;  // the output folder
};

TEST_F(ImageCopyTest, SevenBlocksAndAHundredBytesAreCopiedWhole) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(7 * 8192 + 100);
  drives.AddOpticalDevice("/dev/sr0", disc);
  const fs::path image = out_ / "copia.iso";
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin(image.string()));
  std::vector<int64_t> polls;
  auto volume = Open("/dev/sr0");
  EXPECT_EQ(CopyVolumeBlocks(*volume, 7 * 8192 + 100, out,
                             [&](int64_t copied) {
                               polls.push_back(copied);
                               return true;
                             }),
            ImageCopyResult::kCopied);
  ASSERT_TRUE(out.Commit(false));
  EXPECT_EQ(ReadAll(image), disc.bytes);
  // Once before every block, the last one short.
  EXPECT_EQ(polls, (std::vector<int64_t>{0, 8192, 16384, 24576, 32768, 40960, 49152, 57344}));
  EXPECT_EQ(drives.reads().back(), (std::pair<uint64_t, size_t>{57344, 100}));
}

TEST_F(ImageCopyTest, AVolumeOfWholeBlocksStopsAtItsSize) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = IsoDisc("X", 32) + std::string(30000, '\xEE');  // unreadable run-out after it
  disc.fail_reads_from = 32 * 2048;
  drives.AddOpticalDevice("/dev/sr0", disc);
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
  EXPECT_EQ(CopyVolumeBlocks(*Open("/dev/sr0"), 32 * 2048, out, [](int64_t) { return true; }),
            ImageCopyResult::kCopied);
  ASSERT_TRUE(out.Commit(false));
  EXPECT_EQ(ReadAll(out_ / "x.iso"), disc.bytes.substr(0, 32 * 2048));
}

TEST_F(ImageCopyTest, AReadErrorOrAVolumeEndingEarlyIsAFailure) {
  const struct {
    const char* what;
    int64_t fail_from;
    int64_t total;
  } cases[] = {
      {"a read error in the third block", 2 * 8192 + 10, 7 * 8192 + 100},
      {"the volume ends before its size", -1, 9 * 8192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FakeDriveSystem fresh;
    platform::SetDriveSystem(&fresh);
    platform::FakeDriveSystem::Drive disc;
    disc.bytes = RawDisc(7 * 8192 + 100);
    disc.fail_reads_from = c.fail_from;
    fresh.AddOpticalDevice("/dev/sr0", disc);
    platform::VolumeOpenError error;
    auto volume = fresh.OpenVolume("/dev/sr0", error);
    {
      platform::ReplacementFile out;
      ASSERT_TRUE(out.Begin((out_ / "falha.iso").string()));
      EXPECT_EQ(CopyVolumeBlocks(*volume, c.total, out, [](int64_t) { return true; }),
                ImageCopyResult::kReadFailed);
    }
    EXPECT_EQ(FilesIn(out_), 0u);  // the unfinished image is gone
    platform::SetDriveSystem(&drives);
  }
}

TEST_F(ImageCopyTest, CancellingStopsBeforeTheNextBlock) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(5 * 8192);
  drives.AddOpticalDevice("/dev/sr0", disc);
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
  EXPECT_EQ(CopyVolumeBlocks(*Open("/dev/sr0"), 5 * 8192, out,
                             [](int64_t copied) { return copied < 2 * 8192; }),
            ImageCopyResult::kCancelled);
  EXPECT_EQ(drives.reads().size(), 2u);
}

TEST_F(ImageCopyTest, AWriteThatFailsIsAFailure) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(5 * 8192);
  drives.AddOpticalDevice("/dev/sr0", disc);
  // Files of this process may not grow past two blocks: the third write fails as on a full disk.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 2 * 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ImageCopyResult result;
  {
    platform::ReplacementFile out;
    ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
    result = CopyVolumeBlocks(*Open("/dev/sr0"), 5 * 8192, out, [](int64_t) { return true; });
  }
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, ImageCopyResult::kWriteFailed);
  EXPECT_EQ(drives.reads().size(), 3u);
  EXPECT_EQ(FilesIn(out_), 0u);
}

TEST(CopyProgressLineTest, PercentageAndMebibytes) {
  const struct {
    int64_t copied, total;
    const char* line;
  } cases[] = {
      {0, 8 << 20, "0% concluido, 0 MB de 8 MB copiados."},
      {1 << 20, 8 << 20, "12,5% concluido, 1 MB de 8 MB copiados."},
      {1 << 20, 3 << 20, "33,3% concluido, 1 MB de 3 MB copiados."},
      {int64_t{3} << 30, int64_t{3} << 30, "100% concluido, 3072 MB de 3072 MB copiados."},
      {42, 8192 * 100, "0,00% concluido, 0 MB de 0 MB copiados."},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyProgressLine(c.copied, c.total), c.line);
}

}  // namespace
}  // namespace zf_test
