// The system services on POSIX, what the programs install: the registry values the family
// reads answered from the XDG folders and the installed MBROLA voices, the program's path from
// /proc, processes started (process.h) and watched by their ids, files replaced whole,
// and folders listed.
#ifndef ZENTAFLUX_PLATFORM_POSIX_POSIX_SYSTEM_H_
#define ZENTAFLUX_PLATFORM_POSIX_POSIX_SYSTEM_H_

#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {

class PosixSystem : public System {
 public:
  bool RegistryKeyExists(RegistryHive hive, const std::string& key_path) override;
  bool QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                          const std::string& value_name, uint32_t& type,
                          std::string& data) override;
  std::string ProgramPath() override;
  ProcessId StartProcess(const std::vector<std::string>& argv,
                         const ProcessOptions& options) override;
  bool IsProcessIdRunning(ProcessId pid) override;
  bool WaitProcessFor(ProcessId pid, uint32_t milliseconds) override;
  bool KillProcess(ProcessId pid, bool force) override;
  int WaitProcess(ProcessId pid) override;
  void CollectWhenEnded(ProcessId pid) override;
  std::vector<ProcessEntry> ListProcesses() override;
  std::string TakeProcessOutput(ProcessId pid) override;
  // Written beside the target, synced, renamed over it; mkdtemp; renameat2 without replacing
  // (files.cpp).
  std::unique_ptr<FileReplacement> BeginReplacement(const std::string& path_on_disk,
                                                    TemporaryName naming, bool& disk_full) override;
  // The temporaries no replacement holds any more, by their lock (files.cpp).
  void RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) override;
  // An unnamed file (O_TMPFILE) given the room by fallocate (files.cpp).
  WriteProblem FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) override;
  std::string MakeUniqueFolder(const std::string& parent_cp1252,
                               const std::string& prefix) override;
  FolderMade MakeFolder(const std::string& folder_on_disk) override;
  // A shared lock (flock) on the open folder; the left ones are those that can be locked whole
  // (files.cpp).
  std::unique_ptr<FolderHold> HoldFolder(const std::string& folder_on_disk) override;
  void RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) override;
  RenameResult RenameWithoutReplacing(const std::string& from_on_disk,
                                      const std::string& to_on_disk) override;
  // Folders through readdir and stat (folders.cpp).
  bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                  const ShownNameFilter& keep, FolderDetail detail) override;
  void DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) override;
  bool IsFolderOnDisk(const std::string& path_on_disk) override;
  std::string CurrentFolderOnDisk() override;
  bool SetCurrentFolderOnDisk(const std::string& folder_on_disk) override;
};

// Renaming without replacing where the file system cannot do it in one step (files.cpp): the
// new name is made only where none is, and then the old one goes.
RenameResult RenameThroughANewName(const std::string& from_on_disk, const std::string& to_on_disk);

// What a commit with sync calls to make its rename sure on the disk: fsync of the folder. Gives
// the call it replaces. For tests, which stand in one that fails as a failing disk would (the
// real one cannot be made to fail at that very step).
using FolderSync = int (*)(int folder_fd);
FolderSync SetFolderSync(FolderSync sync);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_POSIX_POSIX_SYSTEM_H_
