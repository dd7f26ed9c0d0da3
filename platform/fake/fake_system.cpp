/*
 * Answers registry queries from a map held in memory, and process calls either from a table of
 * scripted children or from the real system. Scripted children are added by StartProcess, marked
 * ended by KillProcess or EndProcess, and forgotten once WaitProcess or CollectWhenEnded has taken
 * them. File and folder calls go to the real system when there is one and otherwise return a
 * failure or empty result, except that FolderWriteProblem then reports no problem. Two of them,
 * FolderWriteProblem and MakeFolder, ask a test's hook first.
 */
#include "platform/fake/fake_system.h"

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/files.h"

namespace platform {
namespace {

// Gives the one spelling used for both storing and looking up, so case and trailing backslashes
// make no difference: "Software\Abc\" becomes "SOFTWARE\ABC".
std::string KeyName(const std::string& key_path) {
  std::string key = UpperAscii(key_path);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

bool FakeSystem::RegistryKeyExists(RegistryHive hive, const std::string& key_path) {
  const std::string key = KeyName(key_path);
  // This key exists even with an empty map, because QueryRegistryValue can answer its values
  // without any being set.
  if (hive == RegistryHive::kCurrentUser && key == UpperAscii(kShellFoldersKey)) return true;
  // Keys are not stored by themselves: one exists only while a value is stored under exactly that
  // path. A value under "A\B" does not make "A" exist.
  for (const auto& [name, value] : registry_) {
    if (std::get<0>(name) == hive && std::get<1>(name) == key) return true;
  }
  return false;
}

bool FakeSystem::QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                                    const std::string& value_name, uint32_t& type,
                                    std::string& data) {
  const std::string key = KeyName(key_path);
  // Stored values are looked up first, so a test can override a shell folder.
  const auto it = registry_.find({hive, key, UpperAscii(value_name)});
  if (it != registry_.end()) {
    type = it->second.type;
    data = it->second.bytes;
    return true;
  }
  std::string folder;
  if (hive == RegistryHive::kCurrentUser && key == UpperAscii(kShellFoldersKey) &&
      UserShellFolder(value_name, folder)) {
    type = kRegistryString;
    // The terminating zero is part of the data, just as SetRegistryString stores it: a folder of
    // 10 characters gives 11 bytes.
    data = folder + '\0';
    return true;
  }
  return false;
}

void FakeSystem::SetRegistryString(RegistryHive hive, const std::string& key_path,
                                   const std::string& value_name, const std::string& text) {
  SetRegistryValue(hive, key_path, value_name, kRegistryString, text + '\0');
}

void FakeSystem::SetRegistryValue(RegistryHive hive, const std::string& key_path,
                                  const std::string& value_name, uint32_t type,
                                  const std::string& bytes) {
  registry_[{hive, KeyName(key_path), UpperAscii(value_name)}] = Value{type, bytes};
}

ProcessId FakeSystem::StartProcess(const std::vector<std::string>& argv,
                                   const ProcessOptions& options) {
  if (!Scripted()) return real_->StartProcess(argv, options);
  // A refused start returns 0, uses up no id and leaves no record in starts_.
  if (start_fails_ || argv.empty() || argv[0].empty()) return 0;
  const ProcessId pid = next_pid_++;
  // Whether it runs and its exit code are fixed here; changing the settings later affects only
  // processes started afterwards.
  children_[pid] = Child{keep_running_, keep_running_ ? -1 : exit_code_, argv[0]};
  starts_.push_back({argv, options, pid});
  return pid;
}

bool FakeSystem::IsProcessIdRunning(ProcessId pid) {
  if (!Scripted()) return real_->IsProcessIdRunning(pid);
  const auto it = children_.find(pid);
  return it != children_.end() && it->second.running;
}

bool FakeSystem::WaitProcessFor(ProcessId pid, uint32_t milliseconds) {
  if (!Scripted()) return real_->WaitProcessFor(pid, milliseconds);
  // A scripted process ends only when the test says: the wait lasts its whole time on the
  // program's clock (a fake clock's sleep hook may end the process meanwhile).
  if (IsProcessIdRunning(pid)) Sleep(milliseconds);
  // Asked again because the clock's hook may have ended the process during the sleep. An id that
  // is unknown or already ended gives true without sleeping.
  return !IsProcessIdRunning(pid);
}

bool FakeSystem::KillProcess(ProcessId pid, bool force) {
  if (!Scripted()) return real_->KillProcess(pid, force);
  const auto it = children_.find(pid);
  // Only a running child can be killed, so a second kill returns false and is not added to kills_.
  // The force flag makes no difference to a scripted process.
  if (it == children_.end() || !it->second.running) return false;
  kills_.push_back(pid);
  it->second.running = false;
  it->second.exit_code = -1;  // ended by a signal
  return true;
}

int FakeSystem::WaitProcess(ProcessId pid) {
  if (!Scripted()) return real_->WaitProcess(pid);
  const auto it = children_.find(pid);
  // Waiting removes the child, so a second wait for the same id ends here with -1. A killed child
  // gives -1 too, from its stored code.
  if (it == children_.end()) return -1;
  // Nothing else would ever end it: a wait for a running fake ends it with code 0.
  const int code = it->second.running ? 0 : it->second.exit_code;
  children_.erase(it);
  return code;
}

void FakeSystem::CollectWhenEnded(ProcessId pid) {
  if (!Scripted()) return real_->CollectWhenEnded(pid);
  // Forgets the child at once, even one still running; from then on it counts as not running and
  // EndProcess has no effect on it.
  children_.erase(pid);
}

// Looks only at scripted children, so the id of a real process is ignored.
void FakeSystem::EndProcess(ProcessId pid, int exit_code) {
  const auto it = children_.find(pid);
  if (it == children_.end()) return;
  it->second.running = false;
  it->second.exit_code = exit_code;
}

std::vector<ProcessEntry> FakeSystem::ListProcesses() {
  if (!Scripted()) return real_->ListProcesses();
  // Machine processes come first, in the order added, then the running children by rising id. Both
  // are listed only while processes are scripted.
  std::vector<ProcessEntry> entries = machine_;
  for (const auto& [pid, child] : children_) {
    if (child.running) entries.push_back({pid, child.executable});
  }
  return entries;
}

std::unique_ptr<FileReplacement> FakeSystem::BeginReplacement(const std::string& path_on_disk,
                                                              TemporaryName naming,
                                                              bool& disk_full) {
  // Without a real system disk_full is left as the caller set it.
  if (real_ == nullptr) return nullptr;
  return real_->BeginReplacement(path_on_disk, naming, disk_full);
}

void FakeSystem::RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) {
  if (real_ != nullptr) real_->RemoveLeftTemporaries(path_on_disk, naming);
}

WriteProblem FakeSystem::FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) {
  if (write_problem_) {
    // The hook may answer for some folders and return nothing for others, which then get the real
    // system's answer.
    const std::optional<WriteProblem> answer = write_problem_(folder_on_disk, room);
    if (answer) return *answer;
  }
  return real_ != nullptr ? real_->FolderWriteProblem(folder_on_disk, room) : WriteProblem::kNone;
}

