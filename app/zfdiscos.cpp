// The disc menu, erasing, image burning and the burner runner.
#include "app/zfdiscos.h"

#include <filesystem>
#include <iostream>

#include "app/zfcopia.h"
#include "app/zfdados.h"
#include "app/zfdvd.h"
#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "burner/burner_status.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"
#include "speech/kxsettings.h"

// Runs the disc menu: one key or pop-up choice per pass leads to erasing, copying, compiling or
// burning an image. RunDiscMenu must come first, because FindDiscBurner fills the path that
// RunDiscBurner later puts at the head of the command line. Each job resolves the optical drive
// into a device argument, stops if that is empty, and passes it to RunDiscBurner, which blocks
// until the burner ends. The exit status then selects the message spoken to the user.
std::string DiscBurnerPath;

namespace {

// Indexed by the pop-up's item number less one, so its order must match the items in ShowDiscMenu:
// item 3 gives 'D'.
constexpr char kDiscMenuKeys[] = "ACDI";

}  // namespace

bool FindDiscBurner() {
  // The system's bytes: the program's own folder may be named in any way.
  DiscBurnerPath = ReadFamilyPathSetting("ZENTAFLUX", "GRAVADOR");
  // A configured path is used as it stands, even if no file is there; the default applies only to
  // an empty setting.
  if (DiscBurnerPath.empty()) {
    DiscBurnerPath = platform::ProgramFolder() + platform::kPathSeparator + "zentaflux-burner";
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(DiscBurnerPath, ec);
}

int RunDiscBurner(const std::vector<std::string>& arguments) {
  // The burner and its arguments by their bytes: the drive and the files as the system names
  // them.
  std::vector<std::string> argv = {DiscBurnerPath};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  const platform::ProcessId pid = platform::StartProcess(argv, options);
  if (pid == 0) return -1;
  // Polling instead of waiting at once leaves room for the click. The burner's end may be noticed
  // up to a second late, and only then is its status collected.
  while (platform::IsProcessIdRunning(pid)) {
    PlayClick();
    PauseMilliseconds(1000);
  }
  return platform::WaitProcess(pid);
}

std::string BurnerDriveArgument(const std::string& drive) {
  const std::string device = BurnerDeviceName(drive);
  // An empty device name must not become a bare "-device:", since callers test for an empty text
  // to know there is no usable drive.
  return device.empty() ? std::string() : "-device:" + device;
}

void EjectDisc() {
  const std::string device = BurnerDriveArgument(FindOpticalDrive());
  if (!device.empty()) RunDiscBurner({"--eject", device});
}

std::string FindBurnerDrive() {
  const std::string drive = FindOpticalDrive();
  return CheckDriveToWrite(drive) ? BurnerDriveArgument(drive) : std::string();
}

void ConfirmEraseDisc() {
  ShowHeader();
  // Nothing is asked when there is no drive to erase.
  if (FindBurnerDrive().empty()) return;
  // FindBurnerDrive gives a burner argument, but the volume label needs the drive itself.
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
  // The drive is looked up again because it may have changed while the question waited for a key.
  const std::string device = FindBurnerDrive();
  if (device.empty()) return;
  const int status = RunDiscBurner({"--erase", device});
  // The disc is ejected even after a failed erase; the result reported is the erase's, kept
  // beforehand.
  EjectDisc();
  ShowHeader();
  if (status == 0) {
    WriteLineAndSpeak("Fim do apagamento");
  } else {
    // The literal is split because "d" and "e" are hexadecimal digits and would be read as part of
    // the \xF4 escape.
    WriteLineAndSpeak(
        "Erro: o disco n\xE3o p\xF4"
        "de ser apagado.");
  }
}

bool RunDiscMenu() {
  // The caption first: it clears the screen, which the header then begins.
  SetProgramTitle();
  ShowHeader();
  SayMessage("ZFDISCOS");
  std::cout << "\r\n" << std::flush;
  if (!FindDiscBurner()) {
    WriteLineAndSpeak("Aviso: Esta funcionalidade requer a instala\xE7\xE3o do");
    WriteLineAndSpeak("programa de grava\xE7\xE3o de discos zentaflux-burner.");
    return false;
  }
  SetBackgroundColor(1);
  SayMessage("ZFQUOP");
  SetBackgroundColor(0);
  uint8_t key = 0, code = 0;
  ReadCharEcho(key, code);
  char command = static_cast<char>(key);
  // Extended keys arrive as key 0 plus a code; 72 and 80 are the up and down arrows.
  if (key == 0 && (code == 72 || code == 80)) {
    const int32_t item = ShowDiscMenu();
    // Leaving the pop-up returns to the disc menu, while ESC at the prompt leaves the disc menu
    // itself.
    if (item < 1 || item > 4) return true;
    command = kDiscMenuKeys[item - 1];
  } else if (key == 27) {
    return false;
  }
  switch (platform::UpperAscii(command)) {
    case 'A':
      ConfirmEraseDisc();
      break;
    case 'C':
      CopyDiscToImage();
      break;
    case 'D':
      CreateDataDisc();
      break;
    case 'I':
      BurnImageFile();
      break;
    default:
      SayMessage("ZFOPINV");
      SayMessage("ZFAJCONOP");
      break;
  }
  return true;
}

int32_t ShowDiscMenu() {
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 5);
  AddPopupItem("ZFGDOP1", "  A - Apagar disco regrav\xE1vel");
  AddPopupItem("ZFGDOP2", "  C - Copiar um disco");
  AddPopupItem("ZFGDOP3", "  D - Criar disco de dados ou \xE1udio");
  AddPopupItem("ZFGDOP4", "  I - Gravar imagem em disco");
  return RunPopupMenu();
}

