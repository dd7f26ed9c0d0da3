// ISO 9660 volume descriptors: the primary one for the size and the label, a Joliet one (a
// supplementary descriptor with a UCS-2 escape) for the label as the user typed it.
#include "platform/iso9660.h"

#include "platform/byteorder.h"
#include "platform/cp1252.h"

namespace platform {
namespace {

// Descriptors are read until the terminator, but never past this many: a damaged disc must
// not keep the program reading.
constexpr int kMaxDescriptors = 32;

const uint8_t* At(std::string_view bytes, size_t at) {
  return reinterpret_cast<const uint8_t*>(bytes.data()) + at;
}
uint32_t Le32(std::string_view bytes, size_t at) { return LoadLe32(At(bytes, at)); }
uint16_t Le16(std::string_view bytes, size_t at) { return LoadLe16(At(bytes, at)); }

// Identifiers are padded with blanks (some writers pad with zero bytes).
std::string TrimPadding(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// A Joliet identifier: UCS-2, big-endian.
std::string JolietText(std::string_view bytes) {
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += Cp1252FromCodePoint(static_cast<char32_t>((static_cast<uint8_t>(bytes[i]) << 8) |
                                                      static_cast<uint8_t>(bytes[i + 1])));
  }
  return text;
}

bool IsJolietEscape(std::string_view escape) {
  return escape.size() >= 3 && escape[0] == '%' && escape[1] == '/' &&
         (escape[2] == '@' || escape[2] == 'C' || escape[2] == 'E');
}

}  // namespace

IsoDescriptor ParseIsoDescriptor(std::string_view sector) {
  IsoDescriptor result;
  if (sector.size() < kIsoSectorSize || sector.substr(1, 5) != "CD001") return result;
  const uint8_t type = static_cast<uint8_t>(sector[0]);
  if (type == 255) {
    result.type = IsoDescriptor::Type::kTerminator;
  } else if (type == 1) {
    const uint64_t blocks = Le32(sector, 80);
    const uint16_t block_size = Le16(sector, 128);
    // The standard allows 512, 1024 and 2048; anything else is not a volume we can trust.
    if (block_size != 512 && block_size != 1024 && block_size != 2048) return result;
    result.type = IsoDescriptor::Type::kPrimary;
    result.size = static_cast<int64_t>(blocks * block_size);
    result.label = TrimPadding(std::string(sector.substr(40, 32)));
  } else if (type == 2 && IsJolietEscape(sector.substr(88, 3))) {
    result.type = IsoDescriptor::Type::kJoliet;
    result.label = TrimPadding(JolietText(sector.substr(40, 32)));
  } else {
    result.type = IsoDescriptor::Type::kOther;
  }
  return result;
}

bool ReadIsoVolume(VolumeReader& reader, IsoVolume& volume) {
  std::string sector(kIsoSectorSize, '\0');
  bool have_primary = false, have_joliet = false;
  IsoVolume found;
  std::string joliet_label;
  const uint64_t start = reader.LastSessionOffset() + kIsoDescriptorsStart;
  for (int i = 0; i < kMaxDescriptors; ++i) {
    const uint64_t offset = start + i * kIsoSectorSize;
    if (reader.ReadAt(offset, sector.data(), sector.size()) !=
        static_cast<int64_t>(sector.size())) {
      break;
    }
    const IsoDescriptor descriptor = ParseIsoDescriptor(sector);
    if (descriptor.type == IsoDescriptor::Type::kInvalid ||
        descriptor.type == IsoDescriptor::Type::kTerminator) {
      break;
    }
    if (descriptor.type == IsoDescriptor::Type::kPrimary && !have_primary) {
      have_primary = true;
      found.size = descriptor.size;
      found.label = descriptor.label;
    } else if (descriptor.type == IsoDescriptor::Type::kJoliet && !have_joliet) {
      have_joliet = true;
      joliet_label = descriptor.label;
    }
  }
  if (!have_primary) return false;
  if (have_joliet && !joliet_label.empty()) found.label = joliet_label;
  volume = found;
  return true;
}

}  // namespace platform
