// Writing a file so that it is never seen half written: the new contents go to a temporary
// file in the same folder, which replaces the old file only once it is complete. Making a
// temporary folder under a name nobody can take first, held while in use so that one a killed
// program left can be found and removed. All are system services (platform/system.h); what is
// here is the program's side of them.
#ifndef ZENTAFLUX_PLATFORM_FILES_H_
#define ZENTAFLUX_PLATFORM_FILES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

// How appending a whole file went.
enum class AppendResult {
  kAppended,     // every byte of it
  kMissing,      // there is no such file: nothing was appended
  kReadFailed,   // it could not be opened or read to its end
  kWriteFailed,  // what was read could not all be written
};

// How the temporary file beside the target is named. The Xs are six letters or digits.
enum class TemporaryName {
  kAppended,  // "<name>.XXXXXX"
  // ".<stem>.zf-XXXXXX.<extension>": hidden from listings, and a program that picks the file's
  // format by its extension (the converter) still finds it there. One of the same target that
  // a killed program left behind (no replacement holds it) is removed when the target is next
  // begun.
  kHiddenKeepingExtension,
  // ".<name>.zf-XXXXXX": hidden, and of a form only this program makes, so that one a killed
  // save left can be told from the user's own files beside it (RemoveLeftTemporaries).
  kHidden,
};

// How renaming without replacing went.
enum class RenameResult {
  kRenamed,
  kNameTaken,  // something has the new name already: nothing was renamed
  kMissing,    // nothing has the old name (any more): another program took it first
  kFailed,     // no right, no folder for the new name, or the system cannot: nothing was renamed
};

// How making a folder went.
enum class FolderMade {
  kMade,    // the folder is there: made now, or there already
  kNoRoom,  // the disk, or the user's quota, has no room left for one (no block, no inode)
  kFailed,  // anything else: no folder above it, something else holding its name or the way
            // to it, no right to write above it, a name too long
};

// What keeps a file from being written in a folder.
enum class WriteProblem {
  kNone,          // a new file of the room asked for would go in now
  kFolderGone,    // the folder does not exist (any more)
  kNoRoom,        // the disk, or the user's quota, has not that much room left
  kNoPermission,  // the user may not make files there (its rights, a locked folder, a read-only
                  // disk)
};

// A backend's side of one file being replaced (System::BeginReplacement makes it): the
// temporary file, written, then renamed over the target or removed.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  virtual const std::string& temporary_path() const = 0;
  virtual bool Write(std::string_view bytes) = 0;
  virtual AppendResult AppendFile(const std::string& source_on_disk,
                                  const std::function<void()>& between_pieces) = 0;
  virtual bool Commit(bool sync) = 0;
  virtual void Abandon() = 0;
  virtual bool disk_full() const = 0;
};

// A file written piece by piece that replaces `path` only when it is complete: until Commit
// the pieces go to a temporary file beside it (named as TemporaryName says), which is removed
// when the writing is abandoned (and when the object goes away uncommitted). Another program
// may write the temporary file instead (it is made empty, to be written by its name).
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile() { Abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the temporary file; false when it cannot be made there (no folder, no right). The
  // path is a program text (a name the user typed); BeginOnDisk takes the system's bytes.
  bool Begin(const std::string& path_cp1252);
  bool BeginOnDisk(const std::string& path_on_disk,
                   TemporaryName naming = TemporaryName::kAppended);
  // The temporary file's path while a replacement is under way; empty otherwise.
  std::string temporary_path() const { return file_ ? file_->temporary_path() : std::string(); }
  // Appends bytes; false when they could not all be written (the disk full, a failing disk).
  bool Write(std::string_view bytes);
  // Appends the whole file `source_on_disk` (a path as the system knows it), copied by the
  // system itself where it can (as cat does), else read and written in pieces.
  // `between_pieces`, when given, is called every few mebibytes (to keep a window answering).
  AppendResult AppendFile(const std::string& source_on_disk,
                          const std::function<void()>& between_pieces = nullptr);
  // Closes the file and renames it over `path`; with `sync` it is on the disk first, and the
  // rename is made sure by a sync of the folder after it. False on any failure: the temporary
  // file is then removed and the old file untouched, but for a failed sync of the folder, which
  // comes after the rename: the new file then holds the name (the old one is gone), and only
  // the name may not outlive a power cut.
  bool Commit(bool sync);
  // Removes the temporary file; the old file stays as it was.
  void Abandon();
  // Whether the last failure was a full disk.
  bool disk_full() const { return disk_full_; }

 private:
  std::unique_ptr<FileReplacement> file_;  // the system's, while a replacement is under way
  bool disk_full_ = false;
};

