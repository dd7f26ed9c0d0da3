// The ISO 9660 volume descriptors at the start of a data disc: how large the volume is and
// what it is called. A disc's own size is read from here rather than from the drive, whose
// last sectors (the run-out of a written CD) often fail to read.
#ifndef ZENTAFLUX_PLATFORM_ISO9660_H_
#define ZENTAFLUX_PLATFORM_ISO9660_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace platform {

inline constexpr uint64_t kIsoSectorSize = 2048;
inline constexpr uint64_t kIsoDescriptorsStart = 16 * kIsoSectorSize;  // byte 32768

struct IsoVolume {
  int64_t size = 0;   // volume space size times logical block size, in bytes
  std::string label;  // Windows-1252, trailing blanks removed; the Joliet name when there is one
};

// What one 2048-byte volume descriptor tells.
struct IsoDescriptor {
  enum class Type { kInvalid, kPrimary, kJoliet, kTerminator, kOther };
  Type type = Type::kInvalid;
  int64_t size = 0;   // primary only
  std::string label;  // primary and Joliet
};
IsoDescriptor ParseIsoDescriptor(std::string_view sector);

// Reads the descriptor set from byte 32768 of the last session on. False when the volume holds no
// valid primary descriptor (not an ISO 9660 volume, or the medium fails to read there).
bool ReadIsoVolume(VolumeReader& reader, IsoVolume& volume);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_ISO9660_H_