std::string FakeSystem::TakeProcessOutput(ProcessId pid) {
  if (!Scripted()) return real_->TakeProcessOutput(pid);
  // The text is neither tied to the id nor used up: repeated calls, even for an unknown id, return
  // it again.
  return output_;
}

FolderMade FakeSystem::MakeFolder(const std::string& folder_on_disk) {
  if (make_folder_) {
    const std::optional<FolderMade> answer = make_folder_(folder_on_disk);
    if (answer) return *answer;
  }
  return real_ != nullptr ? real_->MakeFolder(folder_on_disk) : FolderMade::kFailed;
}

std::string FakeSystem::MakeUniqueFolder(const std::string& parent_cp1252,
                                         const std::string& prefix) {
  return real_ != nullptr ? real_->MakeUniqueFolder(parent_cp1252, prefix) : std::string();
}

std::unique_ptr<FolderHold> FakeSystem::HoldFolder(const std::string& folder_on_disk) {
  return real_ != nullptr ? real_->HoldFolder(folder_on_disk) : nullptr;
}

void FakeSystem::RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) {
  if (real_ != nullptr) real_->RemoveLeftFolders(parent_on_disk, prefix);
}

RenameResult FakeSystem::RenameWithoutReplacing(const std::string& from_on_disk,
                                                const std::string& to_on_disk) {
  return real_ != nullptr ? real_->RenameWithoutReplacing(from_on_disk, to_on_disk)
                          : RenameResult::kFailed;
}

bool FakeSystem::ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                            const ShownNameFilter& keep, FolderDetail detail) {
  // Without a real system this returns false and leaves entries untouched.
  return real_ != nullptr && real_->ListFolder(folder_on_disk, entries, keep, detail);
}

void FakeSystem::DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) {
  if (real_ != nullptr) real_->DescribeFolderEntry(folder_on_disk, entry);
}

bool FakeSystem::IsFolderOnDisk(const std::string& path_on_disk) {
  return real_ != nullptr && real_->IsFolderOnDisk(path_on_disk);
}

std::string FakeSystem::CurrentFolderOnDisk() {
  return real_ != nullptr ? real_->CurrentFolderOnDisk() : std::string();
}

bool FakeSystem::SetCurrentFolderOnDisk(const std::string& folder_on_disk) {
  return real_ != nullptr && real_->SetCurrentFolderOnDisk(folder_on_disk);
}

}  // namespace platform
