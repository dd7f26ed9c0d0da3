// The optical drive: which one, its disc's size and label, where it is mounted.
#include "app/zfdvd.h"

#include <filesystem>
#include <system_error>

#include "app/zfmsg.h"
#include "app/zfutils.h"
#include "platform/iso9660.h"
#include "platform/system.h"
#include "speech/kxfala.h"
#include "speech/kxsettings.h"

namespace fs = std::filesystem;

namespace {

// The size of the files below a folder standing in for a disc (links are not followed).
int64_t FolderSize(const std::string& folder) {
  // A folder that cannot be opened leaves the loop unentered and gives 0, and an error while
  // walking ends the loop with the sum so far, so this never returns the -1 that GetDriveSize uses
  // for "no disc".
  int64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Trouble with one file has its own error code: the file adds nothing to the total, and the
    // walk goes on, since the loop tests only `ec`.
    std::error_code size_error;
    if (it->is_regular_file(size_error)) {
      const uintmax_t size = it->file_size(size_error);
      if (!size_error) total += static_cast<int64_t>(size);
    }
  }
  return total;
}

}  // namespace

std::string FindOpticalDrive() {
  const std::string setting = ReadFamilyPathSetting("ZENTAFLUX", "UNIDADE");
  // The setting is returned unchecked; a path that leads nowhere shows up later, through
  // GetDriveStatus.
  if (!setting.empty()) return setting;
  const std::vector<std::string> devices = platform::Drives().OpticalDevices();
  // back() on an empty vector is undefined, hence the test. With "/dev/sr0" and "/dev/sr1" listed
  // in that order, the answer is "/dev/sr1".
  return devices.empty() ? std::string() : devices.back();
}

platform::DriveStatus GetDriveStatus(const std::string& drive) {
  // An empty path is what FindOpticalDrive gives when it finds nothing, so it is answered here
  // without asking the platform layer.
  if (drive.empty()) return platform::DriveStatus::kNoDrive;
  return platform::Drives().StatusOf(drive);
}

int64_t GetDriveSize(const std::string& drive) {
  if (GetDriveStatus(drive) != platform::DriveStatus::kDiscReady) return -1;
  // A folder has no volume to open, so it must be answered before OpenVolume. An empty folder
  // gives 0, not -1.
  if (platform::Drives().KindOf(drive) == platform::DriveKind::kFolder) return FolderSize(drive);
  platform::VolumeOpenError error;
  std::unique_ptr<platform::VolumeReader> volume = platform::Drives().OpenVolume(drive, error);
  if (volume == nullptr) return -1;
  platform::IsoVolume iso;
  // The volume size recorded on the disc wins over the size of the medium; Size() serves discs
  // without a readable ISO 9660 volume.
  if (platform::ReadIsoVolume(*volume, iso)) return iso.size;
  return volume->Size();
}

std::string GetVolumeLabel(const std::string& drive) {
  // Every failure below simply leaves this value in place, so callers get no separate error.
  std::string label = kUnknownLabel;
  if (GetDriveStatus(drive) != platform::DriveStatus::kDiscReady) return label;
  if (platform::Drives().KindOf(drive) == platform::DriveKind::kFolder) {
    std::string name = ExtractAfterLastBackslash(drive);
    // At most one trailing separator is dropped; the empty test must come first because back()
    // needs a character.
    if (!name.empty() && name.back() == platform::kPathSeparator) name.pop_back();
    label = platform::ShownFileName(name);
  } else {
    platform::VolumeOpenError error;
    std::unique_ptr<platform::VolumeReader> volume = platform::Drives().OpenVolume(drive, error);
    platform::IsoVolume iso;
    if (volume != nullptr && platform::ReadIsoVolume(*volume, iso)) label = iso.label;
  }
  // Applies to both branches, so a folder named "@" is also given as unknown.
  if (label == "@") label = kUnknownLabel;
  return label;
}

std::string LabelAsFileName(const std::string& label) {
  std::string name = label;
  for (char& c : name) {
    // Plain char may be signed: without the cast an accented Windows-1252 byte such as 0xE9 would
    // be negative, pass the `b < 32` test and become "_".
    const auto b = static_cast<uint8_t>(c);
    if (c == platform::kPathSeparator) {
      // Each byte is replaced by exactly one other, so the length stays the same: "A/B" followed
      // by a tab becomes "A-B_".
      c = '-';
    } else if (b < 32 || b == 127) {
      c = '_';
    }
  }
  return name;
}

