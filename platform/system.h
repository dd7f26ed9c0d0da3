// The system services the family uses besides the window and the sound device: the few
// registry values it reads, the program's own folder and the system-wide settings folder, and
// the processes it starts, whole-file writes, renames that replace nothing and folder listing.
// Like the window system and the sound device, the services are an interface chosen at run
// time: the posix backend is what the programs install, the fake backend what the tests run on.
// Paths crossing this interface are the system's bytes (a folder named in Cyrillic, or with a
// byte that is not UTF-8, must still be found and opened): the program's folders, the settings
// folders, the registry's folder values. Only what is shown or spoken of a path is converted
// (ShownFileName), and only a name the user typed (Windows-1252) is turned into a path
// (NativePath).
#ifndef ZENTAFLUX_PLATFORM_SYSTEM_H_
#define ZENTAFLUX_PLATFORM_SYSTEM_H_

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path separator on this system; the program builds every path with it.
inline constexpr char kPathSeparator = '/';

// The registry stand-in: only the values the family reads exist, the AppData and the user's
// shell folders under HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
// and the default value of HKLM "SOFTWARE\TCTS\Mbrola\databases\<voice>" (the installed MBROLA
// voice file). Key paths and value names are compared without regard to letter case.
enum class RegistryHive { kCurrentUser, kLocalMachine };
inline constexpr uint32_t kRegistryString = 1;  // REG_SZ
inline constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

using ProcessId = int32_t;  // 0: no process

struct ProcessOptions {
  bool hidden = true;                  // no window of its own (nothing to do for console programs)
  bool null_standard_handles = false;  // standard input, output and error on /dev/null
  // The arguments are file-system bytes already (a helper program passing on the names it was
  // given), not program texts to convert.
  bool native_arguments = false;
  // Its standard output is kept for TakeProcessOutput (its input and error on /dev/null).
  bool capture_output = false;
  // It leaves our session before it runs the program meant to outlive us (launch.h): no terminal
  // of ours can stop it, so it starts with every signal at its default, even the terminal's
  // job-control stops that a child in our session ignores.
  bool leaves_our_session = false;
};

// One running process of the machine, as the process table shows it.
struct ProcessEntry {
  ProcessId pid = 0;
  std::string executable;  // the full path of its program when known, else its name
};

// Folders as the system names them (bytes, "on disk"): a name that Windows-1252 cannot hold
// must still be listed, chosen and opened. What is shown and spoken of a name is its program
// text beside it.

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

using ShownNameFilter = std::function<bool(std::string_view shown_name)>;

class FileReplacement;  // platform/files.h
class FolderHold;
enum class TemporaryName;
enum class WriteProblem;
enum class RenameResult;
enum class FolderMade;

class System {
 public:
  virtual ~System() = default;

