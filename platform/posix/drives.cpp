// Optical drives on Linux.
#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/posix/posix_drives.h"
#include "platform/system.h"

namespace platform {
namespace {

// Owns the descriptor it is given: nobody else may close it, and it stays open as long as the
// reader lives. block_device_ picks the way the size and the last session are asked for.
class FdVolumeReader : public VolumeReader {
 public:
  FdVolumeReader(int fd, bool block_device) : fd_(fd), block_device_(block_device) {}
  ~FdVolumeReader() override { close(fd_); }

  // Goes on after short reads, so a count below `size` means the end of the data was reached. An
  // error gives -1 even when earlier rounds had filled part of the buffer. pread takes its own
  // offset, so calls share no file position.
  int64_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  int64_t Size() override {
    // fstat reports a size of 0 for a block device, so the kernel is asked for its length in
    // bytes.
    if (block_device_) {
      uint64_t bytes = 0;
      return ioctl(fd_, BLKGETSIZE64, &bytes) == 0 ? static_cast<int64_t>(bytes) : -1;
    }
    struct stat info {};
    return fstat(fd_, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  }

  uint64_t LastSessionOffset() override {
    if (!block_device_) return 0;
    cdrom_multisession session{};
    // Asks for a block number; the other format would fill addr with minutes, seconds and frames.
    session.addr_format = CDROM_LBA;
    if (ioctl(fd_, CDROMMULTISESSION, &session) != 0 || !session.xa_flag) return 0;
    // The address counts blocks of 2048 bytes: block 11702 gives byte offset 23965696.
    return static_cast<uint64_t>(session.addr.lba) * 2048;
  }

 private:
  int fd_;
  bool block_device_;
};

// The drive's own answer about tray and disc, for an open device.
DriveStatus DeviceStatus(int fd) {
  // A failed call gives -1, which falls to the default case just as "no information" does.
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  switch (status) {
    case CDS_NO_DISC:
      return DriveStatus::kNoDisc;
    case CDS_TRAY_OPEN:
      return DriveStatus::kTrayOpen;
    case CDS_DRIVE_NOT_READY:
      return DriveStatus::kNotReady;
    case CDS_DISC_OK:
      return DriveStatus::kDiscReady;
    default:
      break;
  }
  // Not a CD-ROM driver (a loop device holding an image), or one that would not say: a
  // device with a size holds something readable.
  uint64_t bytes = 0;
  if (ioctl(fd, BLKGETSIZE64, &bytes) == 0) {
    return bytes > 0 ? DriveStatus::kDiscReady : DriveStatus::kNoDisc;
  }
  return DriveStatus::kUnknown;
}

// Opening never waits for a disc nor closes the tray (which a blocking open may do).
int OpenDevice(const std::string& native) {
  return open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// A file that cannot be opened gives an empty string, the same as an empty one. It is read to its
// end without asking its size, which files under /proc and /sys do not state truly.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Undoes mountinfo's octal escapes (\040 for a blank, \011, \012, \134).
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // The bound makes sure three digits follow, and a first digit of at most 3 keeps the value
    // within a byte (\377 is 255). A backslash that begins no such escape is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      // For \040: 0 * 64 + 4 * 8 + 0 = 32, a blank.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

// The first line with the device's number wins, so a device mounted in several places gives one of
// them; none gives an empty string.
std::string MountPointFromMountInfo(const std::string& mountinfo, unsigned major, unsigned minor) {
  const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options ...
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point;
    // Splitting at blanks is right only while the path is still escaped, so Unescape comes after
    // it.
    if (!(fields >> id >> parent >> device >> root >> mount_point)) continue;
    if (device == wanted) return Unescape(mount_point);
  }
  return {};
}

PosixDriveSystem::PosixDriveSystem(std::string sys_block, std::string dev, std::string mountinfo)
    : sys_block_(std::move(sys_block)), dev_(std::move(dev)), mountinfo_(std::move(mountinfo)) {}

std::vector<std::string> PosixDriveSystem::OpticalDevices() {
  namespace fs = std::filesystem;
  // The number goes first in the pair so that sorting puts sr2 before sr10, which as text would
  // come the other way round.
  std::vector<std::pair<unsigned long, std::string>> found;
  std::error_code ec;
  // With an error code nothing is thrown here: a folder that cannot be listed gives no devices,
  // and a listing that breaks off keeps those found so far.
  for (fs::directory_iterator it(sys_block_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 3 || name.compare(0, 2, "sr") != 0 ||
        !std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    // SCSI peripheral type 5: a CD or DVD drive.
    const std::string type = ReadSmallFile((it->path() / "device" / "type").string());
    // strtol stops at the newline that ends the sysfs value.
    if (type.empty() || std::strtol(type.c_str(), nullptr, 10) != 5) continue;
    found.emplace_back(std::strtoul(name.c_str() + 2, nullptr, 10), dev_ + "/" + name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> devices;
  for (auto& entry : found) devices.push_back(std::move(entry.second));
  return devices;
}

// stat follows links, so a link to a device counts as the device. Any failure of stat is kMissing,
// even a parent folder that may not be searched.
DriveKind PosixDriveSystem::KindOf(const std::string& name) {
  if (name.empty()) return DriveKind::kMissing;
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return DriveKind::kMissing;
  if (S_ISBLK(info.st_mode)) return DriveKind::kDevice;
  if (S_ISREG(info.st_mode)) return DriveKind::kImageFile;
  if (S_ISDIR(info.st_mode)) return DriveKind::kFolder;
  return DriveKind::kOther;
}

DriveStatus PosixDriveSystem::StatusOf(const std::string& name) {
  const std::string& native = name;
  switch (KindOf(name)) {
    case DriveKind::kMissing:
    case DriveKind::kOther:
      return DriveStatus::kNoDrive;
    case DriveKind::kImageFile:
    case DriveKind::kFolder:
      // An image or folder has no tray to ask about: being readable is enough, and its contents
      // are not looked at.
      return faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) == 0
                 ? DriveStatus::kDiscReady
                 : DriveStatus::kNoPermission;
    case DriveKind::kDevice:
      break;
  }
  const int fd = OpenDevice(native);
  // The device may have gone since KindOf looked, so a missing one is handled here again.
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return DriveStatus::kNoPermission;
    if (errno == ENOMEDIUM) return DriveStatus::kNoDisc;
    if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return DriveStatus::kNoDrive;
    return DriveStatus::kUnknown;
  }
  const DriveStatus status = DeviceStatus(fd);
  close(fd);
  return status;
}

// `error` is kNone exactly when a reader is returned.
std::unique_ptr<VolumeReader> PosixDriveSystem::OpenVolume(const std::string& name,
                                                           VolumeOpenError& error) {
  error = VolumeOpenError::kNone;
  const DriveKind kind = KindOf(name);
  if (kind == DriveKind::kMissing) {
    error = VolumeOpenError::kMissing;
    return nullptr;
  }
  if (kind != DriveKind::kDevice && kind != DriveKind::kImageFile) {
    error = VolumeOpenError::kFailed;  // a folder has no volume to read
    return nullptr;
  }
  const std::string& native = name;
  const int fd =
      kind == DriveKind::kDevice ? OpenDevice(native) : open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) {
      error = VolumeOpenError::kNoPermission;
    } else if (errno == ENOMEDIUM) {
      error = VolumeOpenError::kNoDisc;
    } else if (errno == ENOENT || errno == ENXIO || errno == ENODEV) {
      error = VolumeOpenError::kMissing;
    } else {
      error = VolumeOpenError::kFailed;
    }
    return nullptr;
  }
  if (kind == DriveKind::kDevice) {
    const DriveStatus status = DeviceStatus(fd);
    // An open tray, a drive not ready and an unknown status all become kNoDisc. No reader owns the
    // descriptor yet, so it is closed here.
    if (status != DriveStatus::kDiscReady) {
      close(fd);
      error = VolumeOpenError::kNoDisc;
      return nullptr;
    }
    // The descriptor was opened without waiting; reads from here on may wait for the drive.
    const int flags = fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared, the other flags stay. A failed F_GETFL gives -1, which must not
    // be written back as flags.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return std::make_unique<FdVolumeReader>(fd, kind == DriveKind::kDevice);
}

std::string PosixDriveSystem::MountPointOf(const std::string& device) {
  struct stat info {};
  if (stat(device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return {};
  // st_rdev is the number of the device itself; st_dev would be that of the file system holding
  // its node. Matching by number finds the mount whatever name the device was given by.
  return MountPointFromMountInfo(ReadSmallFile(mountinfo_), major(info.st_rdev),
                                 minor(info.st_rdev));
}

bool PosixDriveSystem::MayWrite(const std::string& name) {
  const DriveKind kind = KindOf(name);
  if (kind != DriveKind::kDevice && kind != DriveKind::kImageFile) return false;
  // The effective rights, as opening it would meet them.
  return faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace platform
