// Data and audio disc compilation.
#include "app/zfdados.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "app/zfutils.h"
#include "console/mftdirs.h"
#include "platform/system.h"

namespace fs = std::filesystem;

std::vector<std::string> CompilationList;
std::string StagingFolder;
std::string DiscName;
char CompilationMode = 'D';
bool CompilationActive = false;
std::vector<std::string> ChosenFileList;

namespace {

// Bytes of the regular files at or below `path` (links count as nothing: they are copied as
// links).
uint64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || fs::is_symlink(status)) return 0;
  if (fs::is_regular_file(status)) {
    const uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
  }
  uint64_t total = 0;
  if (fs::is_directory(status)) {
    fs::recursive_directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code entry_error;
      if (it->is_regular_file(entry_error) && !it->is_symlink(entry_error)) {
        total += it->file_size(entry_error);
      }
    }
  }
  return total;
}

// Copies a file to a name that must not exist yet.
bool CopyNewFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

// An entry's name as the staging folder will hold it.
std::string EntryName(const std::string& entry) {
  std::string name = ExtractAfterLastBackslash(entry);
  if (!name.empty() && name.back() == platform::kPathSeparator) name.pop_back();
  return name;
}

}  // namespace

StagingReport StageEntries(const std::vector<std::string>& entries, const std::string& staging,
                           bool audio) {
  StagingReport report;
  const fs::path root = platform::NativePath(staging);
  std::error_code ec;
  for (const std::string& entry : entries) report.needed += SizeOf(platform::NativePath(entry));
  // An audio disc may hold every file twice: in its folder and in the root.
  if (audio) report.needed *= 2;
  const fs::space_info space = fs::space(root, ec);
  report.available = ec ? 0 : space.available;
  if (ec || report.needed > report.available) {
    report.no_space = true;
    return report;
  }

  // Names as the file system holds them: two names Windows-1252 shows alike may differ.
  std::set<std::string> taken;
  for (const std::string& entry : entries) {
    const bool file = IsExistingFile(entry);
    if (!file && !IsExistingFolder(entry)) {
      report.missing.push_back(entry);
      continue;
    }
    const std::string name = EntryName(entry);
    if (!taken.insert(platform::NativePath(name)).second) {
      report.duplicates.push_back(name);
      continue;
    }
    if (file ? !CopyNewFile(platform::NativePath(entry), root / platform::NativePath(name))
             : !CopyFolderTree(entry, staging)) {
      report.failed.push_back(entry);
    }
  }

  if (audio && report.failed.empty()) {
    std::vector<ListedFile> files;
    ListFilesRecursive(staging, files);
    const size_t prefix = staging.size() + 1;
    for (const ListedFile& file : files) {
      const std::string relative = file.path.substr(prefix);
      if (relative.find(platform::kPathSeparator) == std::string::npos) continue;  // in the root
      const fs::path source = file.path_on_disk;
      if (!taken.insert(source.filename().string()).second) {
        report.duplicates.push_back(relative);
      } else if (!CopyNewFile(source, root / source.filename())) {
        report.failed.push_back(relative);
      }
    }
  }
  report.ok = report.failed.empty();
  return report;
}

std::vector<std::string> CompilationBurnArguments(char mode, const std::string& drive_argument,
                                                  const std::string& staging,
                                                  const std::string& name) {
  return {mode == 'A' ? "--burn-audio" : "-burn-data",
          drive_argument,
          "-file:" + staging,
          "-name:" + name,
          "-speed",
          "4",
          "-close",
          "-eject"};
}

void RemoveStagingFolder() {
  if (StagingFolder.empty()) return;
  std::error_code ec;
  fs::remove_all(platform::NativePath(StagingFolder), ec);
  StagingFolder.clear();
}
