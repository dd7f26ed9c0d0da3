// Drives for tests: optical drives and stand-in names made up by the test, each with a status,
// the bytes of its disc, a mount point, and faults to inject (no permission, a failed read).
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_DRIVES_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_DRIVES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/drives.h"

namespace platform {

class FakeDriveSystem : public DriveSystem {
 public:
  struct Drive {
    DriveKind kind = DriveKind::kDevice;
    DriveStatus status = DriveStatus::kDiscReady;
    std::string bytes;  // the disc's volume
    std::string mount_point;
    VolumeOpenError open_error = VolumeOpenError::kNone;
    int opens_before_error = 0;    // opens that succeed before open_error applies
    int64_t fail_reads_from = -1;  // reads reaching this offset fail; -1: none
    bool writable = true;          // this user may write to it
  };

  // An optical drive of the machine (listed by OpticalDevices in the order added).
  Drive& AddOpticalDevice(const std::string& device, Drive drive);
  Drive& AddOpticalDevice(const std::string& device) { return AddOpticalDevice(device, Drive()); }
  // A name that is not listed as a drive (an image file or folder a setting may name).
  Drive& AddName(const std::string& name, Drive drive);
  Drive& drive(const std::string& name) { return drives_.at(name); }

  std::vector<std::string> OpticalDevices() override { return devices_; }
  DriveKind KindOf(const std::string& name) override;
  DriveStatus StatusOf(const std::string& name) override;
  std::unique_ptr<VolumeReader> OpenVolume(const std::string& name,
                                           VolumeOpenError& error) override;
  std::string MountPointOf(const std::string& device) override;
  bool MayWrite(const std::string& name) override;

  // Called before every read with its offset: lets a test act "while" the program copies.
  void set_on_read(std::function<void(uint64_t offset)> hook) { on_read_ = std::move(hook); }

  // Volumes opened and not yet closed; every read made (offset and size).
  int open_volumes() const { return open_volumes_; }
  const std::vector<std::pair<uint64_t, size_t>>& reads() const { return reads_; }

 private:
  friend class FakeVolumeReader;
  std::vector<std::string> devices_;
  std::map<std::string, Drive> drives_;
  int open_volumes_ = 0;
  std::vector<std::pair<uint64_t, size_t>> reads_;
  std::function<void(uint64_t)> on_read_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_DRIVES_H_
