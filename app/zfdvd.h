// What the disc operations need to know about the optical drive. Linux has no drive letters:
// a drive is named by its device ("/dev/sr0"), or by what the setting [ZENTAFLUX] UNIDADE
// names instead: a device, an image file standing in for a disc, or a folder standing in for
// a mounted disc. A drive is a path as the system names it; messages show it (ShownFileName).
#ifndef ZENTAFLUX_APP_ZFDVD_H_
#define ZENTAFLUX_APP_ZFDVD_H_

#include <cstdint>
#include <string>

#include "platform/drives.h"

// The label said for a disc whose label is "@" or cannot be read.
inline constexpr char kUnknownLabel[] = "desconhecido";

// The drive the disc operations use: the setting [ZENTAFLUX] UNIDADE when it is not empty (by
// the settings' path rule), else the machine's last optical drive; empty when there is none.
std::string FindOpticalDrive();
// The size in bytes of the disc in the drive (its ISO 9660 volume size when it has one, else
// what the system gives; for a folder, the size of its files); -1 when there is no drive or no
// readable disc in it.
int64_t GetDriveSize(const std::string& drive);
// The disc's volume label ("desconhecido" for "@", and when it cannot be read); a folder's
// label is its name.
std::string GetVolumeLabel(const std::string& drive);
// A label as the name of a file proposed to the user: "/" becomes "-" and a control character
// "_", so that the name can be created in the output folder.
std::string LabelAsFileName(const std::string& label);
// The folder where the drive's disc can be read as files: where it is mounted, or the folder
// itself; empty when the disc is not mounted.
std::string GetDiscMountPoint(const std::string& drive);
// Whether there is a drive, a disc in it, and the right to read it.
platform::DriveStatus GetDriveStatus(const std::string& drive);
// The drive as the disc burner takes it: the device itself, or "stdio:" and the image file's
// absolute path (the system's bytes); empty when it cannot be written to (a folder, or
// nothing).
std::string BurnerDeviceName(const std::string& drive);

// Says why the drive cannot be used: no drive; no right to open it (for a device, the user must
// belong to the group cdrom; an image file or folder cannot be read); or the two lines asking
// for a readable disc.
void SayDriveProblem(const std::string& drive, platform::DriveStatus status);
// Whether a disc can be copied from the drive, said why not: a drive with a readable disc,
// a device or an image file (a folder has no volume to copy).
bool CheckDriveToCopy(const std::string& drive);
// Whether the drive can take a burn or an erase, said why not: a device or an image file that
// is there and that this user may read and write.
bool CheckDriveToWrite(const std::string& drive);

#endif  // ZENTAFLUX_APP_ZFDVD_H_
