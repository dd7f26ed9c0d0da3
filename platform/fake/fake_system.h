// System services for tests: a registry of the values a test sets and a program path of the
// test's choosing (so the folders derived from it can be pointed anywhere). Folders follow the
// same rules as on the real system ($XDG_CONFIG_HOME, $QUILAR_SYSTEM_DIR, the program's path).
// Files, folders and processes are the real ones of the system given at construction (tests
// work in temporary folders and may run small programs), unless a test asks for scripted
// processes, which are only recorded; without a real system, processes are scripted and file
// services fail.
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_SYSTEM_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system.h"

namespace platform {

class FakeSystem : public System {
 public:
  explicit FakeSystem(System* real = nullptr) : real_(real) {}

  struct StartRecord {
    std::vector<std::string> argv;
    ProcessOptions options;
    ProcessId pid = 0;
  };

  // System.
  bool RegistryKeyExists(RegistryHive hive, const std::string& key_path) override;
  bool QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                          const std::string& value_name, uint32_t& type,
                          std::string& data) override;
  std::string ProgramPath() override { return program_path_; }
  ProcessId StartProcess(const std::vector<std::string>& argv,
                         const ProcessOptions& options) override;
  bool IsProcessIdRunning(ProcessId pid) override;
  bool WaitProcessFor(ProcessId pid, uint32_t milliseconds) override;
  bool KillProcess(ProcessId pid, bool force) override;
  int WaitProcess(ProcessId pid) override;
  void CollectWhenEnded(ProcessId pid) override;
  std::vector<ProcessEntry> ListProcesses() override;
  std::unique_ptr<FileReplacement> BeginReplacement(const std::string& path_on_disk,
                                                    TemporaryName naming, bool& disk_full) override;
  std::string TakeProcessOutput(ProcessId pid) override;
  void RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) override;
  WriteProblem FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) override;
  FolderMade MakeFolder(const std::string& folder_on_disk) override;
  std::string MakeUniqueFolder(const std::string& parent_cp1252,
                               const std::string& prefix) override;
  std::unique_ptr<FolderHold> HoldFolder(const std::string& folder_on_disk) override;
  void RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) override;
  RenameResult RenameWithoutReplacing(const std::string& from_on_disk,
                                      const std::string& to_on_disk) override;
  bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                  const ShownNameFilter& keep, FolderDetail detail) override;
  void DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) override;
  bool IsFolderOnDisk(const std::string& path_on_disk) override;
  std::string CurrentFolderOnDisk() override;
  bool SetCurrentFolderOnDisk(const std::string& folder_on_disk) override;

  // The program's file; folders beside it follow (<prefix>/bin/zentaflux gives
  // <prefix>/etc and <prefix>/share/zentaflux). A folder that exists nowhere by default.
  void set_program_path(std::string path) { program_path_ = std::move(path); }

  // Registry. A string value is stored with its terminating zero, as the registry does; an
  // empty value name is the key's default value. The user's shell folders that no test set
  // answer as on the real system (UserShellFolder: the XDG folders).
  void SetRegistryString(RegistryHive hive, const std::string& key_path,
                         const std::string& value_name, const std::string& text);
  void SetRegistryValue(RegistryHive hive, const std::string& key_path,
                        const std::string& value_name, uint32_t type, const std::string& bytes);
  void ClearRegistry() { registry_.clear(); }

  // What FolderWriteProblem answers (a full disk without filling one, a problem that comes only
  // once a program has run); unset, or answering nothing, the real system's answer (none
  // without one).
  using WriteProblemAnswer =
      std::function<std::optional<WriteProblem>(const std::string& folder_on_disk, uint64_t room)>;
  void set_write_problem(WriteProblemAnswer answer) { write_problem_ = std::move(answer); }
  // What MakeFolder answers (a disk with no room for a folder); as above, unset or answering
  // nothing, the real system's (kFailed without one).
  using FolderMadeAnswer =
      std::function<std::optional<FolderMade>(const std::string& folder_on_disk)>;
  void set_make_folder(FolderMadeAnswer answer) { make_folder_ = std::move(answer); }

  // Scripted processes (on whenever no real system was given). StartProcess records the start
  // and gives ids counting up from 1000. A started process has ended at once with the exit code
  // given here (0 unless set), so that nothing waits for it for ever; with keep_running it runs
  // until EndProcess or KillProcess, and a timed wait for it sleeps its time on the clock.
  void set_scripted_processes(bool scripted) { scripted_processes_ = scripted; }
  void set_start_fails(bool fails) { start_fails_ = fails; }
  void set_exit_code(int code) { exit_code_ = code; }
  void set_keep_running(bool keep) { keep_running_ = keep; }
  // What every scripted process wrote to its standard output.
  void set_output(std::string output) { output_ = std::move(output); }
  void EndProcess(ProcessId pid, int exit_code);
  // A process someone else started, shown by ListProcesses until removed.
  void AddMachineProcess(const ProcessEntry& entry) { machine_.push_back(entry); }
  void ClearMachineProcesses() { machine_.clear(); }
  const std::vector<StartRecord>& starts() const { return starts_; }
  const std::vector<ProcessId>& kills() const { return kills_; }

 private:
  struct Value {
    uint32_t type = 0;
    std::string bytes;
  };
  struct Child {
    bool running = true;
    int exit_code = -1;
    std::string executable;
  };
  // Hive, key path and value name upper-cased (a to z).
  using RegistryName = std::tuple<RegistryHive, std::string, std::string>;

  bool Scripted() const { return real_ == nullptr || scripted_processes_; }

  System* real_;
  bool scripted_processes_ = false;
  std::string program_path_ = "/zentaflux-test/bin/zentaflux";
  std::map<RegistryName, Value> registry_;
  bool start_fails_ = false;
  int exit_code_ = 0;
  bool keep_running_ = false;
  std::string output_;
  WriteProblemAnswer write_problem_;
  FolderMadeAnswer make_folder_;
  ProcessId next_pid_ = 1000;
  std::map<ProcessId, Child> children_;
  std::vector<StartRecord> starts_;
  std::vector<ProcessId> kills_;
  std::vector<ProcessEntry> machine_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_SYSTEM_H_
