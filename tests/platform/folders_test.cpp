// Folder listing and the current folder on the real file system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/system.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Builds real files in a temporary folder, lists them and checks what each entry reports. The
// listing is turned into a map keyed by the name's exact bytes, so the checks don't depend on the
// order in which the folder is read. A failed listing is recorded here, but the test goes on with
// whatever entries came back. The last test changes the process's current folder and has to put it
// back.
std::map<std::string, FolderEntry> ListByName(const std::string& folder) {
  std::vector<FolderEntry> entries;
  EXPECT_TRUE(ListFolder(folder, entries));
  std::map<std::string, FolderEntry> by_name;
  for (FolderEntry& e : entries) by_name[e.name_on_disk] = e;
  return by_name;
}

TEST(Folders, AttributesSizesAndTimes) {
  zftest::TempFolder t;
  t.Write("plain.mp3", "12345");
  t.Write(".hidden", "");
  t.Write("locked.wav", "");
  fs::permissions(t / "locked.wav", fs::perms::owner_read);
  fs::create_directory(t / "sub");
  fs::create_symlink(t / "plain.mp3", t / "link.mp3");
  fs::create_symlink(t / "sub", t / "link-to-sub");
  fs::create_symlink(t / "nowhere", t / "broken");
  ASSERT_EQ(mkfifo((t / "pipe").c_str(), 0600), 0);
  // A large file (sparse) and a time far outside 1980..2107.
  { std::ofstream big(t / "big.mkv"); }
  // More than 32 bits can hold: cut to 32 bits, the size would read 705,032,704.
  fs::resize_file(t / "big.mkv", 5'000'000'000ULL);
  const auto far = fs::file_time_type::clock::now() + std::chrono::hours(24 * 365 * 150);
  // Set after the file's last write, which would otherwise reset the time. The 150 years add
  // 4,730,400,000 seconds, already above the bound checked below.
  fs::last_write_time(t / "plain.mp3", far);

  auto by_name = ListByName(t.path());
  // Checked before the lookups below, because operator[] adds an empty entry for a name that is
  // absent.
  EXPECT_EQ(by_name.size(), 9u);
  EXPECT_EQ(by_name.count("."), 0u);
  EXPECT_EQ(by_name["plain.mp3"].attributes, 0u);
  EXPECT_EQ(by_name["plain.mp3"].size, 5u);
  EXPECT_GT(by_name["plain.mp3"].write_time.seconds, 4'000'000'000LL);  // past 2106
  EXPECT_EQ(by_name[".hidden"].attributes, kAttributeHidden);
  // Root may write whatever the mode bits say, so read-only is expected only for other users.
  if (geteuid() != 0) {
    EXPECT_EQ(by_name["locked.wav"].attributes, kAttributeReadOnly);
  }
  EXPECT_EQ(by_name["sub"].attributes, kAttributeDirectory);
  EXPECT_EQ(by_name["link.mp3"].attributes, 0u);  // described by what it leads to
  EXPECT_EQ(by_name["link-to-sub"].attributes, kAttributeDirectory);
  EXPECT_EQ(by_name["broken"].attributes, kAttributeSystem);
  EXPECT_EQ(by_name["pipe"].attributes, kAttributeSystem);
  EXPECT_EQ(by_name["big.mkv"].size, 5'000'000'000ULL);
}

TEST(Folders, NamesKeepTheirBytes) {
  zftest::TempFolder t;
  const std::string odd[] = {"-rf",          "a\"b'c",      "line\nbreak",
                             " lead space ", "latin1-\xE9", "\xE6\x97\xA5.mp3"};
  for (const std::string& name : odd) t.Write(name, name);
  auto by_name = ListByName(t.path());
  ASSERT_EQ(by_name.size(), std::size(odd));
  EXPECT_EQ(by_name["line\nbreak"].name, "line?break");
  EXPECT_EQ(by_name["latin1-\xE9"].name, "latin1-\xE9");
  // The three bytes are one UTF-8 character and give one question mark, while the lone E9 above
  // isn't valid UTF-8 and stays as it is.
  EXPECT_EQ(by_name["\xE6\x97\xA5.mp3"].name, "?.mp3");
  EXPECT_EQ(by_name["-rf"].name, "-rf");
}

TEST(Folders, CurrentFolderAndMissingFolders) {
  zftest::TempFolder t;
  fs::create_directory(t / "\xE6\x97\xA5");
  const std::string before = CurrentFolderOnDisk();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(SetCurrentFolderOnDisk(t / "\xE6\x97\xA5"));
  // The system reports the current folder with symbolic links resolved, so the expected path is
  // resolved too.
  EXPECT_EQ(CurrentFolderOnDisk(), fs::canonical(t / "\xE6\x97\xA5").string());
  EXPECT_FALSE(SetCurrentFolderOnDisk(t / "missing"));
  EXPECT_FALSE(SetCurrentFolderOnDisk(""));
  // The current folder belongs to the whole process, so later tests would inherit it.
  ASSERT_TRUE(SetCurrentFolderOnDisk(before));
  std::vector<FolderEntry> entries;
  EXPECT_FALSE(ListFolder(t / "missing", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(IsFolderOnDisk(t / "\xE6\x97\xA5"));
  EXPECT_FALSE(IsFolderOnDisk(t / "missing"));
  EXPECT_FALSE(IsFolderOnDisk(""));
}

}  // namespace
}  // namespace platform
