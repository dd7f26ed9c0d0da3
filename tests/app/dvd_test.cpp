// The optical drive: which drive, its disc's size and label, where it is mounted, how the
// burner names it, and what is said when it cannot be used.
#include <functional>

#include "app/zfdvd.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;
using platform::DriveKind;
using platform::DriveStatus;

// Checks how the drive is chosen and what is told of it: status, size, label, mount point, the
// name given to the burner, and the messages when it cannot be used. Each test adds fake drives by
// name and passes that name to the functions, which find the drive through the installed drive
// system. Many tests change a drive in place between two calls, so the answers must follow its
// present state. Failures have fixed answers: -1 for a size, "desconhecido" for a label, and an
// empty text for a mount point or burner name.
class DriveInfoTest : public DiscFixture {};

TEST_F(DriveInfoTest, NoDriveAtAll) {
  EXPECT_EQ(FindOpticalDrive(), "");
  EXPECT_EQ(GetDriveStatus(""), DriveStatus::kNoDrive);
  // -1 and not 0, which could be taken for the size of an empty disc.
  EXPECT_EQ(GetDriveSize(""), -1);
  EXPECT_EQ(GetVolumeLabel(""), "desconhecido");
  EXPECT_EQ(GetDiscMountPoint(""), "");
  EXPECT_EQ(BurnerDeviceName(""), "");
  SayDriveProblem("", DriveStatus::kNoDrive);
  EXPECT_EQ(Screen(),
            (std::vector<std::string>{"Nenhuma unidade de disco \xF3ptico foi encontrada."}));
}

TEST_F(DriveInfoTest, TheLastDriveIsUsedUnlessTheSettingNamesOne) {
  drives.AddOpticalDevice("/dev/sr0");
  drives.AddOpticalDevice("/dev/sr1");
  // With two devices and no setting, the one added last is taken.
  EXPECT_EQ(FindOpticalDrive(), "/dev/sr1");
  WriteSettings("UNIDADE=/dev/sr0\n");
  EXPECT_EQ(FindOpticalDrive(), "/dev/sr0");
  // No drive of this name was added: the setting's text is returned as it stands, without a check
  // that it exists.
  WriteSettings("UNIDADE=/home/ana/disco.iso\n");
  EXPECT_EQ(FindOpticalDrive(), "/home/ana/disco.iso");
}

TEST_F(DriveInfoTest, SizeAndLabelComeFromTheVolumeDescriptor) {
  platform::FakeDriveSystem::Drive disc;
  // The disc holds 81920 + 5000 bytes, but its descriptor counts 40 blocks of 2048, so the size
  // must be 81920. The label is padded with spaces to 32 characters; the padding goes and the
  // space inside stays.
  disc.bytes = IsoDisc("MEU DISCO", 40) + std::string(5000, 'x');  // the run-out after it
  drives.AddOpticalDevice("/dev/sr0", disc);
  EXPECT_EQ(GetDriveStatus("/dev/sr0"), DriveStatus::kDiscReady);
  EXPECT_EQ(GetDriveSize("/dev/sr0"), 40 * 2048);
  EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "MEU DISCO");
  EXPECT_EQ(BurnerDeviceName("/dev/sr0"), "/dev/sr0");
  EXPECT_EQ(drives.open_volumes(), 0);  // every volume opened was closed
}

TEST_F(DriveInfoTest, ADiscLabelledAtIsUnknown) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = IsoDisc("@", 20);
  drives.AddOpticalDevice("/dev/sr0", disc);
  EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "desconhecido");
  // Only a label that is exactly "@" counts as unknown. The bytes are replaced in the same drive,
  // so a label kept from the call before would fail here.
  drives.drive("/dev/sr0").bytes = IsoDisc("@@", 20);
  EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "@@");
}

TEST_F(DriveInfoTest, ADiscWithoutIsoVolumeHasTheSizeTheSystemGives) {
  platform::FakeDriveSystem::Drive disc;
  // 7 * 8192 + 100 = 57444 is no multiple of 2048, so the size cannot have come from a count of
  // blocks. Neighbouring bytes are 13 or 240 apart, so the mark CD001 cannot turn up by chance.
  disc.bytes = RawDisc(7 * 8192 + 100);
  drives.AddOpticalDevice("/dev/sr0", disc);
  EXPECT_EQ(GetDriveSize("/dev/sr0"), 7 * 8192 + 100);
  EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "desconhecido");
}

