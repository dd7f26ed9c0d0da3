// The disc menu, erasing, image burning and the burner runner.
#include "app/zfdiscos.h"

#include <filesystem>

#include "app/zfdvd.h"
#include "app/zfmsg.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/kxfala.h"
#include "speech/kxsettings.h"

std::string DiscBurnerPath;

bool FindDiscBurner() {
  // The system's bytes: the program's own folder may be named in any way.
  DiscBurnerPath = ReadFamilyPathSetting("ZENTAFLUX", "GRAVADOR");
  if (DiscBurnerPath.empty()) {
    DiscBurnerPath = platform::ProgramFolder() + platform::kPathSeparator + "zentaflux-burner";
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(DiscBurnerPath, ec);
}

int RunDiscBurner(const std::vector<std::string>& arguments) {
  // The burner by its bytes, its arguments (program texts) as the system names them.
  std::vector<std::string> argv = {DiscBurnerPath};
  for (const std::string& argument : arguments) argv.push_back(platform::NativePath(argument));
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  const platform::ProcessId pid = platform::StartProcess(argv, options);
  if (pid == 0) return -1;
  while (platform::IsProcessIdRunning(pid)) {
    PlayClick();
    PauseMilliseconds(1000);
  }
  return platform::WaitProcess(pid);
}

std::string BurnerDriveArgument(const std::string& drive) {
  const std::string device = BurnerDeviceName(drive);
  return device.empty() ? std::string() : "-device:" + device;
}

void EjectDisc() {
  const std::string device = BurnerDriveArgument(FindOpticalDrive());
  if (!device.empty()) RunDiscBurner({"--eject", device});
}

std::string FindBurnerDrive() {
  const std::string drive = FindOpticalDrive();
  const platform::DriveStatus status = GetDriveStatus(drive);
  if (status == platform::DriveStatus::kNoDrive || status == platform::DriveStatus::kNoPermission) {
    SayDriveProblem(drive, status);
    return {};
  }
  const std::string argument = BurnerDriveArgument(drive);
  if (argument.empty()) {
    WriteLineAndSpeak("N\xE3o \xE9 poss\xEDvel gravar na unidade " + drive + ".");
  }
  return argument;
}

void ConfirmEraseDisc() {
  ShowHeader();
  // Nothing is asked when there is no drive to erase.
  if (FindBurnerDrive().empty()) return;
  const std::string drive = FindOpticalDrive();
  for (int i = 0; i < 3; ++i) PlayBeep();
  SayMessage("KXPERIGO");
  SayMessage("ZFAD2");
  WriteLineAndSpeak(GetVolumeLabel(drive));
  SayMessage("ZFAD3");
  SayMessage("ZFAD4");
  if (platform::UpperAscii(static_cast<char>(WaitForKey())) == 'S') EraseDisc();
}

void EraseDisc() {
  SetConsoleTitle("Zentaflux - Apagando disco");
  const std::string device = FindBurnerDrive();
  if (device.empty()) return;
  const int status = RunDiscBurner({"--erase", device});
  EjectDisc();
  ShowHeader();
  if (status == 0) {
    WriteLineAndSpeak("Fim do apagamento");
  } else {
    WriteLineAndSpeak(
        "Erro: o disco n\xE3o p\xF4"
        "de ser apagado.");
  }
}
