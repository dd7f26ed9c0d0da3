// File replacement on POSIX: mkstemp beside the target, write, (fsync,) rename, then fsync the
// folder so that the rename itself survives a power cut (a failure of that the commit's too).
// Unique folders by mkdtemp. Whether a folder takes a file: an unnamed file (O_TMPFILE) given
// room by fallocate. Renaming without replacing by renameat2, or where a file system cannot, by
// a second name made exclusively.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// While a temporary is written (by us, or by another program through its name), what it holds
// is pushed to the disk from a thread of its own each time it has grown by 4 MiB (looked at ten
// times a second): a sync at the commit then has at most those last mebibytes to write, where
// a gigabyte synced at once takes a good part of a second.
class WriteBehind {
 public:
  explicit WriteBehind(int fd) : fd_(fd) {
    try {
      thread_ = std::thread(&WriteBehind::Run, this);
    } catch (const std::system_error&) {
      // Without the thread, the commit's sync does it all.
    }
  }
  ~WriteBehind() { Stop(); }
  // Ends the thread (after the sync under way); the errno of a sync that failed, or 0.
  int Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  static constexpr auto kMoment = std::chrono::milliseconds(100);
  static constexpr off_t kWorthASync = 4 << 20;  // bytes grown since the last sync

  void Run() {
    off_t synced = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kMoment, [this] { return stopping_; })) {
      lock.unlock();
      struct stat now {};
      if (fstat(fd_, &now) == 0 && now.st_size - synced >= kWorthASync) {
        if (fdatasync(fd_) != 0) {
          // Told at the commit (this sync took the error: the next would not see it).
          error_ = errno;
          return;
        }
        synced = now.st_size;
      }
      lock.lock();
    }
  }

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int error_ = 0;  // written by the thread only, read once it has ended
  std::thread thread_;
};

class PosixReplacement : public FileReplacement {
 public:
  ~PosixReplacement() override { Abandon(); }
  bool Begin(const std::string& path_on_disk, TemporaryName naming);
  const std::string& temporary_path() const override { return temp_; }
  bool Write(std::string_view bytes) override;
  AppendResult AppendFile(const std::string& source_on_disk,
                          const std::function<void()>& between_pieces) override;
  bool Commit(bool sync) override;
  void Abandon() override;
  bool disk_full() const override { return disk_full_; }

 private:
  int fd_ = -1;
  std::string path_, temp_;
  bool disk_full_ = false;
  std::unique_ptr<WriteBehind> write_behind_;  // while fd_ is open
};

// How a commit makes its rename sure on the disk (SetFolderSync).
FolderSync g_folder_sync = &fsync;

// The longest part of the target's name a hidden temporary's name keeps, so that it stays
// within the system's limit (255 bytes) whatever the target's name.
constexpr size_t kLongestKeptTemporaryStem = 200;

// What an error of making or writing a file says of its folder.
WriteProblem ProblemOfError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return WriteProblem::kNoRoom;
    case EACCES:
    case EPERM:
    case EROFS:
      return WriteProblem::kNoPermission;
    case ENOENT:
    case ENOTDIR:
      return WriteProblem::kFolderGone;
    default:
      return WriteProblem::kNone;
  }
}

// The temporary's template for mkostemps, and how many bytes after the Xs.
std::string TemporaryTemplate(const std::string& path, TemporaryName naming, int& suffix_length) {
  suffix_length = 0;
  if (naming == TemporaryName::kAppended) return path + ".XXXXXX";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (naming == TemporaryName::kHidden) {
    return folder + "." + name.substr(0, kLongestKeptTemporaryStem) + ".zf-XXXXXX";
  }
  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string suffix = has_extension ? name.substr(dot) : "";
  if (suffix.size() > kLongestKeptTemporaryStem) return folder + ".zf-XXXXXX";
  suffix_length = static_cast<int>(suffix.size());
  return folder + "." + stem.substr(0, kLongestKeptTemporaryStem - suffix.size()) + ".zf-XXXXXX" +
         suffix;
}

// Whether `name` is what mkostemps makes of `pattern`: the same bytes, the six Xs before the
// suffix letters or digits.
bool MadeFromTemplate(const std::string& name, const std::string& pattern, int suffix_length) {
  if (name.size() != pattern.size()) return false;
  const size_t random = pattern.size() - static_cast<size_t>(suffix_length) - 6;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i < random || i >= random + 6) {
      if (c != pattern[i]) return false;
    } else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Opens `path` when it is what a killed program left: this user's entry of the kind asked
