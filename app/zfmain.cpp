// The application's spine. The main menu's keys act on their command letter; the Up and Down
// arrows open the pop-up menu, whose items stand for the same letters.
#include "app/zfmain.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/zfcfg.h"
#include "app/zfconvert.h"
#include "app/zfdados.h"
#include "app/zfdiscos.h"
#include "app/zfdvdconv.h"
#include "app/zfinfo.h"
#include "app/zfmsg.h"
#include "app/zfsplit.h"
#include "app/zfutils.h"
#include "app/zfvars.h"
#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"
#include "speech/kxinter.h"
#include "speech/kxsapi.h"
#include "speech/kxsettings.h"
#include "speech/kxtradut.h"
#include "tts/uttsCorva.h"
#include "wave/kxwav.h"

bool (*SoundDeviceMissing)() = nullptr;

namespace {

// Command n (from 1) of the pop-up's item n; "1" stands for F2 and "2" for ESC.
constexpr char kMainMenuCommands[] = "cdfgimrs12";
constexpr uint8_t kCreditsCommand = 60;  // "<", and the code of F2
constexpr uint8_t kEscape = 27;

void LineEnd() { std::cout << "\r\n" << std::flush; }

// Unit finalisations run in reverse order of initialisation when the program halts.
void Start(void (*initialize)(), void (*finalize)()) {
  initialize();
  if (finalize != nullptr) platform::AddEndHandler(finalize);
}

void InitializeUnits() {
  Start(&InitializeWaveOutput, &FinalizeWaveOutput);
  Start(&InitializeTtsEngine, &FinalizeTtsEngine);
  Start(&InitializeLetterRules, &FinalizeLetterRules);
  Start(&InitializeDiphoneSynthesizer, &FinalizeDiphoneSynthesizer);
  Start(&InitializeSpeechEngines, nullptr);
  Start(&InitializeSpeech, &FinalizeSpeech);
  Start(&InitializeConsole, &FinalizeConsole);
  Start(&InitializeMouseKeys, nullptr);
  Start(&InitializeConfig, &FinalizeConfig);
}

// What does not keep the program from running is said on the screen: no sound device, or the
// configured speech engine not opening (speech then goes on through the family synthesizer).
void WarnAboutSpeech() {
  if (SoundDeviceMissing != nullptr && SoundDeviceMissing()) {
    WriteLineAndSpeak(platform::Utf8ToCp1252(
        "Aviso: nenhum dispositivo de som pôde ser aberto; o Zentaflux continua sem som."));
  }
  const std::string sapi = ReadFamilySetting("TRADUTOR", "SAPI");
  if (!sapi.empty() && platform::UpperAscii(sapi[0]) != 'N' && !SpeechEngineOpen) {
    const bool portuguese = EngineKindOf(ConfiguredEngineType) == SpeechEngineKind::kPortuguese;
    WriteLineAndSpeak(platform::Utf8ToCp1252(
        portuguese ? "Aviso: o motor de fala configurado não abriu (o MBROLA e a voz br4 estão "
                     "instalados?); a fala usa o sintetizador próprio."
                   : "Aviso: o motor de fala configurado não abriu (o espeak-ng e a voz de "
                     "número VOZ estão instalados?); a fala usa o sintetizador próprio."));
  }
}

// A window that no display shows takes no key: the program would talk to nobody for ever. The
// reason goes to standard error and, while a window takes the sound device's reports, is said.
void EndWhenNoDisplay() {
  const std::string fault = ConsoleDisplayFault();
  if (fault.empty()) return;
  std::cerr << "zentaflux: " << fault << "; the program ends\n";
  if (!ConsoleCreated) CloseConsoleAndHalt(1);
  WriteLineAndSpeak(platform::Utf8ToCp1252(
      "Erro: nenhuma tela respondeu, e a janela do Zentaflux não pode ser aberta."));
  EndProgram(1);
}

}  // namespace

