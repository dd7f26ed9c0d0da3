// Folder listing and the current folder on POSIX: entries come from readdir and are described
// by stat of what they lead to, names stay the bytes the system gave.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// Whether this process may write an entry, from its mode bits: the owner's, the group's or
// everyone's, as the kernel picks them; root may write anything. Who we are is asked once a
// listing.
class WriteRights {
 public:
  WriteRights() : uid_(geteuid()), gid_(getegid()) {
    const int count = getgroups(0, nullptr);
    if (count > 0) {
      groups_.resize(count);
      groups_.resize(std::max(getgroups(count, groups_.data()), 0));
    }
  }
  bool MayWrite(const struct stat& st) const {
    if (uid_ == 0) return true;
    if (st.st_uid == uid_) return (st.st_mode & S_IWUSR) != 0;
    const bool in_group =
        st.st_gid == gid_ || std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end();
    return (st.st_mode & (in_group ? S_IWGRP : S_IWOTH)) != 0;
  }

 private:
  uid_t uid_;
  gid_t gid_;
  std::vector<gid_t> groups_;
};

}  // namespace

namespace {

// The attributes, size and time of an entry from what stat says of it (false: it could not be
// described: a broken link, or one we may not follow).
void Describe(bool described, const struct stat& st, const WriteRights& rights,
              FolderEntry& entry) {
  const bool hidden = (entry.attributes & kAttributeHidden) != 0;
  entry.attributes = 0;
  entry.size = 0;
  if (!described) {
    entry.attributes = kAttributeSystem;
  } else if (S_ISDIR(st.st_mode)) {
    entry.attributes = kAttributeDirectory;
  } else {
    if (!S_ISREG(st.st_mode)) entry.attributes = kAttributeSystem;
    entry.size = static_cast<uint64_t>(st.st_size);
  }
  if (described) {
    if (!rights.MayWrite(st)) entry.attributes |= kAttributeReadOnly;
    entry.write_time = {static_cast<int64_t>(st.st_mtim.tv_sec),
                        static_cast<int32_t>(st.st_mtim.tv_nsec)};
  }
  if (hidden) entry.attributes |= kAttributeHidden;
  entry.detailed = true;
}

}  // namespace

bool PosixSystem::ListFolder(const std::string& folder_on_disk, std::vector<FolderEntry>& entries,
                             const ShownNameFilter& keep, FolderDetail detail) {
  DIR* dir = opendir(folder_on_disk.empty() ? "." : folder_on_disk.c_str());
  if (dir == nullptr) return false;
  const int dir_fd = dirfd(dir);
  const WriteRights rights;
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = ShownFileName(name);
    if (keep && !keep(entry.name)) continue;
    entry.name_on_disk = name;
    if (name[0] == '.') entry.attributes = kAttributeHidden;
    // The kind alone comes with the name, without a call per entry; a link or an unknown kind
    // is described whole.
    const unsigned char type = d->d_type;
    if (detail == FolderDetail::kKind && type != DT_LNK && type != DT_UNKNOWN) {
      if (type == DT_DIR) {
        entry.attributes |= kAttributeDirectory;
      } else if (type != DT_REG) {
        entry.attributes |= kAttributeSystem;
      }
    } else {
      struct stat st;
      Describe(fstatat(dir_fd, d->d_name, &st, 0) == 0, st, rights, entry);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

void PosixSystem::DescribeFolderEntry(const std::string& folder_on_disk, FolderEntry& entry) {
  if (entry.detailed) return;
  const std::string folder = folder_on_disk.empty() ? "." : folder_on_disk;
  struct stat st;
  const bool described = stat((folder + "/" + entry.name_on_disk).c_str(), &st) == 0;
  Describe(described, st, WriteRights(), entry);
}

bool PosixSystem::IsFolderOnDisk(const std::string& path_on_disk) {
  struct stat st;
  return !path_on_disk.empty() && stat(path_on_disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PosixSystem::CurrentFolderOnDisk() {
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

bool PosixSystem::SetCurrentFolderOnDisk(const std::string& folder_on_disk) {
  return !folder_on_disk.empty() && chdir(folder_on_disk.c_str()) == 0;
}

}  // namespace platform