// Whether a new file of `room` bytes could be written in the folder now, by this user: the
// system is asked to set that room aside for a file of no name, so that a quota counts as a
// full disk does. A folder that does not exist (or a file in its place) is kFolderGone.
inline WriteProblem FolderWriteProblem(const std::string& folder_on_disk, uint64_t room) {
  return CurrentSystem().FolderWriteProblem(folder_on_disk, room);
}

// Makes the folder `folder_on_disk` (the system's bytes), one level only: the folder above it
// must exist. Nothing is made when it cannot be.
inline FolderMade MakeFolder(const std::string& folder_on_disk) {
  return CurrentSystem().MakeFolder(folder_on_disk);
}

// Whether a file's name has the form of the hidden temporaries (".<stem>.zf-XXXXXX.<extension>",
// ".<name>.zf-XXXXXX" or ".zf-XXXXXX", the Xs letters and digits): one a killed program left is
// not the user's file to convert.
bool IsHiddenTemporaryName(std::string_view name);

// Replaces the file `path_on_disk` (the system's bytes; created when missing) with `bytes`,
// written first to a temporary named as TemporaryName::kHidden says, and synced. False on
// failure, with no temporary file left behind and the old file as it was, but when only the
// folder's sync failed (ReplacementFile::Commit): the new contents then hold the name.
bool ReplaceFileContents(const std::string& path_on_disk, std::string_view bytes);

// Makes a new folder in `parent_cp1252` named `prefix` and six random characters, open to this
// user only (mkdtemp); its path, or empty when it could not be made.
inline std::string MakeUniqueFolder(const std::string& parent_cp1252, const std::string& prefix) {
  return CurrentSystem().MakeUniqueFolder(parent_cp1252, prefix);
}

// A backend's hold on a folder (System::HoldFolder makes it), let go of when it goes away. While
// one lives, in this program, another copy of it or the burner, RemoveLeftFolders passes the
// folder by; the system lets go of it when its process ends, however it ends.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
};

// Holds the folder `folder_on_disk` (the system's bytes; a link to one holds what it leads to)
// while the hold lives: whoever reads a temporary folder holds it first. Null when there is no
// such folder, or when it is being removed as a left one (nothing may be read from it then). On a
// file system that keeps no locks the hold holds nothing, and nothing is removed there as left.
inline std::unique_ptr<FolderHold> HoldFolder(const std::string& folder_on_disk) {
  return CurrentSystem().HoldFolder(folder_on_disk);
}

// Makes a new folder as MakeUniqueFolder does, held (HoldFolder) in `hold`: its path (a program
// text), or empty when it could not be made. `prefix` is a form only this program gives a folder
// (so that RemoveLeftFolders can tell a left one from the user's own).
std::string MakeHeldFolder(const std::string& parent_cp1252, const std::string& prefix,
                           std::unique_ptr<FolderHold>& hold);

// Removes the folders MakeHeldFolder made in `parent_on_disk` with `prefix` that killed programs
// left: this user's folders (never a link) named exactly `prefix` and six letters or digits, which
// nothing holds, each with everything in it (links in it are removed, never followed). No other
// name is touched.
inline void RemoveLeftFolders(const std::string& parent_on_disk, const std::string& prefix) {
  CurrentSystem().RemoveLeftFolders(parent_on_disk, prefix);
}

// Removes the temporaries that replacements of `path_on_disk` under `naming` (one of the hidden
// ones) left when a program was killed while writing: this user's plain files of exactly the
// form such a replacement gives its temporary, which no replacement holds any more (one under
// way, of this program or another copy of it, holds its own). No other name is touched.
inline void RemoveLeftTemporaries(const std::string& path_on_disk, TemporaryName naming) {
  CurrentSystem().RemoveLeftTemporaries(path_on_disk, naming);
}

// Gives the entry `from_on_disk` (a file, a folder, a link itself) the name `to_on_disk`, only
// if nothing has that name: another program's file appearing there meanwhile is never replaced.
inline RenameResult RenameWithoutReplacing(const std::string& from_on_disk,
                                           const std::string& to_on_disk) {
  return CurrentSystem().RenameWithoutReplacing(from_on_disk, to_on_disk);
}

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FILES_H_
