// The family settings reader and the loaders built on it.
#include "speech/kxsettings.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "console/profile.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

int32_t PeriodPause = 0;
int32_t CommaPause = 0;
int32_t ColonPause = 0;
DiphoneTrimValues ProfileDiphoneTrim;
std::string ProfileDiphoneDatabaseName;

namespace {

constexpr char kSettingsFileName[] = "Quilar.ini";

// A macro's backslash; on this system a slash serves as well.
bool IsMacroSeparator(char c) { return c == '\\' || c == platform::kPathSeparator; }

// A value with its macros replaced. Folders go in as they are, and are never scanned for
// macros again; once a folder has gone in, the value names a path, and every backslash of the
// value's own text separates folders.
class ExpandedValue {
 public:
  void AddText(char c) {
    if (c == '\\') backslashes_.push_back(text_.size());
    text_ += c;
  }
  void AddFolder(const std::string& folder) {
    text_ += folder;
    expanded_ = true;
  }
  std::string Take() {
    if (expanded_) {
      for (size_t position : backslashes_) text_[position] = platform::kPathSeparator;
    }
    return std::move(text_);
  }

 private:
  std::string text_;
  std::vector<size_t> backslashes_;
  bool expanded_ = false;
};

// The flag rule of CORTAFALA and RAPIDINHO: non-empty and not beginning with N.
bool IsOn(const std::string& value) {
  return !value.empty() && platform::UpperAscii(value[0]) != 'N';
}

// The number, or `fallback` when the text is not one.
int32_t NumberOr(const std::string& text, int32_t fallback) {
  int32_t value = 0;
  return ConvertNumber(text, value) ? value : fallback;
}

#if !ZF_CLASSIC

// Expands the macros of `value` in one scan from left to right; inserted folders are not
// scanned again, so a folder that itself holds a macro cannot make the expansion endless.
// `depth` is 1 while the PGMQUILAR value itself is expanded: its own "@\" stands for the
// program's folder.
std::string ReadSettingExpanded(const std::string& section, const std::string& key, int depth,
                                uint32_t buffer_size);

std::string ExpandMacros(const std::string& value, int depth, uint32_t buffer_size) {
  const std::string program = platform::ProgramFolder();
  if (value == "@") return program;
  ExpandedValue out;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '@' && i + 2 < value.size() && value[i + 1] == '@' &&
        IsMacroSeparator(value[i + 2])) {
      out.AddFolder(GetSettingsFolderForMacro());
      i += 2;  // the separator stays
    } else if (value[i] == '@' && i + 1 < value.size() && IsMacroSeparator(value[i + 1])) {
      std::string folder;
      if (depth == 0) folder = ReadSettingExpanded("QUILAR", "PGMQUILAR", depth + 1, buffer_size);
      if (folder.empty() || folder[0] == '@') folder = program;
      while (folder.size() > 1 && IsMacroSeparator(folder.back())) folder.pop_back();
      out.AddFolder(folder);
      i += 1;
    } else {
      out.AddText(value[i]);
      i += 1;
    }
  }
  return out.Take();
}

std::string ReadSettingExpanded(const std::string& section, const std::string& key, int depth,
                                uint32_t buffer_size) {
  std::string value = ReadFamilyProfileString(section, key, "", buffer_size);
  // The fallback also takes the installation's value for a key the user left empty.
  if (value.empty() && LegacySettingsFallback) {
    value = ReadProfileString(section, key, "", kSettingsFileName, buffer_size);
  }
  return ExpandMacros(value, depth, buffer_size);
}

#else  // ZF_CLASSIC

constexpr char kClassicFileName[] = "QUILAR.INI";

std::string ClassicSettingsFile() {
  if (platform::FileExists(platform::SystemFolder() + platform::kPathSeparator +
                           kClassicFileName)) {
    return kClassicFileName;  // the bare name: the system folder
  }
  return StartupFolder + platform::kPathSeparator + kClassicFileName;
}

#endif

}  // namespace

#if !ZF_CLASSIC

bool LegacySettingsFallback = false;

std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& default_value, const std::string& file) {
  return ReadProfileString(section, key, default_value, file, kSettingValueMaxLength + 1);
}

std::string GetSettingsFolderForMacro() { return FindFamilySettingsFolder(); }

std::string ReadFamilySetting(const std::string& section, const std::string& key) {
  return ReadSettingExpanded(section, key, 0, kSettingValueMaxLength + 1);
}

std::string ReadFamilyWholeSetting(const std::string& section, const std::string& key) {
  return ReadSettingExpanded(section, key, 0, kWholeProfileValue);
}

