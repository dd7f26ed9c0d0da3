// Compiling a data or audio disc (disc menu key D): the user names the disc, adds files and
// folders to a list, looks through it and deletes entries; the list is then copied into a
// private staging folder and burned as a data disc or as an audio disc.
#ifndef ZENTAFLUX_APP_ZFDADOS_H_
#define ZENTAFLUX_APP_ZFDADOS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The whole compilation, from the disc's name to the burn; the staging folder is removed when
// it ends.
void CreateDataDisc();
// One pass of the compilation menu.
void RunCompilationRound();
// The arrow-key pop-up of the compilation menu: 1 to 4 for A, D, F, N; 0 for ESC.
int32_t ShowCompilationMenu();
void AddFileToCompilation();
void AddFolderToCompilation();
void BrowseCompilation();
void RenameDisc();
// The action menu of one entry (from 0): deleting it.
void AskEntryAction(size_t index);
void RemoveEmptyEntries();
// Asks the kind of disc and copies the list into the staging folder; false (said why, the
// staging folder emptied) when the disc cannot be made from what was copied.
bool StageCompilation();
// Confirms, burns, reports and releases the list; the counts it says are of the entries staged
// (a repeated name or a missing entry, said and left out, is not counted).
void BurnCompilation();
// A pop-up of the current folder's files not picked yet in this compilation; the pick (empty
// after ESC) is stored in `name` as shown and in `name_on_disk` as the system names it, and
// remembered.
void PickFileFromCurrentFolder(std::string& name, std::string* name_on_disk = nullptr);
// Whether a name on disk was picked already.
bool IsInChosenList(const std::string& name_on_disk);

// The compilation's state, for one compilation.
// Absolute paths as the system names them, in the order of adding.
extern std::vector<std::string> CompilationList;
extern std::string StagingFolder;  // made with a name nobody can take first, held while in use
extern std::string DiscName;       // at most 11 characters
extern char CompilationMode;       // 'D' data disc, 'A' audio disc
extern bool CompilationActive;
// Names on disk already picked from the current folder in this compilation.
extern std::vector<std::string> ChosenFileList;

// What copying the list into the staging folder found.
// The names are as shown and spoken.
struct StagingReport {
  bool ok = false;                      // everything that could be copied was
  size_t staged = 0;                    // entries copied whole: what the disc will hold
  std::vector<std::string> duplicates;  // names already taken in the staging folder: left out
  std::vector<std::string> missing;     // entries that no longer exist: left out
  std::vector<std::string> failed;      // entries that could not be copied
  bool no_space = false;                // not enough room: nothing was copied
  uint64_t needed = 0, available = 0;   // bytes
};

// Copies each entry (a path as the system names it) into `staging` (a program text): a file
// under its own name, a folder with its tree; for an audio disc every file of the staged tree
// is then also copied into the staging folder's root, where the burner takes its tracks. Of
// several entries with one name the first wins and the others are reported. Nothing is copied
// when the staging folder's disk lacks the room. `distributing` runs when the tracks begin to
// be gathered.
StagingReport StageEntries(const std::vector<std::string>& entries, const std::string& staging,
                           bool audio, const std::function<void()>& distributing = nullptr);

// The burner's arguments for the compilation.
std::vector<std::string> CompilationBurnArguments(char mode, const std::string& drive_argument,
                                                  const std::string& staging,
                                                  const std::string& name);

// Removes the staging folder and what is in it (links are removed, never followed), then lets
// go of it.
void RemoveStagingFolder();

// The staging folder's name in the temporary folder (TMPDIR): this and six letters or digits, a
// form only the program makes, held while in use (platform::MakeHeldFolder).
inline constexpr char kStagingFolderPrefix[] = "zentaflux-disco-";
// Removes the staging folders in the temporary folder that killed programs left (no running copy
// holds them, nor a burner that reads one); the user's own folders stay, whatever their names.
// Run at the start and before every staging.
void RemoveLeftStagingFolders();

#endif  // ZENTAFLUX_APP_ZFDADOS_H_
