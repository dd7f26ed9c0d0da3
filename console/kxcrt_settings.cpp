// The console's settings: where the family settings file lies, and the [VIDEO] and [BRAILLE]
// values read when the console window opens.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "console/kxcrt.h"
#include "console/kxzoom.h"
#include "console/minireg.h"
#include "console/profile.h"
#include "platform/cp1252.h"
#include "platform/system.h"

uint8_t ColourRemap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
bool ColoursChangeable = true;
bool BlitScrolling = false;
uint8_t TextAttribute = 0x07;
uint8_t BrailleMode = 0;
std::string ConsoleFontFace;
int32_t ConsoleFontWidth = 0;
int32_t ConsoleFontHeight = 0;
int32_t ConsoleFontWeight = 0;
bool MaximizeWindow = false;
platform::FontHandle ConsoleFont = 0;

namespace {

constexpr char kSettingsFileName[] = "Quilar.ini";
constexpr uint32_t kVideoBufferSize = 80;

bool HoldsSettingsFile(const std::string& folder) {
  return platform::FileExists(folder + platform::kPathSeparator + kSettingsFileName);
}

// Whether the folder holds a settings file that can be read; when one is there but cannot be,
// `reason` says why (a folder of that name, not a file, no right to read it).
bool HoldsReadableSettingsFile(const std::string& folder, std::string& reason) {
  namespace fs = std::filesystem;
  reason.clear();
  const std::string file =
      platform::MatchFileCase(folder + platform::kPathSeparator + kSettingsFileName);
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (fs::is_regular_file(status)) {
    if (std::ifstream(file, std::ios::binary)) return true;
    reason = "sem permiss\xE3o de leitura";
  } else if (fs::is_directory(status)) {
    reason = "\xE9 uma pasta";
  } else if (fs::exists(fs::symlink_status(file, ec))) {
    reason = "n\xE3o \xE9 um arquivo";
  }
  return false;
}

std::string g_settings_problem;

// Entries of a "c0,c1,..." list into ColourRemap; the first piece that is not a clean number
// still gives its entry the value of its leading digits, and ends the list.
void ParseColourTable(const std::string& value) {
  std::string remaining = value + ",";
  for (int i = 0; i < 16; ++i) {
    const size_t comma = remaining.find(',');
    if (comma == std::string::npos) break;
    const std::string_view piece = platform::TrimBelow33(remaining).substr(0, comma);
    int32_t number = 0;
    const bool clean = ConvertNumber(piece, number);
    ColourRemap[i] = static_cast<uint8_t>(number & 0xFF);
    if (!clean) break;
    remaining.erase(0, comma + 1);
  }
}

int32_t NumberOf(const std::string& text) {
  int32_t value = 0;
  ConvertNumber(text, value);
  return value;
}

}  // namespace

std::string FindFamilySettingsFolder() {
  std::string appdata;
  ReadRegistryText(RegistryRoot::kCurrentUser,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\AppData",
                   appdata);
  const std::string candidate = appdata + platform::kPathSeparator + "Quilar";
  std::string reason;
  g_settings_problem.clear();
  if (HoldsReadableSettingsFile(candidate, reason)) return candidate;
  const std::string system = platform::SystemFolder();
  if (HoldsSettingsFile(system)) {
    // A user's file that is there but cannot be read is not taken as empty (the program could
    // not even find its voice): the installation's settings serve, and the user is told why.
    if (!reason.empty()) {
      g_settings_problem =
          "O arquivo de configura\xE7\xF5"
          "es " +
          platform::ShownFileName(candidate + platform::kPathSeparator + kSettingsFileName) +
          " n\xE3o pode ser lido (" + reason +
          "); valem as configura\xE7\xF5"
          "es da instala\xE7\xE3o.";
    }
    return system;
  }
  return candidate;
}

std::string SettingsFileProblem() {
  FindFamilySettingsFolder();
  return g_settings_problem;
}

std::string FamilySettingsFile() {
#if ZF_CLASSIC
  // The earlier release reads the bare name, that is the system folder only.
  return "QUILAR.INI";
#else
  return FindFamilySettingsFolder() + platform::kPathSeparator + kSettingsFileName;
#endif
}