void BurnImageFile() {
  ShowHeader();
  SayMessage("ZFID1");
  std::cout << "\r\n" << std::flush;
  // Nothing is asked when there is no drive to burn onto.
  const std::string device = FindBurnerDrive();
  if (device.empty()) return;
  SayMessage("ZFID2");
  std::string file;
  ReadLineSpoken(file);
  if (!CheckInputFile(file)) return;
  // The last three characters decide, in either case: "disco.iso" gives "ISO". Shorter names are
  // compared whole, as substr would otherwise start out of range.
  const std::string kind =
      platform::UpperAscii(file.size() < 3 ? file : file.substr(file.size() - 3));
  if (kind != "ISO" && kind != "BIN") {
    SayMessage("ZFID3");
    SayMessage("ZFID4");
    return;
  }
  std::cout << "\r\n" << std::flush;
  SayMessage("ZFID5");
  std::cout << "\r\n" << std::flush;
  SayMessage("ZFID6");
  WriteLineAndSpeak(file);
  std::cout << "\r\n" << std::flush;
  SayMessage("ZFID7");
  const uint8_t key = static_cast<uint8_t>(platform::UpperAscii(static_cast<char>(WaitForKey())));
  SpeakChar(key);
  if (key != 13) {
    SayMessage("ZFDESIST");
    return;
  }
  PlayMessageWave("e_end");
  SayMessage("ZFID8");
  SetConsoleTitle("Zentaflux - Gravando imagem em disco");
  // The image by its full path: the burner never takes it for one of its options.
  const std::string image = AbsoluteFileArgument(platform::NativePath(file));
  const int status =
      RunDiscBurner({"-burn-iso", device, "-file:" + image, "-speed", "4", "-close", "-eject"});
  PauseMilliseconds(1000);
  EjectDisc();
  // The name check looks only at the ending, so the burner can still refuse the contents; that
  // status gets its own message.
  if (status == 0) {
    SayMessage("ZFID9");
  } else if (status == burner::kExitUnsupportedImage) {
    WriteLineAndSpeak("Erro: o arquivo n\xE3o \xE9 uma imagem ISO, nem BIN com seu arquivo CUE.");
  } else {
    WriteLineAndSpeak(
        "Erro: a imagem n\xE3o p\xF4"
        "de ser gravada no disco.");
  }
}