// (S_IFREG, S_IFDIR; never a link) that nobody holds. One is told from one in use by its lock:
// whoever uses it (a replacement its temporary, a held folder's holders) holds it locked for as
// long as it lives, and the system lets go of the lock when the program dies. The descriptor,
// locked against every holder until it is closed, or -1.
int OpenLeftEntry(const std::string& path, mode_t kind) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                                        (kind == S_IFDIR ? O_DIRECTORY : 0));
  if (fd < 0) return -1;
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) == 0 && (opened.st_mode & S_IFMT) == kind && opened.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
      named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
    return fd;
  }
  close(fd);
  return -1;
}

// Removes the temporaries of `pattern` (the path's template) that a program killed while
// writing left in the folder: this user's plain files of exactly that form that no replacement
// holds.
void RemoveLeftTemporariesOf(const std::string& pattern, int suffix_length) {
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!MadeFromTemplate(entry->d_name, name, suffix_length)) continue;
    const std::string path = (slash == std::string::npos ? "" : folder) + entry->d_name;
    const int fd = OpenLeftEntry(path, S_IFREG);
    if (fd < 0) continue;
    unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

// The file a replacement of `path_on_disk` replaces: a file kept as a link elsewhere stays a
// link, its target is what is replaced. False for no file name, or a link leading nowhere.
bool ReplacedPath(const std::string& path_on_disk, std::string& path) {
  path = path_on_disk;
  if (path.empty() || path.back() == '/') return false;
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    if (target == nullptr) return false;
    path = target;
    free(target);
  }
  return true;
}

bool PosixReplacement::Begin(const std::string& path_on_disk, TemporaryName naming) {
  std::string path;
  if (!ReplacedPath(path_on_disk, path)) return false;
  int suffix_length = 0;
  std::string temp = TemporaryTemplate(path, naming, suffix_length);
  if (naming != TemporaryName::kAppended) RemoveLeftTemporariesOf(temp, suffix_length);
  const int fd = mkostemps(temp.data(), suffix_length, O_CLOEXEC);
  if (fd < 0) {
    disk_full_ = ProblemOfError(errno) == WriteProblem::kNoRoom;
    return false;
  }
  // Held while the replacement lives: the mark of a temporary under way (RemoveLeftTemporariesOf).
  flock(fd, LOCK_EX | LOCK_NB);
  // A new file gets the permissions a plain create would give it; an old one keeps its own.
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) {
    fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  fd_ = fd;
  path_ = path;
  temp_ = temp;
  write_behind_ = std::make_unique<WriteBehind>(fd_);
  return true;
}

bool PosixReplacement::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      disk_full_ = n == 0 || errno == ENOSPC || errno == EDQUOT;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

AppendResult PosixReplacement::AppendFile(const std::string& source_on_disk,
                                          const std::function<void()>& between_pieces) {
  if (fd_ < 0) return AppendResult::kWriteFailed;
  const int in = open(source_on_disk.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT ? AppendResult::kMissing : AppendResult::kReadFailed;
  constexpr size_t kPiece = 8 << 20;
  constexpr size_t kBlock = 128 << 10;
  AppendResult result = AppendResult::kAppended;
  // The kernel's copy spares passing every byte through this process; between two file
  // systems, or where a file system cannot, plain reads and writes (of cat's size) go on from
  // where it stopped.
  bool kernel_copy = true;
  std::unique_ptr<char[]> block;
  size_t since_call = 0;
  for (;;) {
    if (since_call >= kPiece) {
      since_call = 0;
      if (between_pieces) between_pieces();
    }
    if (kernel_copy) {
      const ssize_t n = copy_file_range(in, nullptr, fd_, nullptr, kPiece, 0);
      if (n > 0) {
        since_call += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        disk_full_ = errno != EFBIG;
        result = AppendResult::kWriteFailed;
        break;
      }
      // At the end it gives 0, and so does a file system that will not copy (a file whose
      // size says 0, as in /proc): the plain reads below tell which.
      kernel_copy = false;
      block = std::make_unique<char[]>(kBlock);
      continue;
    }
    const ssize_t n = read(in, block.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = AppendResult::kReadFailed;
      break;
    }
    if (n == 0) break;
    if (!Write(std::string_view(block.get(), static_cast<size_t>(n)))) {
      result = AppendResult::kWriteFailed;
      break;
    }
    since_call += static_cast<size_t>(n);
  }
  close(in);
  return result;
}

bool PosixReplacement::Commit(bool sync) {
  if (fd_ < 0) return false;
  int error = write_behind_ ? write_behind_->Stop() : 0;
  write_behind_.reset();
  if (error == 0 && sync && fsync(fd_) != 0) error = errno;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && error == 0) error = errno;
  // The folder is opened before the rename, so that one that cannot be synced (no right to
  // read it) fails the commit while the old file is still there.
  int folder = -1;
  if (error == 0 && sync) {
    const size_t slash = path_.rfind('/');
    const std::string name = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    folder = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) error = errno;
  }
  if (error == 0 && rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0 && folder >= 0) {
    // The new file holds the name now and the old one is gone: a failed sync leaves them so,
    // only the name may not outlive a power cut. The commit has failed all the same; the file
    // stays.
    if (g_folder_sync(folder) != 0) error = errno;
  } else if (error != 0) {
    unlink(temp_.c_str());
  }
  if (folder >= 0) close(folder);
  temp_.clear();
  if (error != 0) disk_full_ = error == ENOSPC || error == EDQUOT;
  return error == 0;
}

