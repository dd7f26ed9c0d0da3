// Optical drives on Linux: the drives listed from /sys/block, mount points from mountinfo,
// image files and folders standing in for discs, the ISO 9660 descriptors, unique folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/iso9660.h"
#include "platform/posix/posix_drives.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One 2048-byte descriptor: type 1 primary, 2 supplementary (Joliet when `escape` is given),
// 255 the terminator.
std::string Descriptor(uint8_t type, const std::string& label, uint32_t blocks = 0,
                       uint16_t block_size = 2048, const std::string& escape = "") {
  // Starting from zeros makes each field not set below read as zero or empty.
  std::string sector(kIsoSectorSize, '\0');
  sector[0] = static_cast<char>(type);
  sector.replace(1, 5, "CD001");
  sector[6] = 1;
  std::string padded = label;
  // Only a primary label is padded with spaces, to the 32 bytes of its field. Other types keep
  // zeros after the label, so an empty Joliet name is a field of zeros.
  if (type == 1) padded.resize(32, ' ');
  sector.replace(40, padded.size(), padded);
  // The block count is stored twice, little-endian at 80 to 83 and big-endian at 84 to 87. For
  // 300, which is 0x012C, the bytes are 2C 01 00 00 and then 00 00 01 2C.
  for (int i = 0; i < 4; ++i) {
    sector[80 + i] = static_cast<char>(blocks >> (8 * i));
    sector[87 - i] = static_cast<char>(blocks >> (8 * i));
  }
  // The block size too is stored in both byte orders: 2048, or 0x0800, becomes 00 08 and then 08
  // 00.
  sector[128] = static_cast<char>(block_size & 0xFF);
  sector[129] = static_cast<char>(block_size >> 8);
  sector[130] = static_cast<char>(block_size >> 8);
  sector[131] = static_cast<char>(block_size & 0xFF);
  // The escape sequence is what marks a type 2 descriptor as Joliet: the cases below use "%/E" and
  // "%/@" for it, and "AB" for one that is not. An empty one leaves the zeros.
  sector.replace(88, escape.size(), escape);
  return sector;
}

// A volume: 16 empty sectors, then the descriptors.
std::string Volume(const std::vector<std::string>& descriptors) {
  // The descriptors begin at byte 32768, which is 16 sectors of 2048 bytes.
  std::string bytes(kIsoDescriptorsStart, '\0');
  for (const std::string& d : descriptors) bytes += d;
  return bytes;
}

// UCS-2 big-endian, as Joliet stores names.
std::string Ucs2(const std::u16string& text) {
  // The high byte goes first: the euro sign, U+20AC, becomes 20 AC.
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

// Serves a volume from a string with the contract the tests expect of a real one: a read that
// crosses the end returns the bytes there are, and one that starts at or past the end returns 0.
class MemoryReader : public VolumeReader {
 public:
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
    if (offset >= bytes_.size()) return 0;
    // The subtraction cannot wrap, because offsets at or past the end have already returned.
    const size_t n = std::min<uint64_t>(size, bytes_.size() - offset);
    bytes_.copy(buffer, n, offset);
    return static_cast<int64_t>(n);
  }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string bytes_;
};

