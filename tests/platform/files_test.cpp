// On the real file system: what keeps a file from being written in a folder, a commit whose
// folder cannot be synced, renaming without replacing, and the names of the hidden temporaries.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/posix_system.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FolderWriteProblemTest, AFolderThatTakesTheRoomMissingFullOrLocked) {
  zftest::TempFolder t;
  const std::string folder = t.path();
  fs::create_directory(t / "locked");
  t.Write("file", "x");
  EXPECT_EQ(FolderWriteProblem(folder, 64 << 10), WriteProblem::kNone);
  // More room than the whole disk holds: what a full disk answers (asked without filling the
  // disk, which would fail whatever else writes on it meanwhile).
  const uint64_t beyond = fs::space(folder).capacity + (uint64_t{1} << 30);
  EXPECT_EQ(FolderWriteProblem(folder, beyond), WriteProblem::kNoRoom);
  EXPECT_EQ(FolderWriteProblem(folder + "/none", 0), WriteProblem::kFolderGone);
  EXPECT_EQ(FolderWriteProblem(folder + "/none/deeper/", 0), WriteProblem::kFolderGone);
  EXPECT_EQ(FolderWriteProblem(folder + "/file", 0), WriteProblem::kFolderGone);
  EXPECT_EQ(FolderWriteProblem(folder + "/file/below", 0), WriteProblem::kFolderGone);
  // Nothing was left behind by asking.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  ASSERT_EQ(chmod((t / "locked").c_str(), 0555), 0);
  {
    zftest::ScopedFileModesApply modes;  // root too is held to the folder's modes
    EXPECT_EQ(FolderWriteProblem(t / "locked", 0), WriteProblem::kNoPermission);
    // Missing is missing, wherever it would have been.
    EXPECT_EQ(FolderWriteProblem(t / "locked/sub/deeper", 0), WriteProblem::kFolderGone);
  }
  chmod((t / "locked").c_str(), 0755);
}

// One level is made; a folder already there counts as made; no room is told from the rest.
TEST(MakeFolderTest, OneLevelOrWhyNot) {
  zftest::TempFolder t;
  t.Write("file", "x");
  fs::create_directory(t / "there");
  fs::create_directory(t / "locked");
  fs::create_symlink("there", t / "link");
  fs::create_symlink("nowhere", t / "dangling");
  const struct {
    std::string path;
    FolderMade made;
  } cases[] = {
      {t / "new", FolderMade::kMade},
      {t / "there", FolderMade::kMade},
      {t / "link", FolderMade::kMade},  // a link to a folder is one
      {t / "none/new", FolderMade::kFailed},
      {t / "file", FolderMade::kFailed},
      {t / "file/new", FolderMade::kFailed},
      {t / "dangling", FolderMade::kFailed},
      {t / std::string(300, 'n'), FolderMade::kFailed},
      {t / "locked/new", FolderMade::kFailed},
  };
  ASSERT_EQ(chmod((t / "locked").c_str(), 0555), 0);
  {
    zftest::ScopedFileModesApply modes;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path.substr(t.path().size()));
      EXPECT_EQ(MakeFolder(c.path), c.made);
    }
  }
  chmod((t / "locked").c_str(), 0755);
  EXPECT_TRUE(fs::is_directory(t / "new"));
  EXPECT_FALSE(fs::exists(t / "none"));
  EXPECT_TRUE(fs::is_regular_file(t / "file"));
  EXPECT_TRUE(fs::is_empty(t / "locked"));
}

// Runs a program of the test's own (looked for in PATH) and waits for it; whether it ended well.
bool RanWell(const std::vector<std::string>& argv) {
  PosixSystem system;
  ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  const ProcessId pid = system.StartProcess(argv, options);
  return pid != 0 && system.WaitProcess(pid) == 0;
}

