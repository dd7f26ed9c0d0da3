// Optical drives: which drives the machine has, what a drive name stands for (a drive's
// device, an image file standing in for a disc, or a folder standing in for a mounted disc),
// whether a disc is in, raw reads of its volume, and where it is mounted. Names crossing this
// interface are file-system names, the system's bytes (a setting's path may be Cyrillic or not
// UTF-8); only what is shown of them is converted.
#ifndef ZENTAFLUX_PLATFORM_DRIVES_H_
#define ZENTAFLUX_PLATFORM_DRIVES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a drive name stands for.
enum class DriveKind {
  kMissing,    // nothing of that name
  kDevice,     // an optical drive's device, /dev/sr0
  kImageFile,  // a file holding a disc's volume
  kFolder,     // a folder holding a disc's files, as if it were the mounted disc
  kOther,      // something else (a pipe, another kind of device)
};

// What the drive says of its tray and disc.
enum class DriveStatus {
  kNoDrive,       // the name stands for nothing
  kNoDisc,        // the tray is closed and empty
  kTrayOpen,      // the tray is open
  kNotReady,      // a disc is in but cannot be read yet
  kDiscReady,     // a disc is in (an image file or a folder always counts as one)
  kNoPermission,  // the drive exists but this user may not open it
  kUnknown,       // the drive would not say
};

// Why a volume could not be opened.
enum class VolumeOpenError { kNone, kMissing, kNoPermission, kNoDisc, kFailed };

// An opened volume, read at any offset.
class VolumeReader {
 public:
  virtual ~VolumeReader() = default;
  // Reads up to `size` bytes from `offset`: the count read (fewer only at the volume's end), 0
  // at or after the end, -1 when the medium fails to read.
  virtual int64_t ReadAt(uint64_t offset, char* buffer, size_t size) = 0;
  // The volume's size as the system knows it (a device's capacity, a file's length); -1 when
  // it cannot be told.
  virtual int64_t Size() = 0;
  // Where the disc's last session begins, in bytes: its volume descriptors describe the whole
  // disc. 0 for a single session and for an image file.
  virtual uint64_t LastSessionOffset() { return 0; }
};

class DriveSystem {
 public:
  virtual ~DriveSystem() = default;
  // The machine's optical drives ("/dev/sr0", "/dev/sr1", ...) in the order of their numbers.
  virtual std::vector<std::string> OpticalDevices() = 0;
  virtual DriveKind KindOf(const std::string& name) = 0;
  virtual DriveStatus StatusOf(const std::string& name) = 0;
  // Null on failure, with the reason in `error`.
  virtual std::unique_ptr<VolumeReader> OpenVolume(const std::string& name,
                                                   VolumeOpenError& error) = 0;
  // The folder where the device's disc is mounted; empty when it is not mounted.
  virtual std::string MountPointOf(const std::string& device) = 0;
  // Whether this user may write to the drive: burn or erase its disc, or, for an image file,
  // write the file. False for a name that stands for nothing.
  virtual bool MayWrite(const std::string& name) = 0;
};

// The drive system the program uses; the program's main installs the system's own, tests a
// fake. Using it before one is installed is a programming error (the program aborts).
DriveSystem& Drives();
void SetDriveSystem(DriveSystem* system);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_DRIVES_H_