std::string ResolveConfigFilePath() {
  std::string name = ReadFamilyPathSetting("ZENTAFLUX", "ARQCONFIG");
  if (name.empty()) name = "zentaflux.cfg";
  if (name[0] == platform::kPathSeparator) return name;
  // Resolved once, here: the operations change the current folder later. The settings folder
  // is the system's bytes (named in Cyrillic, or not in UTF-8, it is still this one).
  std::error_code ec;
  const std::string home = platform::UserConfigFolder();
  if (home.empty()) return std::filesystem::absolute(name, ec).lexically_normal().string();
  const std::string folder = home + platform::kPathSeparator + "Quilar";
  std::filesystem::create_directories(folder, ec);
  return folder + platform::kPathSeparator + name;
}

void StartUp() {
  HomeFolder = ReadFamilyPathSetting("ZENTAFLUX", "DIRZENTAFLUX");
  if (HomeFolder.empty()) {
    HomeFolder = platform::InstalledDataFolder() + platform::kPathSeparator + "som";
  }
  StartSpeech(0, HomeFolder);
  EndWhenNoDisplay();
  SetProgramTitle();
  SetBackgroundColor(1);
  SayMessage("ZFINIC");
  SpellText("4.6");
  SetBackgroundColor(0);
  LineEnd();
  WarnAboutSpeech();
  // A killed program's compilation leaves its staging folder, the size of a disc.
  RemoveLeftStagingFolders();
  const std::string path = ResolveConfigFilePath();
  if (!LoadOrAskConfig(path)) EndProgram(1);
  ConfigFilePath = path;
}

void ConfirmEnd() {
  SayMessage("ZFCFIM");
  const uint8_t key = WaitForKeySpoken();
  LineEnd();
  if (platform::UpperAscii(static_cast<char>(key)) == 'S') EndProgram();
}

void HandleMainMenuKey() {
  ShowHeader();
  SetBackgroundColor(1);
  SayMessage("ZFQUOP");
  SetBackgroundColor(0);
  uint8_t key = 0, code = 0;
  ReadCharEcho(key, code);
  LineEnd();
  uint8_t command = key;
  if (code == 80 || code == 72) {
    const int item = ShowMainMenu();
    if (item < 1 || item > 10) return;
    command = static_cast<uint8_t>(kMainMenuCommands[item - 1]);
    if (command == '1') command = kCreditsCommand;
  }
  if (code == 49) command = kCreditsCommand;  // Alt+N with Ctrl
  if (key == 13 || key == 32) return;
  if (command == '2') code = kEscape;
  if (code == kEscape) {
    ConfirmEnd();
    return;
  }
  if (code == kCreditsCommand) {
    ShowCredits();
    return;
  }
  switch (platform::UpperAscii(static_cast<char>(command))) {
    case 'C':
      ConvertFile();
      break;
    case 'D':
      ConvertFolder();
      break;
    case 'F':
      ConvertVideoDisc();
      break;
    case 'G':
      while (RunDiscMenu()) {
      }
      break;
    case 'I':
      DescribeFile();
      break;
    case 'M':
      AskAndSaveConfig(ConfigFilePath);  // a failed save has been said; the menu goes on
      break;
    case 'R':
      CaptureStream();
      break;
    case 'S':
      SplitFile();
      break;
    case kEscape:
      ConfirmEnd();
      break;
    case kCreditsCommand:
      ShowCredits();
      break;
    default:
      SayMessage("ZFOPINV");
      SayMessage("ZFAJCONOP");
      break;
  }
}

int ShowMainMenu() {
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 58, 10, 5);
  // In the order of their commands "cdfgimrs12" (R's item is ZFOP10).
  for (const char* item : {"ZFOP1", "ZFOP2", "ZFOP3", "ZFOP4", "ZFOP5", "ZFOP6", "ZFOP10", "ZFOP7",
                           "ZFOP8", "ZFOP9"}) {
    AddPopupItem(item, RecordingText(item));
  }
  return RunPopupMenu();
}

void MainBlock() {
  InitializeUnits();
  RunMainBlock();
}

void RunMainBlock() {
  StartUp();
  if (!LocateConverterTools()) {
    for (int i = 0; i < 4; ++i) PlayBeep();
    SayMessage("ZFFFMNAOACH");
    SayMessage("ZFPORQUI");
    while (IsSpeaking()) PauseMilliseconds(10);
    EndProgram(1);
  }
  SayMessage("ZFAJSELOP");
  LineEnd();
  for (;;) HandleMainMenuKey();
}