TEST_F(DriveInfoTest, NoDiscOrNoRightToReadIt) {
  // An open tray is reported in the same words as a missing disc; the missing right to read has
  // words of its own.
  const struct {
    DriveStatus status;
    std::vector<std::string> said;
  } cases[] = {
      {DriveStatus::kNoDisc,
       {"N\xE3o h\xE1 nenhum disco na unidade /dev/sr0",
        "Por favor, insira um disco leg\xEDvel na unidade /dev/sr0"}},
      {DriveStatus::kTrayOpen,
       {"N\xE3o h\xE1 nenhum disco na unidade /dev/sr0",
        "Por favor, insira um disco leg\xEDvel na unidade /dev/sr0"}},
      {DriveStatus::kNoPermission,
       {"Sem permiss\xE3o para usar a unidade /dev/sr0.",
        "Seu usu\xE1rio precisa pertencer ao grupo cdrom."}},
  };
  for (const auto& c : cases) {
    // A new drive system for each case, so that /dev/sr0 is added once and with this case's status
    // only.
    platform::FakeDriveSystem fresh;
    platform::SetDriveSystem(&fresh);
    platform::FakeDriveSystem::Drive drive;
    drive.status = c.status;
    // The disc's bytes are good, so the -1 and the unknown label below can only come from the
    // status.
    drive.bytes = IsoDisc("X", 20);
    fresh.AddOpticalDevice("/dev/sr0", drive);
    EXPECT_EQ(GetDriveStatus("/dev/sr0"), c.status);
    EXPECT_EQ(GetDriveSize("/dev/sr0"), -1);
    EXPECT_EQ(GetVolumeLabel("/dev/sr0"), "desconhecido");
    ClearConsole();
    SayDriveProblem("/dev/sr0", c.status);
    EXPECT_EQ(Screen(), c.said);
    // `fresh` ends with this round, so the fixture's drives are put back before the installed
    // pointer is left dangling.
    platform::SetDriveSystem(&drives);
  }
}

TEST_F(DriveInfoTest, ImageFilesAndFoldersStandInForDiscs) {
  platform::FakeDriveSystem::Drive image;
  image.kind = DriveKind::kImageFile;
  image.bytes = IsoDisc("IMAGEM", 30);
  drives.AddName("/srv/disco.iso", image);
  EXPECT_EQ(GetDriveSize("/srv/disco.iso"), 30 * 2048);
  EXPECT_EQ(GetVolumeLabel("/srv/disco.iso"), "IMAGEM");
  EXPECT_EQ(GetDiscMountPoint("/srv/disco.iso"), "");
  // The prefix stdio: marks a plain file for the burner; a device such as /dev/sr0 is passed under
  // its bare name.
  EXPECT_EQ(BurnerDeviceName("/srv/disco.iso"), "stdio:/srv/disco.iso");

  // A folder: its files' size, its name as the label, itself as where the disc is read.
  WriteFile("MEU_DVD/VIDEO_TS/VTS_01_1.VOB", std::vector<uint8_t>(3000, 1));
  WriteFile("MEU_DVD/VIDEO_TS/VTS_01_2.VOB", std::vector<uint8_t>(500, 2));
  const std::string folder = (dir_ / "MEU_DVD").string();
  platform::FakeDriveSystem::Drive stand_in;
  stand_in.kind = DriveKind::kFolder;
  drives.AddName(folder, stand_in);
  // The spelling with a slash at its end is added as a name of its own. Its label must still be
  // the last folder's name, not the empty text after the slash.
  drives.AddName(folder + "/", stand_in);
  EXPECT_EQ(GetDriveSize(folder), 3500);
  EXPECT_EQ(GetVolumeLabel(folder), "MEU_DVD");
  EXPECT_EQ(GetVolumeLabel(folder + "/"), "MEU_DVD");
  EXPECT_EQ(GetDiscMountPoint(folder), folder);
  EXPECT_EQ(BurnerDeviceName(folder), "");  // nothing to burn onto
}

