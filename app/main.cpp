// The program's entry: installs the platform's window system and sound device, starts the
// units in dependency order, and (until the application's own start-up exists) greets the user,
// reads lines in the speaking line editor and speaks them, and offers a small menu.
#include <iostream>
#include <string>

#include "console/kxcrt.h"
#include "console/kxmouse.h"
#include "platform/cp1252.h"
#include "platform/espeak/espeak_voices.h"
#include "platform/posix/posix_drives.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/dialogs/videoquil.h"
#include "speech/kxfala.h"
#include "speech/kxinter.h"
#include "speech/kxnumero.h"
#include "speech/kxsapi.h"
#include "speech/kxsettings.h"
#include "speech/kxtradut.h"
#include "speech/kxwav.h"
#include "tts/uttsCorva.h"

namespace {

// Unit finalisations run in reverse order of initialisation when the program halts.
void Start(void (*initialize)(), void (*finalize)()) {
  initialize();
  if (finalize != nullptr) platform::AddEndHandler(finalize);
}

// Asks for a file name (typed, or chosen from the list with Up or Down) and says which file
// was chosen.
void ChooseDemoFile() {
  std::cout << "\r\n" << std::flush;
  WriteAndSpeak("Nome do arquivo: ");
  ReserveLines(10);
  std::string name;
  ReadFileName(10, name);
  std::cout << "\r\n" << std::flush;
  WriteLineAndSpeak(name.empty() ? std::string("Nenhum arquivo escolhido.")
                                 : "Arquivo escolhido: " + name);
}

// A small menu on Up or Down, until the application's own menus exist.
void ShowDemoMenu() {
  ReserveLines(5);
  OpenPopupMenu(GetCursorColumn(), GetCursorRow(), 30, 4, 1);
  AddPopupItem("", "Ouvir a hora");
  AddPopupItem("", "Ouvir a data");
  AddPopupItem("", "Revisar a tela");
  AddPopupItem("", "Escolher um arquivo");
  switch (RunPopupMenu()) {
    case 1:
      SpeakCurrentTime();
      break;
    case 2:
      SpeakCurrentDate();
      break;
    case 3:
      ReviewScreen();
      break;
    case 4:
      ChooseDemoFile();
      break;
    default:
      break;
  }
}

}  // namespace

int main() {
  platform::SdlWindowSystem window_system;
  if (!window_system.Initialize()) {
    std::cerr << "zentaflux: no display could be opened: " << window_system.error() << "\n";
    return 1;
  }
  platform::SdlAudioSystem audio_system;
  platform::SetWindowSystem(&window_system);
  platform::SetAudioSystem(&audio_system);
  platform::PosixDriveSystem drive_system;
  platform::SetDriveSystem(&drive_system);
  platform::EspeakVoiceSystem voices;
  platform::SetVoiceSystem(&voices);

  Start(&InitializeWaveOutput, &FinalizeWaveOutput);
  Start(&InitializeTtsEngine, &FinalizeTtsEngine);
  Start(&InitializeLetterRules, &FinalizeLetterRules);
  Start(&InitializeDiphoneSynthesizer, &FinalizeDiphoneSynthesizer);
  Start(&InitializeSpeechEngines, nullptr);
  Start(&InitializeSpeech, &FinalizeSpeech);
  Start(&InitializeConsole, &FinalizeConsole);
  Start(&InitializeMouseKeys, nullptr);

  StartSpeech(0, ReadFamilySetting("ZENTAFLUX", "DIRZENTAFLUX"));
  SetConsoleTitle("Zentaflux");
  ClearConsole();
  WriteLineAndSpeak("Bem-vindo ao Zentaflux. Digite um texto e tecle ENTER para ouvi-lo.");
  WriteLineAndSpeak("Ctrl+Alt+F9 revisa a tela; as setas abrem um menu.");
  // What is missing is said on the screen (the speech goes on through what is there).
  if (!audio_system.HasRealDevice()) {
    std::cout << "Aviso: nenhum dispositivo de som p\xF4"
                 "de ser aberto; o Zentaflux continua sem som.\r\n"
              << std::flush;
  }
  const std::string sapi = ReadFamilySetting("TRADUTOR", "SAPI");
  if (!sapi.empty() && platform::UpperAscii(sapi[0]) != 'N' && !SpeechEngineOpen) {
    WriteLineAndSpeak(EngineKindOf(ConfiguredEngineType) == SpeechEngineKind::kPortuguese
                          ? "Aviso: o motor de fala configurado n\xE3o abriu (o MBROLA e a voz "
                            "br4 est\xE3o instalados?); a fala usa o sintetizador pr\xF3prio."
                          : "Aviso: o motor de fala configurado n\xE3o abriu (o espeak-ng e "
                            "a voz escolhida em VOZ est\xE3o instalados?); a fala usa o "
                            "sintetizador pr\xF3prio.");
  }
  for (;;) {
    // Each line is typed in the speaking line editor and spoken on ENTER; Up or Down opens the
    // menu, ESC wipes the line.
    std::string line;
    const int32_t column = GetCursorColumn(), row = GetCursorRow();
    const uint8_t key = EditField(line, column, row, 255, true);
    if (key == 27) {
      WriteConsoleText(std::string(line.size(), ' '));
      MoveCursorTo(column, row);
      continue;
    }
    std::cout << "\r\n" << std::flush;
    if (key == 72 || key == 80) {
      ShowDemoMenu();
    } else if (key == 13) {
      SpeakText(line);
    }
  }
}