  // Whether the key exists.
  virtual bool RegistryKeyExists(RegistryHive hive, const std::string& key_path) = 0;
  // The value's type and bytes as the registry stores them (a string ends in its zero byte).
  // An empty value name reads the key's default value. False when key or value is missing.
  virtual bool QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                                  const std::string& value_name, uint32_t& type,
                                  std::string& data) = 0;

  // The running program's file, full path; empty when it cannot be found.
  virtual std::string ProgramPath() = 0;

  // Programs are started from an argument vector (never through a shell), watched and stopped
  // by the id we were given. A program name without a separator is searched in PATH.
  // Starts argv[0] with the arguments; 0 when it could not be started. The child inherits no
  // descriptor of ours except the standard handles (which go to /dev/null when asked). It is
  // asked to end (SIGTERM) when we end, even killed outright, and no terminal's signal reaches
  // it past us: we stop it. A program meant to outlive us is launched (launch.h).
  virtual ProcessId StartProcess(const std::vector<std::string>& argv,
                                 const ProcessOptions& options) = 0;
  // True while a process we started has not ended. An ended one is collected here (it leaves
  // no zombie); its exit code stays known until WaitProcess is called for it.
  virtual bool IsProcessIdRunning(ProcessId pid) = 0;
  // Waits at most `milliseconds` for a process we started to end; true once it has ended (it
  // is then collected, its exit code kept for WaitProcess), false when it still runs after that
  // time. A process that is not ours counts as ended.
  virtual bool WaitProcessFor(ProcessId pid, uint32_t milliseconds) = 0;
  // Asks the process to end (SIGTERM, or SIGKILL when `force`); false when it is not ours or
  // already gone.
  virtual bool KillProcess(ProcessId pid, bool force) = 0;
  // Waits until the process ends and forgets it; its exit code, or -1 (ended by a signal, not
  // ours, or already forgotten).
  virtual int WaitProcess(ProcessId pid) = 0;
  // Forgets a process we started that nobody will wait for: it is collected as soon as it ends
  // (it leaves no zombie behind, whether or not anything is started after it).
  virtual void CollectWhenEnded(ProcessId pid) = 0;
  // Every live process of the machine (ended ones waiting to be collected are left out). A
  // process that ends while the table is read is simply missing.
  virtual std::vector<ProcessEntry> ListProcesses() = 0;
  // What a process started with capture_output wrote to its standard output (the first 64 KiB),
  // taken once it has ended and before WaitProcess forgets it; empty for any other.
  virtual std::string TakeProcessOutput(ProcessId pid) = 0;

  // Starts replacing the file (platform/files.h), named by its bytes: the temporary file
  // beside it is made; null (and `disk_full` set when that was the cause) when it cannot be.
  virtual std::unique_ptr<FileReplacement> BeginReplacement(const std::string& path_on_disk,
                                                            TemporaryName naming,
                                                            bool& disk_full) = 0;
  // Removes the temporaries killed replacements of the file left (RemoveLeftTemporaries,
  // platform/files.h).
  virtual void RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) = 0;
  // What keeps a new file of `room` bytes from being written in the folder now
  // (FolderWriteProblem, platform/files.h).
  virtual WriteProblem FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) = 0;
  // Makes one folder (MakeFolder, platform/files.h).
  virtual FolderMade MakeFolder(const std::string& folder_on_disk) = 0;
  // A new folder of this user's only, `prefix` and six random characters (platform/files.h).
  virtual std::string MakeUniqueFolder(const std::string& parent_cp1252,
                                       const std::string& prefix) = 0;
  // Holds a folder while the hold lives; null when it is gone or being removed (HoldFolder,
  // platform/files.h).
  virtual std::unique_ptr<FolderHold> HoldFolder(const std::string& folder_on_disk) = 0;
  // Removes the folders of that form that killed programs left (RemoveLeftFolders,
  // platform/files.h).
  virtual void RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) = 0;
  // Renames an entry only if its new name is free (platform/files.h).
  virtual RenameResult RenameWithoutReplacing(const std::string& from_on_disk,
                                              const std::string& to_on_disk) = 0;

  // Every entry of the folder but "." and "..", in the order the system gives them; with a
  // filter, only those whose shown name it keeps (the others are not even described). A link
  // is described by what it leads to. False (and nothing listed) when the folder cannot be
  // read.
  virtual bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                          const ShownNameFilter& keep, FolderDetail detail) = 0;
  // Completes an entry listed by kind only: its read-only bit, size and time.
  virtual void DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) = 0;
  // Whether the path names a folder (a link to one counts).
  virtual bool IsFolderOnDisk(const std::string& path_on_disk) = 0;
  // The process's current folder, full path; empty when it cannot be read.
  virtual std::string CurrentFolderOnDisk() = 0;
  // Makes the folder current; false when it cannot be entered.
  virtual bool SetCurrentFolderOnDisk(const std::string& folder_on_disk) = 0;
};

// The current system services; a programming error (abort) before a backend is installed.
System& CurrentSystem();
// Installs `system` and returns the one it replaces (null when none was installed).
System* SetSystem(System* system);

// ---- The services, as the program calls them ----------------------------------------------

