// Folder listing and the current folder on POSIX: entries come from readdir and are described
// by stat of what they lead to, names stay the bytes the system gave.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/system.h"

namespace platform {
namespace {

// Whether this process may write the entry, from its mode bits (the owner's, the group's or
// everyone's, as the kernel picks them; root may write anything).
bool MayWrite(const struct stat& st) {
  const uid_t uid = geteuid();
  if (uid == 0) return true;
  if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
  if (st.st_gid == getegid()) return (st.st_mode & S_IWGRP) != 0;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == st.st_gid) return (st.st_mode & S_IWGRP) != 0;
  }
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

bool ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries) {
  DIR* dir = opendir(folder_on_disk.empty() ? "." : folder_on_disk.c_str());
  if (dir == nullptr) return false;
  const int dir_fd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name_on_disk = name;
    entry.name = ShownFileName(name);
    struct stat st;
    const bool described = fstatat(dir_fd, d->d_name, &st, 0) == 0;
    if (!described) {
      entry.attributes = kAttributeSystem;  // a broken link, or one we may not follow
    } else if (S_ISDIR(st.st_mode)) {
      entry.attributes = kAttributeDirectory;
    } else {
      if (!S_ISREG(st.st_mode)) entry.attributes = kAttributeSystem;
      entry.size = static_cast<uint64_t>(st.st_size);
    }
    if (described) {
      if (!MayWrite(st)) entry.attributes |= kAttributeReadOnly;
      entry.write_time = {static_cast<int64_t>(st.st_mtim.tv_sec),
                          static_cast<int32_t>(st.st_mtim.tv_nsec)};
    }
    if (name[0] == '.') entry.attributes |= kAttributeHidden;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

bool IsFolderOnDisk(const std::string& path_on_disk) {
  struct stat st;
  return !path_on_disk.empty() && stat(path_on_disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolderOnDisk() {
  std::string buffer(4096, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.assign(buffer.size() * 2, '\0');
  }
}

bool SetCurrentFolderOnDisk(const std::string& folder_on_disk) {
  return !folder_on_disk.empty() && chdir(folder_on_disk.c_str()) == 0;
}

std::string ShownFileName(const std::string& name_on_disk) {
  std::string shown = ProgramText(name_on_disk);
  for (char& c : shown) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return shown;
}

}  // namespace platform
