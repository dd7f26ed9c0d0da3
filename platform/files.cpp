// The program's side of a file replacement; the backend does the file work.
#include "platform/files.h"

namespace platform {

bool ReplacementFile::Begin(const std::string& path_cp1252) {
  return BeginOnDisk(NativePath(path_cp1252));
}

bool ReplacementFile::BeginOnDisk(const std::string& path_on_disk, TemporaryName naming) {
  Abandon();
  disk_full_ = false;
  file_ = CurrentSystem().BeginReplacement(path_on_disk, naming, disk_full_);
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
  return ok;
}

void ReplacementFile::Abandon() {
  if (file_) file_->Abandon();
  file_.reset();
}

bool ReplaceFileContents(const std::string& path_on_disk, std::string_view bytes) {
  ReplacementFile file;
  return file.BeginOnDisk(path_on_disk) && file.Write(bytes) && file.Commit(/*sync=*/true);
}

}  // namespace platform
