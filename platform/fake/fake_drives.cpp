// Drives for tests.
#include "platform/fake/fake_drives.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Holds references to the system and to the drive's entry in its map, so both must outlive the
// reader. Adding other drives does not disturb it, because a std::map leaves its elements in
// place. Replacing the same name assigns over the entry, so an open reader then sees the new
// bytes.
class FakeVolumeReader : public VolumeReader {
 public:
  FakeVolumeReader(FakeDriveSystem& system, const FakeDriveSystem::Drive& drive)
      : system_(system), drive_(drive) {
    ++system_.open_volumes_;
  }
  ~FakeVolumeReader() override { --system_.open_volumes_; }

  int64_t ReadAt(uint64_t offset, char* buffer, size_t size) override {
    system_.reads_.emplace_back(offset, size);
    if (system_.on_read_) system_.on_read_(offset);
    // The requested end decides, not the bytes that exist: with fail_reads_from at 4096, 2048
    // bytes at offset 2048 still pass, while the same size at 2049 fails. The read has already
    // been recorded and the hook called by then.
    if (drive_.fail_reads_from >= 0 &&
        offset + size > static_cast<uint64_t>(drive_.fail_reads_from)) {
      return -1;
    }
    // Must come before the subtraction below, which is unsigned and would wrap for an offset past
    // the end.
    if (offset >= drive_.bytes.size()) return 0;
    const size_t count = std::min<uint64_t>(size, drive_.bytes.size() - offset);
    std::memcpy(buffer, drive_.bytes.data() + offset, count);
    return static_cast<int64_t>(count);
  }
  int64_t Size() override { return static_cast<int64_t>(drive_.bytes.size()); }

 private:
  FakeDriveSystem& system_;
  const FakeDriveSystem::Drive& drive_;
};

FakeDriveSystem::Drive& FakeDriveSystem::AddOpticalDevice(const std::string& device, Drive drive) {
  devices_.push_back(device);
  return drives_[device] = std::move(drive);
}

FakeDriveSystem::Drive& FakeDriveSystem::AddName(const std::string& name, Drive drive) {
  return drives_[name] = std::move(drive);
}

DriveKind FakeDriveSystem::KindOf(const std::string& name) {
  auto it = drives_.find(name);
  return it == drives_.end() ? DriveKind::kMissing : it->second.kind;
}

DriveStatus FakeDriveSystem::StatusOf(const std::string& name) {
  auto it = drives_.find(name);
  return it == drives_.end() ? DriveStatus::kNoDrive : it->second.status;
}

std::unique_ptr<VolumeReader> FakeDriveSystem::OpenVolume(const std::string& name,
                                                          VolumeOpenError& error) {
  auto it = drives_.find(name);
  if (it == drives_.end()) {
    error = VolumeOpenError::kMissing;
    return nullptr;
  }
  // With opens_before_error at 2, two opens pass this step and the third gets open_error. The
  // count drops even when a check below then refuses the open.
  error = it->second.opens_before_error > 0 ? VolumeOpenError::kNone : it->second.open_error;
  if (it->second.opens_before_error > 0) --it->second.opens_before_error;
  if (error == VolumeOpenError::kNone && it->second.kind == DriveKind::kFolder) {
    error = VolumeOpenError::kFailed;
  }
  // Tested before the general status check, which would otherwise report this status as kNoDisc.
  if (error == VolumeOpenError::kNone && it->second.status == DriveStatus::kNoPermission) {
    error = VolumeOpenError::kNoPermission;
  }
  if (error == VolumeOpenError::kNone && it->second.status != DriveStatus::kDiscReady) {
    error = VolumeOpenError::kNoDisc;
  }
  if (error != VolumeOpenError::kNone) return nullptr;
  return std::make_unique<FakeVolumeReader>(*this, it->second);
}

std::string FakeDriveSystem::MountPointOf(const std::string& device) {
  auto it = drives_.find(device);
  return it == drives_.end() ? std::string() : it->second.mount_point;
}

bool FakeDriveSystem::MayWrite(const std::string& name) {
  auto it = drives_.find(name);
  return it != drives_.end() && it->second.writable;
}

}  // namespace platform