void PosixReplacement::Abandon() {
  write_behind_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace

void PosixSystem::RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) {
  std::string path;
  if (naming == TemporaryName::kAppended || !ReplacedPath(path_on_disk, path)) return;
  int suffix_length = 0;
  const std::string pattern = TemporaryTemplate(path, naming, suffix_length);
  RemoveLeftTemporariesOf(pattern, suffix_length);
}

std::unique_ptr<FileReplacement> PosixSystem::BeginReplacement(const std::string& path_on_disk,
                                                               TemporaryName naming,
                                                               bool& disk_full) {
  auto file = std::make_unique<PosixReplacement>();
  if (file->Begin(path_on_disk, naming)) return file;
  disk_full = file->disk_full();
  return nullptr;
}

FolderSync SetFolderSync(FolderSync sync) {
  const FolderSync replaced = g_folder_sync;
  g_folder_sync = sync;
  return replaced;
}

namespace {

// Whether `room` is more than the disk has left for users (f_bavail): root's reserve is not
// counted on, by root either.
bool BeyondWhatUsersHave(const struct statvfs& disk, uint64_t room) {
  return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < room;
}

// FolderWriteProblem for a folder that exists.
WriteProblem ProblemOfFolder(const std::string& folder, uint64_t room) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return ProblemOfError(error);
    // A file system without unnamed files: the folder's rights and the disk's free room (where
    // a quota does not show).
    if (access(folder.c_str(), W_OK | X_OK) != 0) return ProblemOfError(errno);
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && BeyondWhatUsersHave(disk, room)) {
      return WriteProblem::kNoRoom;
    }
    return WriteProblem::kNone;
  }
  // More than the disk has left for users is no room, said without asking: the system would
  // give the file every block it could before failing, and every other writer on that disk
  // would fail meanwhile. Within that, a quota shows only by asking: one that falls short is
  // filled for that moment, which only this user's other writes meet.
  struct statvfs disk {};
  if (room > 0 && fstatvfs(fd, &disk) == 0 && BeyondWhatUsersHave(disk, room)) {
    close(fd);
    return WriteProblem::kNoRoom;
  }
  const int error = room > 0 ? posix_fallocate(fd, 0, static_cast<off_t>(room)) : 0;
  close(fd);
  return error == ENOSPC || error == EDQUOT ? WriteProblem::kNoRoom : WriteProblem::kNone;
}

}  // namespace

WriteProblem PosixSystem::FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) {
  const std::string folder = folder_on_disk.empty() ? "." : folder_on_disk;
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ProblemOfFolder(folder, room);
  return WriteProblem::kFolderGone;
}