// A small ext4 disk of its own, half of it kept for root (ext2/ext4's reserve), mounted from an
// image file over `folder` while it lives; mounted() is false where the machine does not allow
// it (it needs root, mkfs.ext4 and a loop device).
class DiskWithAReserve {
 public:
  DiskWithAReserve(const zftest::TempFolder& t, const std::string& folder) : folder_(folder) {
    const std::string image = t / "disk.img";
    fs::create_directories(folder_);
    mounted_ = RanWell({"mkfs.ext4", "-q", "-F", "-m", "50", image, "8M"}) &&
               RanWell({"mount", "-o", "loop", image, folder_});
  }
  ~DiskWithAReserve() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);  // the loop device goes with it
  }
  DiskWithAReserve(const DiskWithAReserve&) = delete;
  DiskWithAReserve& operator=(const DiskWithAReserve&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Room is counted in what the disk leaves users: beyond that it is no room, for root too, which
// could take the reserve (and would, given it, fill the disk that everyone else writes to).
TEST(FolderWriteProblemTest, RootsReserveIsNotCountedOn) {
  zftest::TempFolder t;
  const std::string folder = t / "disk";
  DiskWithAReserve disk(t, folder);
  if (!disk.mounted()) GTEST_SKIP() << "an ext4 image cannot be mounted here (it needs root)";
  struct statvfs free {};
  ASSERT_EQ(statvfs(folder.c_str(), &free), 0);
  const uint64_t for_users = uint64_t{free.f_bavail} * free.f_frsize;
  const uint64_t for_root = uint64_t{free.f_bfree} * free.f_frsize;
  ASSERT_LT(for_users + (1 << 20), for_root);
  EXPECT_EQ(FolderWriteProblem(folder, for_users / 2), WriteProblem::kNone);
  EXPECT_EQ(FolderWriteProblem(folder, (for_users + for_root) / 2), WriteProblem::kNoRoom);
}

// The folder sync of commits fails with `error` while this lives; the calls are counted.
class FailingFolderSync {
 public:
  explicit FailingFolderSync(int error) : replaced_(SetFolderSync(&Fail)) {
    error_ = error;
    calls_ = 0;
  }
  ~FailingFolderSync() { SetFolderSync(replaced_); }
  FailingFolderSync(const FailingFolderSync&) = delete;
  FailingFolderSync& operator=(const FailingFolderSync&) = delete;
  int calls() const { return calls_; }

 private:
  static int Fail(int) {
    ++calls_;
    errno = error_;
    return -1;
  }
  static inline int error_ = 0;
  static inline int calls_ = 0;
  FolderSync replaced_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::ptrdiff_t EntriesIn(const std::string& folder) {
  return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// A commit with sync makes its rename sure by a sync of the folder after it. When that fails,
// the commit has failed (a full disk said as such), though the new file holds the name by then:
// it stays, and nothing else is left. A commit without sync does not sync the folder.
TEST(ReplacementCommitTest, AFailedSyncOfTheFolderIsTheCommitsFailure) {
  const struct {
    int error;
    bool disk_full;
  } cases[] = {{EIO, false}, {ENOSPC, true}, {EDQUOT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    zftest::TempFolder t;
    const std::string target = t.Write("file", "old");
    FailingFolderSync failing(c.error);
    ReplacementFile file;
    ASSERT_TRUE(file.BeginOnDisk(target));
    ASSERT_TRUE(file.Write("new"));
    EXPECT_FALSE(file.Commit(/*sync=*/true));
    EXPECT_EQ(failing.calls(), 1);
    EXPECT_EQ(file.disk_full(), c.disk_full);
    file.Abandon();  // as a caller may on false: nothing more goes
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(EntriesIn(t.path()), 1);
    // The same through ReplaceFileContents, whose temporary is hidden.
    EXPECT_FALSE(ReplaceFileContents(target, "newer"));
    EXPECT_EQ(Read(target), "newer");
    EXPECT_EQ(EntriesIn(t.path()), 1);

    ASSERT_TRUE(file.BeginOnDisk(target));
    ASSERT_TRUE(file.Write("unsynced"));
    EXPECT_TRUE(file.Commit(/*sync=*/false));
    EXPECT_EQ(failing.calls(), 2);
    EXPECT_EQ(Read(target), "unsynced");
  }
}

// A folder that may be written but not read cannot be opened to be synced: a commit with sync
// fails there before the rename, the old file as it was and the temporary gone. Without sync
// the file is replaced.
TEST(ReplacementCommitTest, AFolderThatCannotBeSyncedKeepsTheOldFile) {
  zftest::TempFolder t;
  const std::string target = t.Write("box/file", "old");
  ASSERT_EQ(chmod((t / "box").c_str(), 0300), 0);
  {
    zftest::ScopedFileModesApply modes;  // root too is held to the folder's modes
    ReplacementFile file;
    ASSERT_TRUE(file.BeginOnDisk(target));
    ASSERT_TRUE(file.Write("new"));
    EXPECT_FALSE(file.Commit(/*sync=*/true));
    EXPECT_FALSE(file.disk_full());
    EXPECT_EQ(Read(target), "old");
    ASSERT_TRUE(file.BeginOnDisk(target));
    ASSERT_TRUE(file.Write("unsynced"));
    EXPECT_TRUE(file.Commit(/*sync=*/false));
  }
  ASSERT_EQ(chmod((t / "box").c_str(), 0755), 0);
  EXPECT_EQ(Read(target), "unsynced");
  EXPECT_EQ(EntriesIn(t / "box"), 1);
}

TEST(HiddenTemporaryNameTest, OnlyTheExactForm) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".a.zf-Ab12Cd.mp3", true},   {".a.b.zf-Ab12Cd.mp3", true},  // a stem with a dot
      {".a.zf-Ab12Cd", true},                                      // a name without an extension
      {".zf-Ab12Cd", true},                                        // an extension too long to keep
      {".a.zf-Ab12Cd.", true},                                     // a name ending in a dot
      {"a.zf-Ab12Cd.mp3", false},                                  // not hidden
      {".a.zf-Ab12C.mp3", false},                                  // five characters
      {".a.zf-Ab12Cde.mp3", false},                                // seven
      {".a.zf-Ab12C-.mp3", false},                                 // not a letter or digit
      {".a.zf_Ab12Cd.mp3", false},  {".a.zf-Ab12Cd.mp3.bak", false}, {".a.mp3", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsHiddenTemporaryName(c.name), c.temporary);
  }
}

// Whatever holds the new name stays as it was, and so does the entry to rename; a free name
// takes it. Both ways: the system's own, and the one for file systems that cannot.
TEST(RenameWithoutReplacing, NeverReplacesWhatHoldsTheName) {
  using Rename = RenameResult (*)(const std::string&, const std::string&);
  const struct {
    const char* way;
    Rename rename;
  } ways[] = {{"the system's", &RenameWithoutReplacing},
              {"through a new name", &RenameThroughANewName}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    zftest::TempFolder t;
    // What is renamed: a file, a folder, a link (itself, not what it leads to).
    t.Write("file", "damaged");
    t.Write("folder/inside", "kept");
    fs::create_symlink("nowhere", t / "link");
    // What holds the names: a file, an empty folder and a link leading nowhere, each of which
    // a plain rename would replace for one of them.
    t.Write("taken-file", "theirs");
    fs::create_directory(t / "taken-folder");
    fs::create_symlink("elsewhere", t / "taken-link");
    for (const char* from : {"file", "folder", "link"}) {
      for (const char* to : {"taken-file", "taken-folder", "taken-link"}) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        EXPECT_EQ(way.rename(t / from, t / to), RenameResult::kNameTaken);
      }
    }
    EXPECT_EQ(Read(t / "file"), "damaged");
    EXPECT_EQ(Read(t / "folder/inside"), "kept");
    EXPECT_EQ(fs::read_symlink(t / "link"), "nowhere");
    EXPECT_EQ(Read(t / "taken-file"), "theirs");
    EXPECT_TRUE(fs::is_empty(t / "taken-folder"));
    EXPECT_EQ(fs::read_symlink(t / "taken-link"), "elsewhere");

    for (const std::string name : {"file", "folder", "link"}) {
      EXPECT_EQ(way.rename(t / name, t / (name + ".aside")), RenameResult::kRenamed) << name;
      EXPECT_FALSE(fs::exists(fs::symlink_status(t / name))) << name;
    }
    EXPECT_EQ(Read(t / "file.aside"), "damaged");
    EXPECT_EQ(Read(t / "folder.aside/inside"), "kept");
    EXPECT_EQ(fs::read_symlink(t / "link.aside"), "nowhere");
    // Nothing of the old name: another program took it first. No folder for the new name.
    EXPECT_EQ(way.rename(t / "none", t / "free"), RenameResult::kMissing);
    EXPECT_EQ(way.rename(t / "file.aside", t / "none/free"), RenameResult::kFailed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t / "free")));
    EXPECT_EQ(Read(t / "file.aside"), "damaged");
  }
}