std::string GetDiscMountPoint(const std::string& drive) {
  // An empty path is turned into kMissing here and falls to the default branch. An image file ends
  // there too, as it has no folder to read from.
  switch (drive.empty() ? platform::DriveKind::kMissing : platform::Drives().KindOf(drive)) {
    case platform::DriveKind::kFolder:
      return drive;
    case platform::DriveKind::kDevice:
      return platform::Drives().MountPointOf(drive);
    default:
      return {};
  }
}

std::string BurnerDeviceName(const std::string& drive) {
  switch (drive.empty() ? platform::DriveKind::kMissing : platform::Drives().KindOf(drive)) {
    case platform::DriveKind::kDevice:
      return drive;
    case platform::DriveKind::kImageFile: {
      std::error_code ec;
      // A relative path is resolved against the current folder: "disc.iso" in "/home/u" gives
      // "stdio:/home/u/disc.iso". If that fails, the empty result makes CheckDriveToWrite refuse
      // the drive.
      const fs::path absolute = fs::absolute(drive, ec);
      return ec ? std::string() : "stdio:" + absolute.string();
    }
    default:
      return {};
  }
}

void SayDriveProblem(const std::string& drive, platform::DriveStatus status) {
  const std::string shown = platform::ShownFileName(drive);
  switch (status) {
    case platform::DriveStatus::kNoDrive:
      // kNoDrive covers two cases: no path at all, or a path that was named but is not there.
      if (drive.empty()) {
        WriteLineAndSpeak("Nenhuma unidade de disco \xF3ptico foi encontrada.");
      } else {
        WriteLineAndSpeak("A unidade " + shown + " n\xE3o foi encontrada.");
      }
      break;
    case platform::DriveStatus::kNoPermission:
      // Only a drive's device is opened through the group cdrom; a file or folder is the
      // user's own to read or not.
      if (platform::Drives().KindOf(drive) == platform::DriveKind::kDevice) {
        WriteLineAndSpeak("Sem permiss\xE3o para usar a unidade " + shown + ".");
        WriteLineAndSpeak("Seu usu\xE1rio precisa pertencer ao grupo cdrom.");
      } else {
        SayMessage("ZFUNINAOLE");
        WriteLineAndSpeak(shown);
      }
      break;
    default:
      WriteLineAndSpeak("N\xE3o h\xE1 nenhum disco na unidade " + shown);
      WriteLineAndSpeak("Por favor, insira um disco leg\xEDvel na unidade " + shown);
      break;
  }
}

bool CheckDriveToCopy(const std::string& drive) {
  const platform::DriveStatus status = GetDriveStatus(drive);
  // Folders are refused before the size test, because GetDriveSize would give a folder with files
  // a positive size and let it through.
  if (status == platform::DriveStatus::kDiscReady &&
      platform::Drives().KindOf(drive) == platform::DriveKind::kFolder) {
    SayMessage("ZFUNIPASTA");
    WriteLineAndSpeak(platform::ShownFileName(drive));
    return false;
  }
  if (GetDriveSize(drive) <= 0) {
    // A disc reported ready but with size 0 or -1, for instance one taken out between the two
    // checks, is reported as no disc.
    SayDriveProblem(drive, status == platform::DriveStatus::kDiscReady
                               ? platform::DriveStatus::kNoDisc
                               : status);
    return false;
  }
  return true;
}

bool CheckDriveToWrite(const std::string& drive) {
  const platform::DriveStatus status = GetDriveStatus(drive);
  // Only these two states stop a write here. kNoDisc goes on, so the caller must not take true to
  // mean that a disc is in the drive.
  if (status == platform::DriveStatus::kNoDrive || status == platform::DriveStatus::kNoPermission) {
    SayDriveProblem(drive, status);
    return false;
  }
  // Missing drives are already out, so this catches mainly folders, which have no burner name.
  if (BurnerDeviceName(drive).empty()) {
    WriteLineAndSpeak("N\xE3o \xE9 poss\xEDvel gravar na unidade " +
                      platform::ShownFileName(drive) + ".");
    return false;
  }
  if (!platform::Drives().MayWrite(drive)) {
    if (platform::Drives().KindOf(drive) == platform::DriveKind::kDevice) {
      // A device that may be read but not written gets the same words about the group cdrom as one
      // that cannot be opened.
      SayDriveProblem(drive, platform::DriveStatus::kNoPermission);
    } else {
      SayMessage("ZFUNINAOGR");
      WriteLineAndSpeak(platform::ShownFileName(drive));
    }
    return false;
  }
  return true;
}
