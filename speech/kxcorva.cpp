// The Portuguese engine's adapter. Its busy test and its stop post the speech wake-up message,
// so that a caller waiting for the next window message polls again.
#include "speech/kxcorva.h"

#include <algorithm>
#include <iostream>

#include "console/kxcrt.h"
#include "console/minireg.h"
#include "platform/system.h"
#include "speech/kxfala.h"
#include "speech/kxsapi.h"
#include "speech/kxsettings.h"
#include "tts/uttsCorva.h"
#include "tts/uttsProsodia.h"

CorvaPaths CorvaSettings;

namespace {

// The engine's factors are kept where it still speaks: a duration factor of 0 or below, or a
// pitch factor of 0 or below (pitch -11 and lower), would give it nothing to say.
constexpr double kMinDurationFactor = 0.1, kMaxDurationFactor = 3.0;
constexpr double kMinPitchFactor = 0.25, kMaxPitchFactor = 3.0;

bool g_failed = false;

// The engine's complaints about its prosody file, shown as a message the user must confirm.
void ShowEngineMessage(const std::string& text) {
  std::cout << text << "\r\n" << std::flush;
  SpeakText(text);
  std::string line;
  std::getline(std::cin, line);  // ENTER, as the OK of a message box
}

}  // namespace

void LoadCorvaSettings() {
  SetProsodyMessageHandler(&ShowEngineMessage);
  std::string database = ReadFamilyPathSetting("CORVATTS", "MBROLA_DB");
  std::string folder = ReadFamilyPathSetting("CORVATTS", "DIR");
  std::string base = ReadFamilySetting("CORVATTS", "BASE");
  if (database.empty()) database = "br4";
  if (folder.empty()) {
    std::string voice_file;
    if (ReadRegistryText(RegistryRoot::kLocalMachine, "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\",
                         voice_file)) {
      // The voice's folder: its file name ("br4") taken off.
      folder = voice_file.size() > 3 ? voice_file.substr(0, voice_file.size() - 3) : "";
    }
    if (folder.empty()) {
      folder = platform::InstalledDataFolder() + platform::kPathSeparator + "corvatts";
    }
  }
  if (base.empty()) base = "portug";
  if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  CorvaSettings.database = database;
  CorvaSettings.rules = folder + base + ".nrl";
  CorvaSettings.exceptions = folder + base + ".exc";
  CorvaSettings.abbreviations = folder + base + ".abr";
  CorvaSettings.prosody = folder + base + ".pro";
  CorvaSettings.diphone_list = folder + base + ".dfn";
}

bool OpenCorvaEngine(int32_t, int32_t rate, int32_t pitch, const std::string& output_file) {
  g_failed = false;
  SetTtsOutputFile(output_file);
  const CorvaPaths& p = CorvaSettings;
  const bool result =
      OpenTtsEngine(p.database, p.rules, p.exceptions, p.abbreviations, p.prosody, p.diphone_list);
  SetTtsProsodyFactors(std::clamp(0.8 - rate / 15.0, kMinDurationFactor, kMaxDurationFactor),
                       std::clamp((pitch + 11) / 11.0, kMinPitchFactor, kMaxPitchFactor));
  return result;
}

void SpeakCorva(const std::string& text) {
  // A key that stopped the text is no failure: the engine answers true for it.
  if (!SpeakTtsText(text)) g_failed = true;
  PostSpeechWakeUp();
}

bool IsCorvaSpeaking() {
  bool busy = IsTtsSpeaking();
  if (IsKeyWaiting()) {
    StopCorva();
    busy = false;
  }
  // While the engine's audio plays, each finished block already wakes a waiting caller; a
  // wake-up posted then would make every wait for the end of speech spin.
  if (!busy) PostSpeechWakeUp();
  return busy;
}

void StopCorva() {
  StopTtsSpeech();
  PostSpeechWakeUp();
}

bool CorvaEngineFailed() { return g_failed; }

void CloseCorvaEngine() {
  while (IsCorvaSpeaking()) PauseMilliseconds(500);
  StopCorva();
  CloseTtsEngine();
}