TEST(IsoVolumeTest, SizeAndLabelFromTheDescriptors) {
  // The size expected is the block count times the descriptor's own block size, so 8 blocks of 512
  // give 4096. The DVD's 2400000 blocks make 4915200000 bytes, which a 32-bit product would cut
  // short.
  const struct {
    const char* what;
    std::string volume;
    bool found;
    int64_t size;
    std::string label;
  } cases[] = {
      {"primary", Volume({Descriptor(1, "MEU DISCO", 300), Descriptor(255, "")}), true, 300 * 2048,
       "MEU DISCO"},
      {"blocks of 512 bytes", Volume({Descriptor(1, "X", 8, 512), Descriptor(255, "")}), true,
       8 * 512, "X"},
      {"a DVD above 2^32 bytes", Volume({Descriptor(1, "DVD", 2400000), Descriptor(255, "")}), true,
       int64_t{2400000} * 2048, "DVD"},
      {"the Joliet name wins",
       Volume({Descriptor(1, "MUSICAS", 10),
               Descriptor(2, Ucs2(u"M\u00FAsicas \u20AC"), 10, 2048, "%/E"), Descriptor(255, "")}),
       true, 10 * 2048, "M\xFAsicas \x80"},
      {"a supplementary descriptor that is not Joliet is ignored",
       Volume({Descriptor(1, "PRIMARIO", 10), Descriptor(2, "OUTRO", 10, 2048, "AB"),
               Descriptor(255, "")}),
       true, 10 * 2048, "PRIMARIO"},
      {"an empty Joliet name keeps the primary one",
       Volume({Descriptor(1, "PRIMARIO", 10), Descriptor(2, "", 10, 2048, "%/@"),
               Descriptor(255, "")}),
       true, 10 * 2048, "PRIMARIO"},
      {"the label @ is read as it is", Volume({Descriptor(1, "@", 20), Descriptor(255, "")}), true,
       20 * 2048, "@"},
      {"no descriptor at all", std::string(40000, '\0'), false, 0, ""},
      {"cut before the first descriptor", std::string(32768 + 100, '\0'), false, 0, ""},
      {"a block size the standard does not know",
       Volume({Descriptor(1, "X", 8, 4096), Descriptor(255, "")}), false, 0, ""},
      {"the terminator before any primary", Volume({Descriptor(255, ""), Descriptor(1, "X", 8)}),
       false, 0, ""},
      {"a boot record before the primary",
       Volume({Descriptor(0, ""), Descriptor(1, "BOOT", 9), Descriptor(255, "")}), true, 9 * 2048,
       "BOOT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryReader reader(c.volume);
    IsoVolume volume;
    // A value no volume can have, so that a failed read that touched the size would show.
    volume.size = -7;
    EXPECT_EQ(ReadIsoVolume(reader, volume), c.found);
    if (c.found) {
      EXPECT_EQ(volume.size, c.size);
      EXPECT_EQ(volume.label, c.label);
    } else {
      EXPECT_EQ(volume.size, -7);  // left as it was
    }
  }
}

TEST(IsoVolumeTest, StopsReadingADamagedDescriptorSet) {
  // Primary descriptors without a terminator, for as far as the volume goes.
  std::vector<std::string> many(500, Descriptor(3, ""));
  // Sector 0 is the one primary descriptor. The 499 after it are type 3, neither a primary nor the
  // terminator, so nothing in the data itself tells the reader to stop.
  many[0] = Descriptor(1, "LONGO", 5);
  class CountingReader : public MemoryReader {
   public:
    using MemoryReader::MemoryReader;
    int64_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
      // Counted before the base class answers, so short and empty reads count as well.
      ++reads;
      return MemoryReader::ReadAt(offset, buffer, size);
    }
    int reads = 0;
  } reader(Volume(many));
  IsoVolume volume;
  EXPECT_TRUE(ReadIsoVolume(reader, volume));
  // A damaged set must not cost a read for each of its 500 sectors, yet the primary found at its
  // start still makes the result true.
  EXPECT_LE(reader.reads, 32);
}

// Gives each test a temporary folder of its own, which holds the image files and the imitation of
// /sys/block.
class PosixDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps test processes running at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("zf-drives-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code the removal does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(root_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = root_ / name;
    // The name may hold subfolders, as "sys/sr0/device/type" does; they are made here.
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path root_;
};

TEST_F(PosixDrivesTest, OpticalDrivesAreTheType5BlockDevicesInNumberOrder) {
  Write("sys/sr10/device/type", "5\n");
  Write("sys/sr1/device/type", "5\n");
  Write("sys/sr0/device/type", "5\n");
  Write("sys/sr2/device/type", "0\n");  // a disk that the SCSI layer happens to number sr
  // Type 5 alone is not enough: sda and srx have it too, but their names are not "sr" followed by
  // a number, so neither is listed.
  Write("sys/sda/device/type", "5\n");
  Write("sys/srx/device/type", "5\n");
  fs::create_directories(root_ / "sys/sr3");  // no type at all
  // The folder listed and the prefix of the results are both given, so the machine running the
  // test needs no optical drive.
  PosixDriveSystem drives((root_ / "sys").string(), "/dev");
  EXPECT_EQ(drives.OpticalDevices(),
            (std::vector<std::string>{"/dev/sr0", "/dev/sr1", "/dev/sr10"}));
  PosixDriveSystem none((root_ / "missing").string(), "/dev");
  EXPECT_TRUE(none.OpticalDevices().empty());
}

