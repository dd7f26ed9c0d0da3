// The application's configuration: one fixed record holding the output folder, the file it is
// kept in, and the application's home folder.
#ifndef ZENTAFLUX_APP_ZFCFG_H_
#define ZENTAFLUX_APP_ZFCFG_H_

#include <cstdint>
#include <string>

// The exact image of the configuration file: two length-prefixed strings.
struct ConfigRecordImage {
  uint8_t signature_length;
  char signature[5];  // "ZFCFG", written but never tested
  uint8_t output_folder_length;
  char output_folder[255];  // Windows-1252; bytes after the length are kept as they are
};
static_assert(sizeof(ConfigRecordImage) == 262);

inline constexpr size_t kMaxOutputFolderLength = 255;

extern ConfigRecordImage ConfigRecord;
// The application's home folder, which is also the sound folder of its recordings (the
// system's bytes).
extern std::string HomeFolder;

// The output folder: the first output_folder_length characters of the record.
std::string OutputFolder();
// Stores a folder of at most kMaxOutputFolderLength characters; the bytes after it stay.
void StoreOutputFolder(const std::string& folder);

// The configuration file's path is the system's bytes (it lies in the user's settings folder).
// Reads the record from the file; says ZFERRLEIT and gives false when the file cannot be
// opened, holds fewer than 262 bytes (the bytes read stay in the record), or holds no folder
// the program could have written (none, or one with control characters).
bool LoadConfig(const std::string& path);

// At start-up: removes what saves killed midway left beside the file, then loads the file, or
// asks for the output folder and saves it, as on a first start, when there is none or it is
// damaged (kept aside first, under a new name: "<name>.danificado"). False when the program
// cannot go on: the file could not be written, or a damaged one not be kept aside.
bool LoadOrAskConfig(const std::string& path);

// Asks for the output folder until one is accepted, then writes the record to the file.
// An empty answer ends the program. False (after ZFERRESC) when the file cannot be written;
// the old file is then left as it was (but when only its folder's sync failed: see
// WriteConfig), and the folder stays changed in memory.
bool AskAndSaveConfig(const std::string& path);

// Writes the whole record to the file and says ZFCONFSAV; false (after ZFERRESC) when it cannot
// be written, the old file then left as it was. A save whose folder alone the disk failed to
// sync is false too, though the new record then holds the file's name (ReplaceFileContents).
bool WriteConfig(const std::string& path);

// True when the folder exists or the user lets it be created (one level) and it then exists;
// the folder is then stored in the record.
bool AcceptOutputFolder(const std::string& folder);

// The folder as it is stored: absolute, without a trailing "/" (the root stays "/").
std::string NormalizeOutputFolder(const std::string& folder);

void InitializeConfig();
void FinalizeConfig();

#endif  // ZENTAFLUX_APP_ZFCFG_H_
