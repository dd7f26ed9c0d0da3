// What keeps a file from being written in a folder, asked of the real file system, and the
// names of the hidden temporaries.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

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
  // More room than the disk has: what a full disk answers.
  const uint64_t beyond = fs::space(folder).available + (uint64_t{1} << 30);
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
    // A folder that could not be made there says so too.
    EXPECT_EQ(FolderWriteProblem(t / "locked/sub/deeper", 0), WriteProblem::kNoPermission);
  }
  chmod((t / "locked").c_str(), 0755);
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

}  // namespace
}  // namespace platform
