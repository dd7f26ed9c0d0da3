// The editor's services. Opening a word starts a program from an argument vector, never through
// a shell: the word itself when it names an executable file, else the program for it with the
// word as its one argument.
#include "speech/dialogs/kxedserv.h"

#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/launch.h"
#include "platform/power.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/kxfala.h"
#include "speech/kxsettings.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

namespace {

constexpr char kDesktopOpener[] = "xdg-open";

void WaitWhileSpeaking() {
  while (IsSpeaking()) platform::Windows().WaitMessage();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The extension after the last dot of the name, at most three characters, upper-cased: the
// settings name one program for all of ".htm" and ".html".
std::string ExtensionOf(const std::string& word) {
  const size_t slash = word.rfind(platform::kPathSeparator);
  const size_t dot = word.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCaseLatin(word.substr(dot + 1, 3));
}

// The program for a web address or for files of the extension: the settings' one, else the
// desktop's opener.
std::string ProgramFor(const std::string& extension) {
  const std::string program = ReadFamilySetting("QUILAR", "PROG." + extension);
  return program.empty() ? kDesktopOpener : program;
}

}  // namespace

void PlayDialTones(const std::string& text) {
  const uint8_t quick = WaveQuickMode;
  WaveQuickMode = 0;
  // A key waiting silences the remaining tones (the wave output plays nothing while one waits)
  // and is left for the editor; the pauses are made all the same.
  for (char ch : text) {
    const char c = platform::UpperAscii(ch);
    if ((c >= '0' && c <= '9') || c == '#' || c == '*') {
      PlayWaveFile(SynthLettersFolder + "dtmf_" + (c == '*' ? 'X' : c) + ".wav");
      WaitWhileSpeaking();
      PauseMilliseconds(100);
    } else if (c == ',') {
      PauseMilliseconds(1000);
    }
  }
  WaveQuickMode = quick;
}

#if !ZF_CLASSIC
void SpeakBatteryStatus() {
  const platform::PowerStatus status = platform::GetSystemPowerStatus();
  if (status.battery_flag == platform::kNoSystemBattery) {
    PlayMessageWave("_SEMBAT");
  } else if (status.battery_life_percent <= 100) {
    SpeakText(std::to_string(status.battery_life_percent) + "%");
  }
  if (status.ac_line_status == platform::kAcOffLine) PlayMessageWave("_SEMENER");
}
#endif

void OpenUrlOrFile(const std::string& word) {
  if (word.empty()) {
    PlayBeep();
    return;
  }
  std::vector<std::string> argv;
  if (StartsWith(word, "http://") || StartsWith(word, "https://") || StartsWith(word, "www.")) {
    const std::string program = ProgramFor("HTM");
    // The desktop's opener takes "www." for a file name: it is given the scheme.
    const bool bare = StartsWith(word, "www.") && program == kDesktopOpener;
    argv = {program, bare ? "http://" + word : word};
  } else if (platform::IsExecutableFile(word)) {
    // The user's own request to run a program of the current folder (or of the path typed). A
    // name without a folder is taken from the current folder, not searched for in PATH, and a
    // name beginning with "-" is not read as an option (an interpreter would take it for one).
    const bool bare = word.find(platform::kPathSeparator) == std::string::npos || word[0] == '-';
    argv = {bare ? "./" + word : word};
  } else {
    const std::string extension = ExtensionOf(word);
    const std::string on_disk = platform::NativePath(word);
    // A program's name that names no executable file here runs nothing.
    if (extension == "EXE" || extension == "COM" || !platform::FileExists(on_disk)) {
      PlayBeep();
      return;
    }
    // The file as the system spells it (only letter case differs from the typed name, so it is
    // a program text again); a name that begins with "-" could be read as an option.
    const std::string name = platform::ProgramText(platform::MatchFileCase(on_disk));
    const std::string file = name[0] == '-' ? "./" + name : name;
    argv = {extension.empty() ? std::string(kDesktopOpener) : ProgramFor(extension), file};
  }
  WaitWhileSpeaking();
  if (!platform::LaunchProgram(argv)) PlayBeep();
  WaitWhileSpeaking();
}