LowVisionSettings ReadLowVisionSettings() {
  LowVisionSettings settings;
  const std::string magnification = ReadFamilySetting("BAIXAVISAO", "AMPLIACAO");
  if (!magnification.empty()) {
    int32_t value = 0;
    const bool ok = ConvertNumber(magnification, value);
    settings.magnification = ok && value >= 0 && value <= 10 ? value : 3;
  }
  auto colour = [](const char* key, int32_t fallback) {
    int32_t value = 0;
    const bool ok = ConvertNumber(ReadFamilySetting("BAIXAVISAO", key), value);
    return ok && value >= 0 && value <= 15 ? value : fallback;
  };
  settings.letter_colour = colour("CORLETRA", 14);
  settings.background_colour = colour("CORFUNDO", 6);
  settings.cursor_colour = colour("CORCURSOR", 3);
  return settings;
}

void LoadLowVisionSettings() {
  const LowVisionSettings settings = ReadLowVisionSettings();
  SetMagnifierColors(settings.letter_colour, settings.background_colour, settings.cursor_colour);
  if (settings.magnification != 0) {
    OpenConsoleWindow();
    SetMagnifier(1, settings.magnification);
  }
}

#else  // ZF_CLASSIC

std::string StartupFolder;

namespace {

std::string ReadSettingExpanded(const std::string& section, const std::string& key,
                                uint32_t buffer_size) {
  const std::string file = ClassicSettingsFile();
  const std::string section_name = section.empty() ? "QUILAR" : section;
  std::string value = ReadProfileString(section_name, key, "", file, buffer_size);
  if (value.empty()) return value;
  // Read once, without expansion; it stands for the startup folder when empty or a macro.
  std::string folder = ReadProfileString("QUILAR", "PGMQUILAR", "", file, buffer_size);
  if (folder.empty() || folder[0] == '@') folder = StartupFolder;
  // A leading "@" puts the folder in front; every "@\" gets the folder in place of its "@".
  ExpandedValue out;
  size_t i = 0;
  if (value[0] == '@') {
    out.AddFolder(folder);
    i = 1;
  }
  for (; i < value.size(); ++i) {
    if (value[i] == '@' && i + 1 < value.size() && IsMacroSeparator(value[i + 1])) {
      out.AddFolder(folder);
    } else {
      out.AddText(value[i]);
    }
  }
  return out.Take();
}

}  // namespace

std::string ReadFamilySetting(const std::string& section, const std::string& key) {
  return ReadSettingExpanded(section, key, kSettingValueMaxLength + 1);
}

std::string ReadFamilyWholeSetting(const std::string& section, const std::string& key) {
  return ReadSettingExpanded(section, key, kWholeProfileValue);
}

#endif

std::string ReadFamilyPathSetting(const std::string& section, const std::string& key) {
  return platform::SettingPath(ReadFamilyWholeSetting(section, key));
}

void SetSynthesisProfile(int32_t cut, int32_t minimum, int32_t word_gap, bool cut_mode,
                         bool quick_mode) {
  ProfileDiphoneTrim = DiphoneTrimValues{cut, minimum, word_gap};
  SetDiphoneTrim(cut, minimum, word_gap);
  WaveQuickMode = quick_mode ? 1 : 0;
  WaveCutMode = cut_mode ? 1 : 0;
}

void LoadSynthesizerProfile(int32_t speed) {
  const std::string suffix = std::to_string(speed).substr(0, 2);
  auto read = [&suffix](const char* key) {
    return ReadFamilySetting("SINTETIZADOR", key + suffix);
  };

  ProfileDiphoneDatabaseName = read("DIFONES").substr(0, 8);
  DiphoneDatabaseName = ProfileDiphoneDatabaseName;

  int32_t cut = 0;
  ConvertNumber(read("CORTEFON"), cut);  // the leading digits, whatever follows them
  const int32_t minimum = NumberOr(read("SOBRAFON"), 0);
  const int32_t word_gap = NumberOr(read("INTERPAL"), 0);
  const bool cut_mode = IsOn(read("CORTAFALA"));
  const bool quick_mode = IsOn(read("RAPIDINHO"));
  SetSynthesisProfile(cut, minimum, word_gap, cut_mode, quick_mode);

  PeriodPause = NumberOr(read("PAUSAPONTO"), 250);
  CommaPause = NumberOr(read("PAUSAVIRG"), 150);
  ColonPause = NumberOr(read("PAUSADOISPONTOS"), 200);
}
