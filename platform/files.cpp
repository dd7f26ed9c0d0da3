// The program's side of a file replacement; the backend does the file work.
#include "platform/files.h"

#include <mutex>
#include <vector>

#include "platform/window.h"

namespace platform {

bool ReplacementFile::Begin(const std::string& path_cp1252) {
  return BeginOnDisk(NativePath(path_cp1252));
}

namespace {

// Replacements under way. Whatever way the program ends, their temporary files go with it,
// once the programs it started have stopped (the registered end step).
std::mutex g_under_way_mutex;
std::vector<ReplacementFile*> g_under_way;
bool g_end_handler_added = false;

void AbandonEveryReplacement() {
  for (;;) {
    ReplacementFile* file = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_under_way_mutex);
      g_end_handler_added = false;  // the end forgets its handlers once it has run them
      if (g_under_way.empty()) return;
      file = g_under_way.back();
    }
    file->Abandon();  // takes it out of the list
  }
}

void AddUnderWay(ReplacementFile* file) {
  std::lock_guard<std::mutex> lock(g_under_way_mutex);
  g_under_way.push_back(file);
  if (!g_end_handler_added) {
    AddEndHandler(&AbandonEveryReplacement, EndStep::kRemoveFiles);
    g_end_handler_added = true;
  }
}

void RemoveUnderWay(ReplacementFile* file) {
  std::lock_guard<std::mutex> lock(g_under_way_mutex);
  std::erase(g_under_way, file);
}

}  // namespace

bool ReplacementFile::BeginOnDisk(const std::string& path_on_disk, TemporaryName naming) {
  Abandon();
  disk_full_ = false;
  file_ = CurrentSystem().BeginReplacement(path_on_disk, naming, disk_full_);
  if (file_ != nullptr) AddUnderWay(this);
  return file_ != nullptr;
}

bool ReplacementFile::Write(std::string_view bytes) {
  if (!file_) return false;
  const bool ok = file_->Write(bytes);
  if (!ok) disk_full_ = file_->disk_full();
  return ok;
}

AppendResult ReplacementFile::AppendFile(const std::string& source_on_disk,
                                         const std::function<void()>& between_pieces) {
  if (!file_) return AppendResult::kWriteFailed;
  const AppendResult result = file_->AppendFile(source_on_disk, between_pieces);
  if (result == AppendResult::kWriteFailed) disk_full_ = file_->disk_full();
  return result;
}

bool ReplacementFile::Commit(bool sync) {
  if (!file_) return false;
  const bool ok = file_->Commit(sync);
  if (!ok) disk_full_ = file_->disk_full();
  file_.reset();
  RemoveUnderWay(this);
  return ok;
}

void ReplacementFile::Abandon() {
  if (!file_) return;
  file_->Abandon();
  file_.reset();
  RemoveUnderWay(this);
}

bool IsHiddenTemporaryName(std::string_view name) {
  // The six characters and ".zf-" before them end the name or its extension's dot.
  constexpr std::string_view kMark = ".zf-";
  constexpr size_t kRandom = 6;
  const auto ends_in_mark = [&](std::string_view head) {
    if (head.size() < kMark.size() + kRandom) return false;
    for (const char c : head.substr(head.size() - kRandom)) {
      const bool letter_or_digit =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (!letter_or_digit) return false;
    }
    return head.substr(head.size() - kRandom - kMark.size(), kMark.size()) == kMark;
  };
  if (name.empty() || name.front() != '.') return false;
  if (ends_in_mark(name)) return true;
  const size_t dot = name.rfind('.');
  return dot != 0 && ends_in_mark(name.substr(0, dot));
}

std::string MakeHeldFolder(const std::string& parent_cp1252, const std::string& prefix,
                           std::unique_ptr<FolderHold>& hold) {
  hold.reset();
  // Another copy cleaning the same folder may take a new one, not held yet, for a left one: it
  // removes it then, and another is made.
  constexpr int kTries = 4;
  for (int i = 0; i < kTries; ++i) {
    const std::string folder = MakeUniqueFolder(parent_cp1252, prefix);
    if (folder.empty()) return {};
    hold = HoldFolder(NativePath(folder));
    if (hold != nullptr) return folder;
  }
  return {};
}

bool ReplaceFileContents(const std::string& path_on_disk, std::string_view bytes) {
  ReplacementFile file;
  return file.BeginOnDisk(path_on_disk, TemporaryName::kHidden) && file.Write(bytes) &&
         file.Commit(/*sync=*/true);
}

}  // namespace platform