// A disc's label is proposed as a file's name: "@" is "desconhecido" (a stand-in folder named
// "@" too), and what a file name cannot hold is replaced.
TEST_F(DriveInfoTest, ALabelMadeAFileName) {
  platform::FakeDriveSystem::Drive stand_in;
  stand_in.kind = DriveKind::kFolder;
  drives.AddName("/srv/@", stand_in);
  EXPECT_EQ(GetVolumeLabel("/srv/@"), "desconhecido");
  // A slash becomes a dash, while the tab, \x7F and \x01 each become one underscore, so the length
  // stays the same. The accented \xC9 is kept.
  const struct {
    const char* label;
    const char* name;
  } cases[] = {
      {"DADOS/2024", "DADOS-2024"},
      {"A\tB\x7F\x01", "A_B__"},
      {"F\xC9RIAS 2024", "F\xC9RIAS 2024"},
      {"desconhecido", "desconhecido"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelAsFileName(c.label), c.name) << c.label;
}

// What is said fits the drive: the group cdrom only for a device; a file that may not be read
// or written is said so; a folder is neither copied as a disc nor burned.
TEST_F(DriveInfoTest, WhatIsSaidFitsTheDrivesKindAndTheUsersRights) {
  // \xC3\xA9 is the accented e in UTF-8; on the screen it must appear as the single byte \xE9.
  const std::string image = "/srv/f\xC3\xA9rias.iso";  // as the system names it
  const std::string shown = "/srv/f\xE9rias.iso";
  platform::FakeDriveSystem::Drive file;
  file.kind = DriveKind::kImageFile;
  file.bytes = IsoDisc("X", 20);
  drives.AddName(image, file);
  platform::FakeDriveSystem::Drive folder;
  folder.kind = DriveKind::kFolder;
  drives.AddName("/srv/dvd", folder);
  drives.AddOpticalDevice("/dev/sr0").bytes = IsoDisc("X", 20);
  // Before anything is changed each check passes, so the refusals below come from the changes or
  // from the folder's kind.
  EXPECT_TRUE(CheckDriveToCopy(image));
  EXPECT_TRUE(CheckDriveToWrite(image));
  EXPECT_TRUE(CheckDriveToWrite("/dev/sr0"));

  // The cases build on one another and must stay in this order: the second changes nothing because
  // it needs the missing right left by the first, and the third gives that right back.
  const struct {
    std::function<void()> change;
    std::function<bool()> check;
    std::vector<std::string> said;
  } cases[] = {
      {[&] { drives.drive(image).status = DriveStatus::kNoPermission; },
       [&] { return CheckDriveToCopy(image); },
       {"O arquivo n\xE3o pode ser lido (sem permiss\xE3o): " + shown}},
      {[] {},
       [&] { return CheckDriveToWrite(image); },
       {"O arquivo n\xE3o pode ser lido (sem permiss\xE3o): " + shown}},
      {[&] {
         // Readable again first, or the message about reading would be given instead of the one
         // about writing.
         drives.drive(image).status = DriveStatus::kDiscReady;
         drives.drive(image).writable = false;
       },
       [&] { return CheckDriveToWrite(image); },
       {"O arquivo n\xE3o pode ser gravado (sem permiss\xE3o): " + shown}},
      {[&] { drives.drive("/dev/sr0").writable = false; },
       [&] { return CheckDriveToWrite("/dev/sr0"); },
       {"Sem permiss\xE3o para usar a unidade /dev/sr0.",
        "Seu usu\xE1rio precisa pertencer ao grupo cdrom."}},
      {[] {},
       [&] { return CheckDriveToCopy("/srv/dvd"); },
       {"Uma pasta n\xE3o pode ser copiada como disco: /srv/dvd"}},
      {[] {},
       [&] { return CheckDriveToWrite("/srv/dvd"); },
       {"N\xE3o \xE9 poss\xEDvel gravar na unidade /srv/dvd."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said.front());
    c.change();
    ClearConsole();
    EXPECT_FALSE(c.check());
    // The whole screen is compared, so advice about the group cdrom given for a file or a folder
    // would fail here.
    EXPECT_EQ(Screen(), c.said);
  }
}

TEST_F(DriveInfoTest, WhereTheDiscIsMounted) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = IsoDisc("X", 20);
  disc.mount_point = "/media/ana/X";
  drives.AddOpticalDevice("/dev/sr0", disc);
  EXPECT_EQ(GetDiscMountPoint("/dev/sr0"), "/media/ana/X");
  // The disc stays in the drive and readable; only its mount point is gone, and that alone must
  // give the empty answer.
  drives.drive("/dev/sr0").mount_point.clear();
  EXPECT_EQ(GetDiscMountPoint("/dev/sr0"), "");  // not mounted
}

}  // namespace
}  // namespace zf_test