TEST(MountInfoTest, FindsTheDevicesMountPoint) {
  // The third field is the device's major:minor and the fifth its mount point. The kernel writes a
  // space, tab or backslash there as a backslash and three octal digits: \040, \011 and \134.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 11:0 / /media/ana/MEU\\040DISCO ro,nosuid shared:9 - iso9660 /dev/sr0 ro\n"
      "41 22 11:1 / /mnt/barra\\134e\\011tab ro - udf /dev/sr1 ro\n"
      "42 22 11:0 / /segunda ro - iso9660 /dev/sr0 ro\n";
  // Device 11:0 is mounted twice, and the first line wins over /segunda.
  EXPECT_EQ(MountPointFromMountInfo(mountinfo, 11, 0), "/media/ana/MEU DISCO");
  EXPECT_EQ(MountPointFromMountInfo(mountinfo, 11, 1), "/mnt/barra\\e\ttab");
  EXPECT_EQ(MountPointFromMountInfo(mountinfo, 11, 2), "");
  // Lines with too few fields are passed over, with the same empty answer as for a device that is
  // not mounted.
  EXPECT_EQ(MountPointFromMountInfo("garbage\n\n1 2\n", 11, 0), "");
}

TEST_F(PosixDrivesTest, ImageFilesAndFoldersStandInForDiscs) {
  PosixDriveSystem drives;
  // The volume has no terminator: the 5 bytes of "cauda" follow its primary descriptor, so the
  // next sector is cut short. Reading it must still succeed.
  const std::string image = Write("disco.iso", Volume({Descriptor(1, "IMAGEM", 17)}) + "cauda");
  fs::create_directories(root_ / "pasta");
  const std::string folder = (root_ / "pasta").string();
  const std::string missing = (root_ / "nada").string();
  EXPECT_EQ(drives.KindOf(image), DriveKind::kImageFile);
  EXPECT_EQ(drives.KindOf(folder), DriveKind::kFolder);
  EXPECT_EQ(drives.KindOf(missing), DriveKind::kMissing);
  // A character device is neither an image, a folder nor a missing path.
  EXPECT_EQ(drives.KindOf("/dev/null"), DriveKind::kOther);
  EXPECT_EQ(drives.StatusOf(image), DriveStatus::kDiscReady);
  EXPECT_EQ(drives.StatusOf(folder), DriveStatus::kDiscReady);
  EXPECT_EQ(drives.StatusOf(missing), DriveStatus::kNoDrive);
  EXPECT_EQ(drives.MountPointOf(image), "");

  // Starts as a failure, so that kNone below shows that a successful open sets it.
  VolumeOpenError error = VolumeOpenError::kFailed;
  std::unique_ptr<VolumeReader> volume = drives.OpenVolume(image, error);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(error, VolumeOpenError::kNone);
  // 16 empty sectors, one descriptor and the 5 bytes of the tail: 34821.
  const int64_t size = 32768 + 2048 + 5;
  EXPECT_EQ(volume->Size(), size);
  char buffer[16];
  // Only 3 bytes are left from here, so the read is short, though the buffer has room for 16.
  EXPECT_EQ(volume->ReadAt(size - 3, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "uda");
  EXPECT_EQ(volume->ReadAt(size, buffer, sizeof buffer), 0);
  EXPECT_EQ(volume->LastSessionOffset(), 0u);
  IsoVolume iso;
  EXPECT_TRUE(ReadIsoVolume(*volume, iso));
  EXPECT_EQ(iso.label, "IMAGEM");
  // The size comes from the descriptor, not from the file: 17 blocks are 34816 bytes, 5 fewer than
  // the file has.
  EXPECT_EQ(iso.size, 17 * 2048);

  EXPECT_EQ(drives.OpenVolume(missing, error), nullptr);
  EXPECT_EQ(error, VolumeOpenError::kMissing);
  // A folder counts as a ready disc above, but it has no sectors to read, so it cannot be opened
  // as a volume.
  EXPECT_EQ(drives.OpenVolume(folder, error), nullptr);
  EXPECT_EQ(error, VolumeOpenError::kFailed);
}

TEST_F(PosixDrivesTest, AnUnreadableImageIsAPermissionProblem) {
  // Root passes over file modes, so the mode of 0 set below would not keep it out.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  PosixDriveSystem drives;
  const std::string image = Write("fechado.iso", "x");
  chmod(image.c_str(), 0);
  EXPECT_EQ(drives.StatusOf(image), DriveStatus::kNoPermission);
  VolumeOpenError error;
  EXPECT_EQ(drives.OpenVolume(image, error), nullptr);
  EXPECT_EQ(error, VolumeOpenError::kNoPermission);
}

// Burning and erasing need the right to write: an image file by its mode, never a folder.
TEST_F(PosixDrivesTest, WritingFollowsTheUsersRights) {
  PosixDriveSystem drives;
  const std::string image = Write("imagem.iso", "x");
  const std::string folder = (root_ / "pasta").string();
  std::filesystem::create_directories(folder);
  // Makes file modes bind root as well, until the end of the test; without it the read-only image
  // would be writable to root.
  const zftest::ScopedFileModesApply modes;
  EXPECT_TRUE(drives.MayWrite(image));
  chmod(image.c_str(), 0444);
  EXPECT_FALSE(drives.MayWrite(image));
  EXPECT_EQ(drives.StatusOf(image), DriveStatus::kDiscReady);  // it may still be read
  EXPECT_FALSE(drives.MayWrite(folder));
  // A missing image is not writable, even though its folder would let the user create it.
  EXPECT_FALSE(drives.MayWrite((root_ / "nada.iso").string()));
}

TEST_F(PosixDrivesTest, AnImageMadeByXorriso) {
  // The shell's own lookup tells whether the program is there; without it the test is skipped, not
  // failed.
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xorriso is missing (package xorriso)";
  }
  Write("arvore/a.txt", "a");
  const fs::path image = root_ / "x.iso";
  // The label is given in UTF-8, and -joliet adds the second descriptor, whose name is the one
  // expected below.
  const std::string command = "xorriso -outdev stdio:'" + image.string() +
                              "' -volid 'M\xC3\xBAsicas 2' -joliet on -map '" +
                              (root_ / "arvore").string() + "' / -commit >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  PosixDriveSystem drives;
  VolumeOpenError error;
  std::unique_ptr<VolumeReader> volume = drives.OpenVolume(image.string(), error);
  ASSERT_NE(volume, nullptr);
  IsoVolume iso;
  ASSERT_TRUE(ReadIsoVolume(*volume, iso));
  EXPECT_EQ(iso.label, "M\xFAsicas 2");  // from the Joliet descriptor, in Windows-1252
  // The exact size is up to xorriso, so only its limits are checked: more than the 32768 bytes
  // before the descriptors, whole blocks of 2048, and no more than the file holds.
  EXPECT_GT(iso.size, 32768);
  EXPECT_EQ(iso.size % 2048, 0);
  EXPECT_LE(iso.size, volume->Size());
}

TEST_F(PosixDrivesTest, UniqueFoldersArePrivateAndNeverReused) {
  const std::string a = MakeUniqueFolder(root_.string(), "zf");
  // The same parent and prefix again, now with a trailing separator: the second call must still
  // find a new name.
  const std::string b = MakeUniqueFolder(root_.string() + "/", "zf");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), root_);
  EXPECT_EQ(fs::path(a).filename().string().substr(0, 2), "zf");
  struct stat info {};
  ASSERT_EQ(stat(a.c_str(), &info), 0);
  // Only the owner may enter, list or write in the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A missing parent is not created, and an empty one does not fall back to another folder; both
  // give an empty path.
  EXPECT_EQ(MakeUniqueFolder((root_ / "nada").string(), "zf"), "");
  EXPECT_EQ(MakeUniqueFolder("", "zf"), "");
}

}  // namespace
}  // namespace platform
