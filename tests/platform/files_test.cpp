// Renaming without replacing, and the names of hidden temporaries, on the real file system.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/posix_system.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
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
    EXPECT_EQ(way.rename(t / "none", t / "free"), RenameResult::kFailed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(t / "free")));
  }
}

// The hidden temporary a replacement makes is named as IsHiddenTemporaryOf knows it, however
// long the target's name.
TEST(HiddenTemporary, TheNameMadeIsTheNameKnown) {
  zftest::TempFolder t;
  for (const std::string& name : {std::string("zentaflux.cfg"), std::string(250, 'n')}) {
    ReplacementFile file;
    ASSERT_TRUE(file.BeginOnDisk(t / name, TemporaryName::kHidden));
    const fs::path temporary = file.temporary_path();
    EXPECT_EQ(temporary.parent_path(), t.path());
    EXPECT_TRUE(IsHiddenTemporaryOf(temporary.filename().string(), name)) << temporary;
    EXPECT_FALSE(IsHiddenTemporaryOf(temporary.filename().string(), "x" + name));
  }
  EXPECT_TRUE(fs::is_empty(t.path()));
}

}  // namespace
}  // namespace platform
