// The family settings reader: one key of the family settings file with the folder macros
// expanded, and the loaders that turn settings into state (the synthesizer profile of a speech
// speed, the low-vision settings).
#ifndef ZENTAFLUX_SPEECH_KXSETTINGS_H_
#define ZENTAFLUX_SPEECH_KXSETTINGS_H_

#include <cstdint>
#include <string>

// Values are cut to this many characters.
constexpr uint32_t kSettingValueMaxLength = 255;

// Pauses after punctuation, in milliseconds; set by LoadSynthesizerProfile.
extern int32_t PeriodPause;  // after "." followed by a blank
extern int32_t CommaPause;   // after "," or "-" followed by a blank
extern int32_t ColonPause;   // after "(", ")", ":" and ";"

// What the last SetSynthesisProfile gave the diphone synthesizer, and the database name of the
// last profile loaded.
struct DiphoneTrimValues {
  int32_t cut = 0;
  int32_t minimum = 0;
  int32_t word_gap = 0;
};
extern DiphoneTrimValues ProfileDiphoneTrim;
extern std::string ProfileDiphoneDatabaseName;  // at most 8 characters

// The value of a key of the family settings file, folder macros expanded; empty when missing.
// "@" alone is the program's folder; "@@\" puts the settings folder and "@\" the folder of
// [QUILAR] PGMQUILAR (the program's folder when that is empty or begins with "@") in place of
// the macro. Section and key names are compared without regard to letter case.
std::string ReadFamilySetting(const std::string& section, const std::string& key);
// A folder or file path of the family settings file: read whole (paths are never cut), macros
// expanded, and taken by its bytes when they name an entry (platform::SettingPath).
std::string ReadFamilyPathSetting(const std::string& section, const std::string& key);
// A value that holds a path beside other text (a favourite folder and its label): read whole,
// macros expanded; its path part goes through platform::SettingPath where it is taken apart.
std::string ReadFamilyWholeSetting(const std::string& section, const std::string& key);

void LoadSynthesizerProfile(int32_t speed);
void SetSynthesisProfile(int32_t cut, int32_t minimum, int32_t word_gap, bool cut_mode,
                         bool quick_mode);

#if ZF_CLASSIC
// The folder current when the program started, without a trailing separator; the settings
// file is looked for there when the system folder has none.
extern std::string StartupFolder;
#else
// When on, a key the family settings file does not give is looked up again in the system
// folder's settings file.
extern bool LegacySettingsFallback;

// The ini reader: the value, or `default_value` when the key is missing; at most
// kSettingValueMaxLength characters. A file name without a folder means the system folder.
std::string ReadIniString(const std::string& section, const std::string& key,
                          const std::string& default_value, const std::string& file);
// The folder of the family settings file, without a trailing separator.
std::string GetSettingsFolderForMacro();

// The magnifier's settings, bounded; LoadLowVisionSettings reads them and applies them.
struct LowVisionSettings {
  int32_t magnification = 0;  // 0: the magnifier stays off
  int32_t letter_colour = 14;
  int32_t background_colour = 6;
  int32_t cursor_colour = 3;
};
LowVisionSettings ReadLowVisionSettings();
void LoadLowVisionSettings();
#endif

#endif  // ZENTAFLUX_SPEECH_KXSETTINGS_H_