// What a killed replacement left beside its target goes; one under way (held by its
// replacement), the user's files of like names and other targets' temporaries stay. Both hidden
// namings, a name too long to be kept whole in the temporary's, and a target not there yet.
TEST(LeftTemporaries, OnlyThoseOfTheTargetThatNobodyHolds) {
  const struct {
    std::string target;
    TemporaryName naming;
  } cases[] = {{"zentaflux.cfg", TemporaryName::kHidden},
               {std::string(240, 'n'), TemporaryName::kHidden},
               {"a.mp3", TemporaryName::kHiddenKeepingExtension},
               {"b.c.flac", TemporaryName::kHiddenKeepingExtension}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 20));
    zftest::TempFolder t;
    ReplacementFile held;
    ASSERT_TRUE(held.BeginOnDisk(t / c.target, c.naming));
    const std::string made = fs::path(held.temporary_path()).filename().string();
    const size_t random = made.find(".zf-") + 4;
    ASSERT_NE(random, std::string::npos + 4);
    // The same form with other random characters: what a killed program left.
    std::string left = made;
    left.replace(random, 6, "Zz9Yy8");
    std::string short_random = made;
    short_random.erase(random, 1);
    std::string not_alphanumeric = made;
    not_alphanumeric[random] = '_';
    const std::string kept[] = {c.target + ".backup", made.substr(1), short_random,
                                not_alphanumeric,     left + ".bak",  ".x" + made.substr(1)};
    t.Write(left, "left");
    for (const std::string& name : kept) t.Write(name, "the user's");
    std::string folder = made;  // of the form, but no file
    folder.replace(random, 6, "Fo1d3r");
    fs::create_directory(t / folder);

    RemoveLeftTemporaries(t / c.target, c.naming);
    EXPECT_FALSE(fs::exists(t / left));
    EXPECT_TRUE(fs::exists(held.temporary_path()));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(t / name)) << name;
    EXPECT_TRUE(fs::is_directory(t / folder));
    // Beginning the target again clears a left one too, and never the one under way.
    t.Write(left, "left");
    ReplacementFile second;
    ASSERT_TRUE(second.BeginOnDisk(t / c.target, c.naming));
    EXPECT_FALSE(fs::exists(t / left));
    EXPECT_TRUE(fs::exists(held.temporary_path()));
  }
}

}  // namespace
}  // namespace platform
