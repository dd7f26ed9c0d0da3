// File replacement on POSIX: mkstemp beside the target, write, (fsync,) rename, then fsync the
// folder so that the rename itself survives a power cut. Unique folders by mkdtemp.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// While a temporary is written (by us, or by another program through its name), what it holds
// is pushed to the disk every moment from a thread of its own: a sync at the commit then has
// only the last moment's bytes to write, where a gigabyte synced at once takes a good part of
// a second.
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

// The longest part of a name kept in a hidden temporary's name, so that the temporary's name
// stays within the system's limit (255 bytes) whatever the final name's length.
constexpr size_t kLongestKeptStem = 200;

// The temporary's template for mkostemps, and how many bytes after the Xs.
std::string TemporaryTemplate(const std::string& path, TemporaryName naming, int& suffix_length) {
  suffix_length = 0;
  if (naming == TemporaryName::kAppended) return path + ".XXXXXX";
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string suffix = has_extension ? name.substr(dot) : "";
  if (suffix.size() > kLongestKeptStem) return folder + ".zf-XXXXXX";
  suffix_length = static_cast<int>(suffix.size());
  return folder + "." + stem.substr(0, kLongestKeptStem - suffix.size()) + ".zf-XXXXXX" + suffix;
}

bool PosixReplacement::Begin(const std::string& path_on_disk, TemporaryName naming) {
  std::string path = path_on_disk;
  if (path.empty() || path.back() == '/') return false;
  // A file kept as a link elsewhere stays a link: its target is what is replaced.
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    if (target == nullptr) return false;
    path = target;
    free(target);
  }
  int suffix_length = 0;
  std::string temp = TemporaryTemplate(path, naming, suffix_length);
  const int fd = mkostemps(temp.data(), suffix_length, O_CLOEXEC);
  if (fd < 0) {
    disk_full_ = errno == ENOSPC;
    return false;
  }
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
  const int behind_error = write_behind_ ? write_behind_->Stop() : 0;
  write_behind_.reset();
  bool ok = behind_error == 0 && (!sync || fsync(fd_) == 0);
  if (!ok) {
    const int error = behind_error != 0 ? behind_error : errno;
    disk_full_ = error == ENOSPC || error == EDQUOT;
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    if (ok) disk_full_ = errno == ENOSPC || errno == EDQUOT;
    ok = false;
  }
  if (ok) ok = rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  if (sync) {
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return true;
}

void PosixReplacement::Abandon() {
  write_behind_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace

std::unique_ptr<FileReplacement> PosixSystem::BeginReplacement(const std::string& path_on_disk,
                                                               TemporaryName naming,
                                                               bool& disk_full) {
  auto file = std::make_unique<PosixReplacement>();
  if (file->Begin(path_on_disk, naming)) return file;
  disk_full = file->disk_full();
  return nullptr;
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

}  // namespace platform
