// The system services the family uses besides the window: the few registry values it reads,
// the program's own folder and the system-wide settings folder, and the processes it starts.
// Texts crossing this interface are Windows-1252, as everywhere inside the program; the
// backend converts file names to and from UTF-8.
#ifndef ZENTAFLUX_PLATFORM_SYSTEM_H_
#define ZENTAFLUX_PLATFORM_SYSTEM_H_

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path separator on this system; the program builds every path with it.
inline constexpr char kPathSeparator = '/';

// ---- Registry stand-in ---------------------------------------------------------------------
// Only the values the family reads exist: the AppData and the user's shell folders under
// HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" (the XDG folders),
// and the default value of HKLM "SOFTWARE\TCTS\Mbrola\databases\<voice>" (the installed MBROLA
// voice file). Key paths and value names are compared without regard to letter case.

enum class RegistryHive { kCurrentUser, kLocalMachine };
inline constexpr uint32_t kRegistryString = 1;  // REG_SZ

// Whether the key exists (the stand-in's keys are fixed; the voice keys exist when the voice
// file is installed).
bool RegistryKeyExists(RegistryHive hive, const std::string& key_path);
// The value's type and bytes as the registry stores them (a string ends in its zero byte).
// An empty value name reads the key's default value. False when key or value is missing.
bool QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                        const std::string& value_name, uint32_t& type, std::string& data);

// ---- Folders -------------------------------------------------------------------------------

// The running program's file, full path; ProgramFolder is its folder, without a trailing
// separator.
std::string ProgramPath();
std::string ProgramFolder();
// The system-wide settings folder (where the Windows folder would be): $QUILAR_SYSTEM_DIR when
// set and not empty, else the installation's etc/ beside the program's bin/
// (<prefix>/bin/../etc), without a trailing separator.
std::string SystemFolder();
// The installation's data (<prefix>/share/zentaflux beside the program's bin/), where the
// built-in defaults of the family's folders point; without a trailing separator.
std::string InstalledDataFolder();
// The user's settings home: $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config;
// empty when neither can be found.
std::string UserConfigFolder();
// `path` when it names an existing entry; otherwise the entry of its folder whose name equals
// its last component without regard to letter case, when there is one; otherwise `path`.
std::string MatchFileCase(const std::string& path);
// Whether `path` (matched without regard to letter case, as MatchFileCase does) is a file; a
// folder of that name does not count.
bool FileExists(const std::string& path_cp1252);
// The file-system path of a program text (Windows-1252 to UTF-8).
std::string NativePath(const std::string& path_cp1252);
// A file-system name as a program text (UTF-8 to Windows-1252).
std::string ProgramText(const std::string& native_name);

// ---- Folder listing and the current folder ------------------------------------------------
// These speak of paths as the system names them (bytes, "on disk"): a name that Windows-1252
// cannot hold must still be listed, chosen and opened. What is shown and spoken of a name is
// its program text beside it.

// Attribute bits of a listed entry, with the values of the original directory search. Here a
// hidden entry is one whose name starts with "."; a system entry is neither a regular file nor
// a folder (devices, pipes, sockets, broken links); read-only means we may not write it. There
// is no archive or volume-label bit.
inline constexpr uint32_t kAttributeReadOnly = 1;
inline constexpr uint32_t kAttributeHidden = 2;
inline constexpr uint32_t kAttributeSystem = 4;
inline constexpr uint32_t kAttributeVolume = 8;
inline constexpr uint32_t kAttributeDirectory = 16;
inline constexpr uint32_t kAttributeArchive = 32;

// A point in time: seconds and nanoseconds since 1970-01-01 UTC.
struct FileTime {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

struct FolderEntry {
  std::string name_on_disk;  // the bytes the system names it by
  std::string name;          // as shown and spoken: ShownFileName(name_on_disk)
  uint32_t attributes = 0;
  uint64_t size = 0;      // 0 for a folder
  FileTime write_time;    // last modification
  bool detailed = false;  // false: listed by kind only, without read-only bit, size or time
};

enum class FolderDetail {
  kFull,  // every attribute, the size and the time
  kKind,  // hidden, folder and system only (far quicker for a large folder); the rest later
};

// Every entry of the folder but "." and "..", in the order the system gives them; with a
// filter, only those whose shown name it keeps (the others are not even described). A link is
// described by what it leads to. False (and nothing listed) when the folder cannot be read.
using ShownNameFilter = std::function<bool(std::string_view shown_name)>;
bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                const ShownNameFilter& keep = nullptr, FolderDetail detail = FolderDetail::kFull);
// Completes an entry listed by kind only: its read-only bit, size and time.
void DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry);
// Whether the path names a folder (a link to one counts).
bool IsFolderOnDisk(const std::string& path_on_disk);
// The process's current folder, full path; empty when it cannot be read.
std::string CurrentFolderOnDisk();
// Makes the folder current; false when it cannot be entered.
bool SetCurrentFolderOnDisk(const std::string& folder_on_disk);
// A name or path as the program shows and speaks it: ProgramText, with every control
// character (below 32, and 127) as "?" so that writing it never moves the cursor.
std::string ShownFileName(const std::string& name_on_disk);

// ---- Processes -----------------------------------------------------------------------------
// Programs are started from an argument vector (never through a shell), watched and stopped by
// the id we were given. A program name without a separator is searched in PATH.

using ProcessId = int32_t;  // 0: no process

struct ProcessOptions {
  bool hidden = true;                  // no window of its own (nothing to do for console programs)
  bool null_standard_handles = false;  // standard input, output and error on /dev/null
  // The arguments are file-system bytes already (a helper program passing on the names it was
  // given), not program texts to convert.
  bool native_arguments = false;
};

// Starts argv[0] with the arguments; 0 when it could not be started. The child inherits no
// descriptor of ours except the standard handles (which go to /dev/null when asked).
ProcessId StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
// True while a process we started has not ended. An ended one is collected here (it leaves no
// zombie); its exit code stays known until WaitProcess is called for it.
bool IsProcessIdRunning(ProcessId pid);
// Waits at most `milliseconds` for a process we started to end; true once it has ended (it is
// then collected, its exit code kept for WaitProcess), false when it still runs after that
// time. A process that is not ours counts as ended.
bool WaitProcessFor(ProcessId pid, uint32_t milliseconds);
// Asks the process to end (SIGTERM, or SIGKILL when `force`); false when it is not ours or
// already gone.
bool KillProcess(ProcessId pid, bool force = false);
// Waits until the process ends and forgets it; its exit code, or -1 (ended by a signal, not
// ours, or already forgotten).
int WaitProcess(ProcessId pid);

// One running process of the machine, as the process table shows it.
struct ProcessEntry {
  ProcessId pid = 0;
  std::string executable;  // the full path of its program when known, else its name
};
// Every live process of the machine (ended ones waiting to be collected are left out). A
// process that ends while the table is read is simply missing.
std::vector<ProcessEntry> ListProcesses();

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SYSTEM_H_