FolderMade PosixSystem::MakeFolder(const std::string& folder_on_disk) {
  if (mkdir(folder_on_disk.c_str(), 0777) == 0) return FolderMade::kMade;
  const int error = errno;
  struct stat st {};
  if (error == EEXIST && stat(folder_on_disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return FolderMade::kMade;
  }
  return error == ENOSPC || error == EDQUOT ? FolderMade::kNoRoom : FolderMade::kFailed;
}

namespace {

// Whether the entry a rename did not find is gone: another program renamed or removed it first.
RenameResult MissingOr(const char* from, RenameResult otherwise) {
  struct stat entry {};
  return lstat(from, &entry) != 0 && errno == ENOENT ? RenameResult::kMissing : otherwise;
}

}  // namespace

RenameResult PosixSystem::RenameWithoutReplacing(const std::string& from_on_disk,
                                                 const std::string& to_on_disk) {
  if (renameat2(AT_FDCWD, from_on_disk.c_str(), AT_FDCWD, to_on_disk.c_str(), RENAME_NOREPLACE) ==
      0) {
    return RenameResult::kRenamed;
  }
  if (errno == EEXIST) return RenameResult::kNameTaken;
  // Some file systems (network ones) cannot rename without replacing in one step.
  if (errno == EINVAL || errno == ENOSYS) return RenameThroughANewName(from_on_disk, to_on_disk);
  return MissingOr(from_on_disk.c_str(), RenameResult::kFailed);
}

RenameResult RenameThroughANewName(const std::string& from_on_disk, const std::string& to_on_disk) {
  const char* from = from_on_disk.c_str();
  const char* to = to_on_disk.c_str();
  const auto taken_or_failed = [from] {
    return errno == EEXIST ? RenameResult::kNameTaken : MissingOr(from, RenameResult::kFailed);
  };
  struct stat entry {};
  if (lstat(from, &entry) != 0) return MissingOr(from, RenameResult::kFailed);
  // A folder has one name: it moves over an empty folder made under the new one.
  if (S_ISDIR(entry.st_mode)) {
    if (mkdir(to, 0700) != 0) return taken_or_failed();
    if (rename(from, to) == 0) return RenameResult::kRenamed;
    const RenameResult failed = MissingOr(from, RenameResult::kFailed);
    rmdir(to);  // only while empty: then it is still the one made here
    return failed;
  }
  // Anything else gets a second name (a link gets one itself, not what it leads to).
  if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0) return taken_or_failed();
  if (unlink(from) == 0) return RenameResult::kRenamed;
  // Another program took the old name meanwhile: what it holds under its own name is the one
  // kept, not a second name of ours.
  const RenameResult failed = MissingOr(from, RenameResult::kFailed);
  unlink(to);
  return failed;
}

std::string PosixSystem::MakeUniqueFolder(const std::string& parent_cp1252,
                                          const std::string& prefix) {
  std::string native = NativePath(parent_cp1252);
  if (native.empty()) return {};
  if (native.back() != '/') native += '/';
  native += NativePath(prefix) + "XXXXXX";
  if (mkdtemp(native.data()) == nullptr) return {};
  return ProgramText(native);
}

namespace {

// A shared lock on the folder: its holders (the program that made it, the burner reading it) may
// be many, and the removal of a left folder takes it whole (OpenLeftEntry).
class PosixFolderHold : public FolderHold {
 public:
  explicit PosixFolderHold(int fd) : fd_(fd) {}
  ~PosixFolderHold() override { close(fd_); }
  PosixFolderHold(const PosixFolderHold&) = delete;
  PosixFolderHold& operator=(const PosixFolderHold&) = delete;

 private:
  const int fd_;
};

}  // namespace

std::unique_ptr<FolderHold> PosixSystem::HoldFolder(const std::string& folder_on_disk) {
  const int fd = open(folder_on_disk.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto hold = std::make_unique<PosixFolderHold>(fd);
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    // Taken whole: being removed as a left folder. Any other failure is a file system that keeps
    // no locks, where no folder is taken for a left one either.
    if (errno == EWOULDBLOCK) return nullptr;
    return hold;
  }
  // Removed as a left folder between the opening and the lock: its name is gone, or another's.
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0 || stat(folder_on_disk.c_str(), &named) != 0 ||
      named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
    return nullptr;
  }
  return hold;
}

void PosixSystem::RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) {
  const std::string pattern = prefix + "XXXXXX";
  const std::string parent = parent_on_disk.empty() ? "." : parent_on_disk;
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!MadeFromTemplate(entry->d_name, pattern, 0)) continue;
    const std::string path = parent + (parent.back() == '/' ? "" : "/") + entry->d_name;
    const int fd = OpenLeftEntry(path, S_IFDIR);
    if (fd < 0) continue;
    // Held whole meanwhile, so that nobody begins to read it. The folder is private (mkdtemp):
    // only this user could have put a link in it, and a link is removed, never followed.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    close(fd);
  }
  closedir(dir);
}

}  // namespace platform