inline bool RegistryKeyExists(RegistryHive hive, const std::string& key_path) {
  return CurrentSystem().RegistryKeyExists(hive, key_path);
}
inline bool QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                               const std::string& value_name, uint32_t& type, std::string& data) {
  return CurrentSystem().QueryRegistryValue(hive, key_path, value_name, type, data);
}
inline std::string ProgramPath() { return CurrentSystem().ProgramPath(); }
inline ProcessId StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return CurrentSystem().StartProcess(argv, options);
}
inline bool IsProcessIdRunning(ProcessId pid) { return CurrentSystem().IsProcessIdRunning(pid); }
inline bool WaitProcessFor(ProcessId pid, uint32_t milliseconds) {
  return CurrentSystem().WaitProcessFor(pid, milliseconds);
}
inline bool KillProcess(ProcessId pid, bool force = false) {
  return CurrentSystem().KillProcess(pid, force);
}
inline int WaitProcess(ProcessId pid) { return CurrentSystem().WaitProcess(pid); }
inline void CollectWhenEnded(ProcessId pid) { CurrentSystem().CollectWhenEnded(pid); }
inline std::vector<ProcessEntry> ListProcesses() { return CurrentSystem().ListProcesses(); }
inline std::string TakeProcessOutput(ProcessId pid) {
  return CurrentSystem().TakeProcessOutput(pid);
}
inline bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                       const ShownNameFilter& keep = nullptr,
                       FolderDetail detail = FolderDetail::kFull) {
  return CurrentSystem().ListFolder(folder_on_disk, entries, keep, detail);
}
inline void DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) {
  CurrentSystem().DescribeFolderEntry(folder_on_disk, entry);
}
inline bool IsFolderOnDisk(const std::string& path_on_disk) {
  return CurrentSystem().IsFolderOnDisk(path_on_disk);
}
inline std::string CurrentFolderOnDisk() { return CurrentSystem().CurrentFolderOnDisk(); }
inline bool SetCurrentFolderOnDisk(const std::string& folder_on_disk) {
  return CurrentSystem().SetCurrentFolderOnDisk(folder_on_disk);
}

// ---- Folders, the same rules on every backend ----------------------------------------------

// The program's folder, without a trailing separator ("." when its path is unknown).
std::string ProgramFolder();
// The system-wide settings folder (where the Windows folder would be): $QUILAR_SYSTEM_DIR when
// set and not empty; else the installation's own etc/ beside the program's bin/
// (<prefix>/bin/../etc) when it holds Quilar.ini (the build's stage), else where the
// installation put its settings (InstalledSettingsFolder of <prefix> and the build's
// configuration folder, etc unless set otherwise); without a trailing separator.
std::string SystemFolder();
// Where an installation under `installation` keeps its settings, for the configuration folder
// `sysconfdir` (relative to it, or absolute): <prefix>/<sysconfdir>, but /<sysconfdir> for the
// prefixes / and /usr and /<sysconfdir>/opt/<name> for /opt/<name>, as the standard install
// folders have it.
std::string InstalledSettingsFolder(const std::string& installation, const std::string& sysconfdir);
// The installation's data (<prefix>/share/zentaflux beside the program's bin/), where the
// built-in defaults of the family's folders point; without a trailing separator.
std::string InstalledDataFolder();
// The user's settings home: $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config;
// empty when neither can be found.
std::string UserConfigFolder();
// The folder standing in for one of the user's shell folders of the registry (value names in
// any letter case): AppData is the settings home; Desktop, Personal, My Music, My Video, My
// Pictures, Templates and the Downloads folder's identifier are the XDG user directories that
// user-dirs.dirs in the settings home names, else the usual folder under $HOME. False for any
// other name, or without a home.
bool UserShellFolder(const std::string& value_name, std::string& folder);

// ---- Files: paths are the system's bytes; typed names are program texts --------------------

// `path` when it names an existing entry; otherwise the entry of its folder whose name equals
// its last component without regard to letter case, when there is one; otherwise `path`.
std::string MatchFileCase(const std::string& path);
// Whether `path` (matched without regard to letter case, as MatchFileCase does) is a file; a
// folder of that name does not count.
bool FileExists(const std::string& path);
// The file-system path of a program text the user typed or the program wrote (Windows-1252 to
// UTF-8). Never for a path that came from the system: that one is used as it is.
std::string NativePath(const std::string& path_cp1252);
// A path read from a settings file. The file is Windows-1252 text, but a path in it may be
// written as the system names it (UTF-8 from an editor, the bytes of an install prefix): its
// bytes when they name an existing entry, else its Windows-1252 text's file-system path
// (NativePath) when that names one, else its bytes.
std::string SettingPath(const std::string& value);
// A file-system name as a program text (UTF-8 to Windows-1252): lossy, for showing only.
std::string ProgramText(const std::string& native_name);
// A name or path as the program shows and speaks it: ProgramText, with every control
// character (below 32, and 127) as "?" so that writing it never moves the cursor.
std::string ShownFileName(const std::string& name_on_disk);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_SYSTEM_H_
