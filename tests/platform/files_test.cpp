// On the real file system: what keeps a file from being written in a folder, making one, a
// commit whose folder cannot be synced, renaming without replacing, the names of the hidden
// temporaries, and what killed programs left.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

// What killed programs left in a folder of their staging folders goes, with everything in it but
// what its links lead to; a folder held (by the program that made it, or by whoever reads it) stays
// until nothing holds it, and so does everything not of the exact form, not a folder, or not
// this user's.
TEST(LeftFolders, OnlyThoseOfTheFormThatNobodyHolds) {
  const std::string prefix = "zentaflux-disco-";
  zftest::TempFolder t;
  zftest::TempFolder outside;
  outside.Write("precioso.txt", "x");
  std::unique_ptr<FolderHold> made_hold;
  const std::string made = MakeHeldFolder(t.path(), prefix, made_hold);
  ASSERT_NE(made_hold, nullptr);
  ASSERT_EQ(fs::path(made).parent_path(), t.path());
  const std::string name = fs::path(made).filename().string();
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_EQ(name.size(), prefix.size() + 6);
  struct stat info {};
  ASSERT_EQ(stat(made.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  t.Write(name + "/a.txt", "staged");
  // One a burner reads: held by it alone.
  t.Write(prefix + "Burn01/b.txt", "staged");
  std::unique_ptr<FolderHold> read_hold = HoldFolder(t / (prefix + "Burn01"));
  ASSERT_NE(read_hold, nullptr);
  EXPECT_EQ(HoldFolder(t / "none"), nullptr);
  // One being removed as a left one is held whole meanwhile: nobody may begin to read it.
  fs::create_directory(t / (prefix + "Gone00"));
  const int whole = open((t / (prefix + "Gone00")).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(whole, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(HoldFolder(t / (prefix + "Gone00")), nullptr);
  close(whole);

  // Left: a tree, with a link out of it.
  const std::string left[] = {prefix + "Zz9Yy8", prefix + "000000"};
  for (const std::string& folder : left) {
    t.Write(folder + "/sub/c.txt", "staged");
    fs::create_directory_symlink(outside.path(), t / (folder + "/sub/fora"));
  }
  // Kept: the user's own, names not quite of the form, a file and a link of the form.
  const std::string kept_folders[] = {
      "zfAbc123",        prefix + "Ab12C",        prefix + "Ab12Cde",      prefix + "Ab_2Cd",
      prefix + "Ab12C-", "x" + prefix + "Ab12Cd", "zentaflux-audio-Ab12Cd"};
  for (const std::string& folder : kept_folders) t.Write(folder + "/mine.txt", "the user's");
  t.Write(prefix + "F1le00", "the user's");
  fs::create_directory_symlink(outside.path(), t / (prefix + "L1nk00"));
  // Of the form, but another user's (only root can make one).
  const bool root = geteuid() == 0;
  if (root) {
    t.Write(prefix + "Other0/theirs.txt", "theirs");
    ASSERT_EQ(chown((t / (prefix + "Other0")).c_str(), 65534, 65534), 0);
  }

  RemoveLeftFolders(t.path(), prefix);
  for (const std::string& folder : left) EXPECT_FALSE(fs::exists(t / folder)) << folder;
  EXPECT_EQ(Read(outside / "precioso.txt"), "x");
  EXPECT_EQ(Read(made + "/a.txt"), "staged");
  EXPECT_EQ(Read(t / (prefix + "Burn01/b.txt")), "staged");
  for (const std::string& folder : kept_folders) {
    EXPECT_EQ(Read(t / (folder + "/mine.txt")), "the user's") << folder;
  }
  EXPECT_EQ(Read(t / (prefix + "F1le00")), "the user's");
  EXPECT_TRUE(fs::is_symlink(t / (prefix + "L1nk00")));
  if (root) {
    EXPECT_EQ(Read(t / (prefix + "Other0/theirs.txt")), "theirs");
  }

  // Let go of, they are left ones too; a trailing separator names the same folder.
  made_hold.reset();
  read_hold.reset();
  RemoveLeftFolders(t.path() + "/", prefix);
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(fs::exists(t / (prefix + "Burn01")));
  EXPECT_FALSE(fs::exists(t / (prefix + "Gone00")));
  for (const std::string& folder : kept_folders) EXPECT_TRUE(fs::exists(t / folder)) << folder;
}

}  // namespace
}  // namespace platform
