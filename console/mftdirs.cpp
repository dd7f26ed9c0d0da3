// Recursive file listing with std::filesystem; each path is kept as the system knows it beside
// its Windows-1252 form.
#include "console/mftdirs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;  // as on disk
  std::string key;   // the name upper-cased in a to z, for the order
  bool is_folder;
};

std::string OrderKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// `ancestors` holds the real paths of the folders being listed, so that a link back into one
// of them is not followed.
void ListFolder(const fs::path& native, const std::string& folder, std::vector<fs::path>& ancestors,
                std::vector<ListedFile>& list) {
  std::error_code ec;
  fs::path real = fs::canonical(native, ec);
  if (ec) return;
  if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end()) return;

  std::vector<Entry> entries;
  for (fs::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    bool is_folder = it->is_directory(type_ec);  // follows links, as the folder bit would show
    std::string name = it->path().filename().string();
    entries.push_back(Entry{name, OrderKey(name), is_folder && !type_ec});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });

  const bool has_separator = !folder.empty() && folder.back() == platform::kPathSeparator;
  const std::string prefix = has_separator ? folder : folder + platform::kPathSeparator;
  ancestors.push_back(real);
  for (const Entry& entry : entries) {
    const std::string path = prefix + platform::ShownFileName(entry.name);
    if (entry.is_folder) {
      ListFolder(native / entry.name, path, ancestors, list);
    } else {
      list.push_back(ListedFile{path, (native / entry.name).string()});
    }
  }
  ancestors.pop_back();
}

}  // namespace

void ListFilesRecursive(const std::string& folder, std::vector<ListedFile>& list) {
  if (folder.empty()) return;
  std::vector<fs::path> ancestors;
  ListFolder(fs::path(platform::NativePath(folder)), folder, ancestors, list);
}

void ListFilesRecursiveOnDisk(const std::string& folder_on_disk, std::vector<ListedFile>& list) {
  if (folder_on_disk.empty()) return;
  std::vector<fs::path> ancestors;
  ListFolder(fs::path(folder_on_disk), platform::ShownFileName(folder_on_disk), ancestors, list);
}