std::string ReadFamilyProfileString(const std::string& section, const std::string& key,
                                    const std::string& default_value, uint32_t buffer_size) {
#if !ZF_CLASSIC
  // A file holding one line changes one setting: the rest stay the installation's.
  const std::string folder = FindFamilySettingsFolder();
  const std::string system = platform::SystemFolder();
  std::string value;
  if (folder != system &&
      ReadProfileValue(section, key, folder + platform::kPathSeparator + kSettingsFileName,
                       buffer_size, value)) {
    return value;
  }
  return ReadProfileString(section, key, default_value,
                           system + platform::kPathSeparator + kSettingsFileName, buffer_size);
#else
  return ReadProfileString(section, key, default_value, FamilySettingsFile(), buffer_size);
#endif
}

void LoadVideoSettings() {
  auto read = [](const char* section, const char* key, const char* default_value) {
    return ReadFamilyProfileString(section, key, default_value, kVideoBufferSize);
  };

  ColoursChangeable = true;
  BlitScrolling = false;
  int32_t background = 0;
  int32_t foreground = 7;
  MaximizeWindow = false;
  const platform::Rect work = platform::Windows().GetWorkArea();
  const double work_width = work.right - work.left;
  const double work_height = work.bottom - work.top;

  std::string value = read("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  if (!value.empty()) ParseColourTable(value);

  value = read("VIDEO", "CORESFIXAS", "N");
  if (!value.empty() && platform::UpperAscii(value[0]) == 'S') ColoursChangeable = false;
  value = read("VIDEO", "LENTO", "N");
  if (!value.empty() && platform::UpperAscii(value[0]) == 'S') BlitScrolling = true;

  value = read("VIDEO", "CORFUNDO", "0");
  if (!value.empty()) background = NumberOf(value);
  value = read("VIDEO", "CORLETRA", "15");
  if (!value.empty()) foreground = NumberOf(value);
  // Only the low byte counts, and any number the settings hold may be given: shifted as
  // unsigned, a large background wraps where the multiplication would overflow.
  TextAttribute = static_cast<uint8_t>(
      ((static_cast<uint32_t>(background) << 4) | static_cast<uint32_t>(foreground)) & 0xFF);

  BrailleMode = 0;
  value = read("BRAILLE", "MODO", "0");
  if (!value.empty()) BrailleMode = static_cast<uint8_t>(value[0]) & 3;

#if ZF_CLASSIC
  // The zoom factor: one character, 1 to 7; 0 would reach a division.
  ZoomFactor = 2;
  value = ReadFamilyProfileString("VIDEO", "AMPLIF", "2", 2);
  if (!value.empty()) ZoomFactor = static_cast<uint8_t>(value[0]) & 7;
  if (ZoomFactor < 1) ZoomFactor = 2;
#endif

  if (ConsoleFontFace.empty()) {
    value = read("VIDEO", "FONTE", "Lucida Console");
    if (!value.empty()) ConsoleFontFace = value;
  }
  if (ConsoleFontWidth == 0) {
    value = read("VIDEO", "LARGURALETRA", "");
    ConsoleFontWidth =
        !value.empty() ? NumberOf(value) : static_cast<int32_t>(std::lrint(work_width / 1024 * 13));
  }
  if (ConsoleFontHeight == 0) {
    value = read("VIDEO", "ALTURALETRA", "");
    ConsoleFontHeight =
        !value.empty() ? NumberOf(value) : static_cast<int32_t>(std::lrint(work_height / 734 * 28));
  }
  if (ConsoleFontWeight == 0) {
    value = read("VIDEO", "PESOLETRA", "700");
    if (!value.empty()) ConsoleFontWeight = NumberOf(value);
  }

  // Only a second letter S gives a normal window; a one-letter value has no second letter.
  value = read("VIDEO", "CANTOTELA", "SIM");
  if (!value.empty())
    MaximizeWindow = !(value.size() >= 2 && platform::UpperAscii(value[1]) == 'S');

  if (ConsoleFont != 0) platform::Windows().DeleteFont(ConsoleFont);
  ConsoleFont = platform::Windows().CreateFont(ConsoleFontSpec(1));
}

platform::FontSpec ConsoleFontSpec(int32_t factor) {
  // No screen has cells this large; a setting beyond it must not overflow the sizes made
  // from it (the window's size is 25 rows and 80 columns of them).
  static constexpr int64_t kLargestCell = 1 << 14;
  auto scaled = [factor](int32_t size) {
    return static_cast<int>(
        std::clamp<int64_t>(int64_t{size} * factor, -kLargestCell, kLargestCell));
  };
  platform::FontSpec font;
  font.face = ConsoleFontFace;
  font.height = scaled(ConsoleFontHeight);
  font.width = scaled(ConsoleFontWidth);
  font.bold = ConsoleFontWeight >= 600;  // the weights from semi-bold up draw bold
  return font;
}
