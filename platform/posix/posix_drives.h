// The system's own drive backend on Linux: optical drives from /sys/block (type 5), their
// status from the CD-ROM driver, raw reads of the device or image file, and mount points from
// /proc/self/mountinfo.
#ifndef ZENTAFLUX_PLATFORM_POSIX_POSIX_DRIVES_H_
#define ZENTAFLUX_PLATFORM_POSIX_POSIX_DRIVES_H_

#include <string>

#include "platform/drives.h"

namespace platform {

class PosixDriveSystem : public DriveSystem {
 public:
  // The roots are the system's own unless a test gives a tree of its own making.
  explicit PosixDriveSystem(std::string sys_block = "/sys/block", std::string dev = "/dev",
                            std::string mountinfo = "/proc/self/mountinfo");
  std::vector<std::string> OpticalDevices() override;
  DriveKind KindOf(const std::string& name) override;
  DriveStatus StatusOf(const std::string& name) override;
  std::unique_ptr<VolumeReader> OpenVolume(const std::string& name,
                                           VolumeOpenError& error) override;
  std::string MountPointOf(const std::string& device) override;
  bool MayWrite(const std::string& name) override;

 private:
  std::string sys_block_, dev_, mountinfo_;
};

// The mount point (a file-system name, its octal escapes undone) of the first mount of the
// device numbered major:minor in a mountinfo text; empty when it is not mounted.
std::string MountPointFromMountInfo(const std::string& mountinfo, unsigned major, unsigned minor);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POSIX_POSIX_DRIVES_H_
