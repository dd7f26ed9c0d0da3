// Shared by the disc operations' tests: fake drives installed over the application fixture,
// and discs made of bytes.
#ifndef ZENTAFLUX_TESTS_APP_DISC_FIXTURE_H_
#define ZENTAFLUX_TESTS_APP_DISC_FIXTURE_H_

#include <string>

#include "platform/fake/fake_drives.h"
#include "platform/iso9660.h"
#include "tests/app/app_fixture.h"

namespace zf_test {

// An ISO 9660 volume of `blocks` sectors whose primary descriptor bears `label`; the bytes
// after the descriptors count up, so that copies can be compared.
inline std::string IsoDisc(const std::string& label, uint32_t blocks) {
  std::string bytes(static_cast<size_t>(blocks) * 2048, '\0');
  for (size_t i = 18 * 2048; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string primary(2048, '\0');
  primary[0] = 1;
  primary.replace(1, 5, "CD001");
  primary[6] = 1;
  std::string padded = label;
  padded.resize(32, ' ');
  primary.replace(40, 32, padded);
  for (int i = 0; i < 4; ++i) primary[80 + i] = static_cast<char>(blocks >> (8 * i));
  primary[128] = 0;
  primary[129] = 8;  // 2048
  std::string terminator(2048, '\0');
  terminator[0] = static_cast<char>(255);
  terminator.replace(1, 5, "CD001");
  bytes.replace(16 * 2048, 2048, primary);
  bytes.replace(17 * 2048, 2048, terminator);
  return bytes;
}

// Bytes that are no ISO 9660 volume, counting up.
inline std::string RawDisc(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 % 253 + 1);
  return bytes;
}

class DiscFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    const char* stage = std::getenv("ZF_STAGE_DIR");
    stage_ = stage != nullptr ? stage : "";
    platform::SetDriveSystem(&drives);
  }
  void TearDown() override {
    platform::SetDriveSystem(nullptr);
    AppFixture::TearDown();
  }

  // The folder given as the drive, as a user without a drive sets it.
  void UseFolderDrive(const std::string& disc) {
    platform::FakeDriveSystem::Drive drive;
    drive.kind = platform::DriveKind::kFolder;
    drives.AddName(disc, drive);
    WriteSettings("UNIDADE=" + disc + "\n");
  }

  platform::FakeDriveSystem drives;
  std::string stage_;  // the built program's install tree
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_APP_DISC_FIXTURE_H_
