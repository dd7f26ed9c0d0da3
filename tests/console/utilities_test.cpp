// The family utilities: registry stand-in, recursive listing, process lookup and start, on the
// posix system services.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "console/mftdirs.h"
#include "console/minireg.h"
#include "console/pipe.h"
#include "platform/launch.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using zftest::ScopedEnv;
using zftest::TempFolder;

constexpr char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

TEST(LastCharPosTest, Table) {
  struct Case {
    char c;
    const char* s;
    int32_t want;
  } cases[] = {{'\\', "", 0},   {'\\', "abc", 0}, {'\\', "a\\b\\c", 4},
               {'\\', "\\", 1}, {'x', "xax", 3},  {'\\', "key\\", 4}};
  for (const Case& c : cases) EXPECT_EQ(LastCharPos(c.c, c.s), c.want) << c.s;
}

class RegistryTest : public ::testing::Test {
 protected:
  platform::PosixSystem posix_;
  zftest::ScopedSystem use_posix_{posix_};
  TempFolder home_;
  ScopedEnv env_;
  void SetUp() override {
    env_.Set("HOME", home_.path());
    env_.Set("XDG_CONFIG_HOME", std::nullopt);
  }
};

TEST_F(RegistryTest, AppDataIsTheSettingsHome) {
  std::string text = "old";
  ASSERT_TRUE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "AppData", text));
  EXPECT_EQ(text, home_.path() + "/.config");
  env_.Set("XDG_CONFIG_HOME", home_ / "cfg");
  // Key and value names in any letter case.
  ASSERT_TRUE(ReadRegistryText(
      RegistryRoot::kCurrentUser,
      "SOFTWARE\\microsoft\\Windows\\CurrentVersion\\Explorer\\SHELL FOLDERS\\appdata", text));
  EXPECT_EQ(text, home_ / "cfg");
}

TEST_F(RegistryTest, UserFoldersFromUserDirsOrHome) {
  home_.Write(".config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Musica\"\r\n"
              "XDG_VIDEOS_DIR=\"/srv/videos\"\n");
  std::string text;
  ASSERT_TRUE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "My Music", text));
  EXPECT_EQ(text, home_ / "Musica");
  ASSERT_TRUE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "my video", text));
  EXPECT_EQ(text, "/srv/videos");
  ASSERT_TRUE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "Personal", text));
  EXPECT_EQ(text, home_ / "Documents");
  ASSERT_TRUE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "Desktop", text));
  EXPECT_EQ(text, home_ / "Desktop");
}

TEST_F(RegistryTest, MissesLeaveTheTextAlone) {
  const std::string paths[] = {
      "AppData",                                        // no "\" at all
      std::string(kShellFolders) + "Cookies",           // a value nobody stands in for
      std::string(kShellFolders),                       // the key's default value
      "Software\\Elsewhere\\AppData",                   // a key that does not exist
      "SOFTWARE\\TCTS\\Mbrola\\databases\\zz9\\",       // a voice that is not installed
      "SOFTWARE\\TCTS\\Mbrola\\databases\\..\\etc\\",   // not a voice name
      "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\Other",  // only the default value exists
  };
  for (const std::string& path : paths) {
    std::string text = "unchanged";
    EXPECT_FALSE(ReadRegistryText(RegistryRoot::kLocalMachine, path, text)) << path;
    EXPECT_FALSE(ReadRegistryText(RegistryRoot::kCurrentUser, path, text)) << path;
    EXPECT_EQ(text, "unchanged");
  }
  // A value of another type than the one wanted.
  std::string data = "unchanged";
  uint32_t size = 7;
  EXPECT_FALSE(ReadRegistryValue(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "AppData",
                                 4, data, size));
  EXPECT_EQ(data, "unchanged");
  EXPECT_EQ(size, 7u);
  // Without a home there is no settings home either.
  env_.Set("HOME", std::nullopt);
  std::string text = "unchanged";
  EXPECT_FALSE(
      ReadRegistryText(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "AppData", text));
  EXPECT_EQ(text, "unchanged");
}

TEST_F(RegistryTest, StringValueKeepsItsZeroByte) {
  std::string data;
  uint32_t size = 0;
  ASSERT_TRUE(ReadRegistryValue(RegistryRoot::kCurrentUser, std::string(kShellFolders) + "AppData",
                                REG_SZ, data, size));
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(data.back(), '\0');
}

TEST_F(RegistryTest, MbrolaVoiceFolderWhenInstalled) {
  if (!fs::exists("/usr/share/mbrola/br4/br4")) {
    GTEST_SKIP() << "the br4 voice is not installed (Debian package mbrola-br4)";
  }
  std::string text = "br4";
  ASSERT_TRUE(ReadRegistryText(RegistryRoot::kLocalMachine,
                               "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\", text));
  EXPECT_EQ(text, "/usr/share/mbrola/br4/br4");
}

// ---- ListFilesRecursive --------------------------------------------------------------------

// The paths listed, as the system knows them.
std::vector<std::string> ListedOnDisk(const std::string& folder,
                                      std::vector<std::string> before = {}) {
  std::vector<ListedFile> list;
  for (const std::string& path : before) list.push_back({path, path});
  ListFilesRecursive(folder, list);
  std::vector<std::string> paths;
  for (const ListedFile& file : list) {
    if (file.path != file.path_on_disk) ADD_FAILURE() << "shown differently: " << file.path;
    paths.push_back(file.path_on_disk);
  }
  return paths;
}

TEST(ListFilesTest, HiddenFilesNestedFoldersInNameOrder) {
  TempFolder t;
  t.Write("b.txt", "");
  t.Write(".hidden", "");
  t.Write("A.txt", "");
  t.Write("sub/z.mp3", "");
  t.Write("sub/deeper/y.wav", "");
  t.Write("Tail/x", "");
  fs::create_directories(t / "empty");
  EXPECT_EQ(ListedOnDisk(t.path(), {"kept"}),
            (std::vector<std::string>{"kept", t / ".hidden", t / "A.txt", t / "b.txt",
                                      t / "sub/deeper/y.wav", t / "sub/z.mp3", t / "Tail/x"}));
}

TEST(ListFilesTest, TrailingSeparatorGivesNoDoubleSeparator) {
  TempFolder t;
  t.Write("sub/f", "");
  EXPECT_EQ(ListedOnDisk(t.path() + "/"), std::vector<std::string>{t / "sub/f"});
}

TEST(ListFilesTest, LinkLoopIsNotFollowed) {
  TempFolder t;
  t.Write("a/f", "");
  t.Write("other/g", "");
  fs::create_directory_symlink(t.path(), t / "a/back");     // up, and from there into "a"
  fs::create_directory_symlink(t / "a", t / "a/self");      // into itself
  fs::create_directory_symlink(t / "other", t / "a/side");  // elsewhere: followed
  fs::create_symlink(t / "nowhere", t / "a/broken");        // a dangling link is a name
  EXPECT_EQ(ListedOnDisk(t / "a"), (std::vector<std::string>{t / "a/back/other/g", t / "a/broken",
                                                             t / "a/f", t / "a/side/g"}));
}

TEST(ListFilesTest, MissingEmptyOrUnreadableFolderAddsNothing) {
  TempFolder t;
  EXPECT_TRUE(ListedOnDisk(t / "missing").empty());
  EXPECT_TRUE(ListedOnDisk("").empty());
  EXPECT_TRUE(ListedOnDisk(t.path()).empty());
  t.Write("locked/f", "");
  t.Write("open/g", "");
  fs::permissions(t / "locked", fs::perms::none);
  const std::vector<std::string> listed = ListedOnDisk(t.path());
  if (geteuid() != 0) {
    EXPECT_EQ(listed, std::vector<std::string>{t / "open/g"});
  }
  fs::permissions(t / "locked", fs::perms::owner_all);
}

// Names that Windows-1252 cannot hold are shown approximately but listed by their own bytes,
// so that every listed path opens; a folder typed in Windows-1252 is found through UTF-8.
TEST(ListFilesTest, NamesOutsideWindows1252StillOpen) {
  TempFolder t;
  const std::string folder = t / "m\xC3\xBAsica";  // "música" in UTF-8 on disk
  const struct {
    std::string on_disk;
    std::string shown;
  } names[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.mp3", "??.mp3"},  // Japanese
      {"\xC5\x82\xC3\xB3"
       "d\xC5\xBA.wav",
       "?\xF3"
       "d?.wav"},                              // Polish, "ó" kept
      {"latin1-\xE9.ogg", "latin1-\xE9.ogg"},  // not UTF-8 at all
      {"line\nbreak.mp3", "line?break.mp3"},   // never moves the cursor
  };
  for (const auto& name : names) t.Write("m\xC3\xBAsica/" + name.on_disk, name.on_disk);
  std::vector<ListedFile> list;
  ListFilesRecursive(t / "m\xFAsica", list);
  ASSERT_EQ(list.size(), 4u);
  for (const auto& name : names) {
    bool seen = false;
    for (const ListedFile& file : list) {
      if (file.path_on_disk != folder + "/" + name.on_disk) continue;
      seen = true;
      EXPECT_EQ(file.path, t / ("m\xFAsica/" + name.shown));
      std::ifstream in(file.path_on_disk, std::ios::binary);
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(content, name.on_disk) << file.path;
    }
    EXPECT_TRUE(seen) << name.shown;
  }
}

// ---- Processes -----------------------------------------------------------------------------

// /proc/<pid>/stat of a process, empty once it is gone (even while being read).
std::string ProcStat(const fs::path& process_folder) {
  try {
    std::ifstream stat(process_folder / "stat");
    return std::string((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

class ProcessTest : public ::testing::Test {
 protected:
  platform::PosixSystem posix_;
  zftest::ScopedSystem use_posix_{posix_};
  TempFolder t_;
  std::string probe_name_ = "zfprobe" + std::to_string(getpid());
  std::string probe_;
  void SetUp() override {
    // A copy of sleep under a name that nothing else on the machine has.
    probe_ = t_ / probe_name_;
    fs::copy_file("/bin/sleep", probe_);
    fs::permissions(probe_, fs::perms::owner_all);
  }
  static char StateOf(platform::ProcessId pid) {
    const std::string text = ProcStat("/proc/" + std::to_string(pid));
    size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
  }
};

TEST_F(ProcessTest, RunningEndedAndZombie) {
  platform::ProcessId pid = platform::StartProcess({probe_, "30"}, {});
  ASSERT_NE(pid, 0);
  std::string upper = probe_name_;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  std::string upper_path = probe_;
  for (char& c : upper_path) c = static_cast<char>(toupper(c));
  EXPECT_TRUE(IsProcessRunning(upper + ".EXE"));
  EXPECT_TRUE(IsProcessRunning(probe_name_));
  EXPECT_TRUE(IsProcessRunning(upper_path));
  EXPECT_FALSE(IsProcessRunning(probe_name_ + "x"));
  EXPECT_FALSE(IsProcessRunning(""));
  EXPECT_TRUE(platform::IsProcessIdRunning(pid));

  EXPECT_TRUE(platform::KillProcess(pid));
  EXPECT_EQ(platform::WaitProcess(pid), -1);  // ended by a signal
  EXPECT_FALSE(IsProcessRunning(probe_name_));
  EXPECT_FALSE(platform::IsProcessIdRunning(pid));
  EXPECT_FALSE(platform::KillProcess(pid));

  // Ended but not yet collected: a zombie does not run. However busy the machine, it ends.
  pid = platform::StartProcess({probe_, "0"}, {});
  ASSERT_NE(pid, 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (StateOf(pid) != 'Z' && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(StateOf(pid), 'Z');
  EXPECT_FALSE(IsProcessRunning(probe_name_));
  EXPECT_FALSE(platform::IsProcessIdRunning(pid));  // collects it
  EXPECT_EQ(StateOf(pid), 0);
  EXPECT_EQ(platform::WaitProcess(pid), 0);
}

TEST_F(ProcessTest, StandardHandlesOnNullAndNothingInherited) {
  // A descriptor of ours that a child would inherit unless it is closed for it.
  std::FILE* inheritable = std::fopen("/dev/zero", "r");
  ASSERT_NE(inheritable, nullptr);
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  platform::ProcessId pid = platform::StartProcess({probe_, "30"}, options);
  std::fclose(inheritable);
  ASSERT_NE(pid, 0);
  const std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  // The program may open files of its own while it starts; a descriptor we passed on would
  // stay. Look until only the standard ones are left.
  std::map<std::string, fs::path> fds;
  for (int i = 0; i < 400; ++i) {
    fds.clear();
    std::error_code ec;
    for (fs::directory_iterator it(fd_dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code link_ec;
      fs::path target = fs::read_symlink(it->path(), link_ec);
      if (!link_ec) fds[it->path().filename().string()] = target;
    }
    if (fds.size() == 3 &&
        fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == probe_) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(fds, (std::map<std::string, fs::path>{
                     {"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}}));
  platform::KillProcess(pid, true);
  platform::WaitProcess(pid);
}

TEST_F(ProcessTest, ACapturedOutputIsTakenAsItComesAndKeptUpToItsLimit) {
  platform::ProcessOptions options;
  options.capture_output = true;
  // Its error is not part of it.
  platform::ProcessId pid =
      platform::StartProcess({"/bin/sh", "-c", "echo 12.5; echo erro >&2"}, options);
  ASSERT_NE(pid, 0);
  while (!platform::WaitProcessFor(pid, 100)) {
  }
  EXPECT_EQ(platform::TakeProcessOutput(pid), "12.5\n");
  EXPECT_EQ(platform::WaitProcess(pid), 0);
  // Far more than a pipe holds: the child is never left waiting for room, and the first
  // 64 KiB are kept. WaitProcess alone takes it to its end too.
  for (const bool wait_only : {false, true}) {
    SCOPED_TRACE(wait_only);
    pid = platform::StartProcess({"/bin/sh", "-c", "head -c 1000000 /dev/zero"}, options);
    ASSERT_NE(pid, 0);
    if (!wait_only) {
      while (!platform::WaitProcessFor(pid, 100)) {
      }
      EXPECT_EQ(platform::TakeProcessOutput(pid), std::string(64 << 10, '\0'));
    }
    EXPECT_EQ(platform::WaitProcess(pid), 0);
  }
  // Without the option nothing is kept.
  platform::ProcessOptions quiet;
  quiet.null_standard_handles = true;
  pid = platform::StartProcess({"/bin/sh", "-c", "echo 1"}, quiet);
  ASSERT_NE(pid, 0);
  while (!platform::WaitProcessFor(pid, 100)) {
  }
  EXPECT_EQ(platform::TakeProcessOutput(pid), "");
  EXPECT_EQ(platform::WaitProcess(pid), 0);
}

// A mask of signals as /proc/<pid>/status shows them (SigIgn, SigBlk: hexadecimal).
std::string SignalField(platform::ProcessId pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":\t", 0) == 0) return line.substr(field.size() + 2);
  }
  return {};
}

TEST_F(ProcessTest, AChildRunsInAGroupOfItsOwnWithTheSignalsAtTheirDefaults) {
  // What this process ignores (SIGPIPE, as the program does) or blocks, a child does not
  // inherit; in its own group it ignores the terminal's job-control stops, and nothing else.
  struct sigaction ignore = {}, old_pipe = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t usr2, old_mask;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &usr2, &old_mask);
  const platform::ProcessId pid = platform::StartProcess({probe_, "30"}, {});
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  ASSERT_NE(pid, 0);
  // The id is given once the program runs (a failed start gives none): this is its state.
  EXPECT_EQ(getpgid(pid), pid);
  EXPECT_NE(getpgid(pid), getpgrp());
  const uint64_t job_control_stops = (1ull << (SIGTTIN - 1)) | (1ull << (SIGTTOU - 1));
  EXPECT_EQ(std::stoull(SignalField(pid, "SigIgn"), nullptr, 16), job_control_stops);
  EXPECT_EQ(std::stoull(SignalField(pid, "SigBlk"), nullptr, 16), 0u);
  platform::KillProcess(pid, true);
  platform::WaitProcess(pid);
}

TEST_F(ProcessTest, AProgramIsLookedForInPathAsExecvpDoesAndOneThatCannotRunIsNotStarted) {
  // A name that is not executable in the first folder is passed over for the next one's.
  fs::create_directories(t_ / "a");
  fs::create_directories(t_ / "b");
  fs::copy_file(probe_, t_ / ("b/" + probe_name_));
  t_.Write("a/" + probe_name_, "#!/bin/sh\n");
  t_.Write("a/only-here", "#!/bin/sh\n");
  fs::create_directories(t_ / "folder");
  ScopedEnv env;
  env.Set("PATH", (t_ / "a") + ":" + (t_ / "b"));
  const struct {
    std::vector<std::string> argv;
    bool started;
  } cases[] = {
      {{probe_name_, "0"}, true},     // in the second folder
      {{probe_, "0"}, true},          // a path
      {{"only-here"}, false},         // found, but not executable
      {{"no-such-program"}, false},   // nowhere
      {{t_ / "folder"}, false},       // a folder
      {{"./" + probe_name_}, false},  // a path is not looked for in PATH
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    const platform::ProcessId pid = platform::StartProcess(c.argv, {});
    EXPECT_EQ(pid != 0, c.started);
    if (pid != 0) {
      EXPECT_EQ(platform::WaitProcess(pid), 0);
    }
  }
}

TEST_F(ProcessTest, AChildEndsWithItsParentButALaunchedProgramOutlivesItAllSignalsAtDefault) {
  // A program that notes its id, then waits for "go" and notes "alive", unless SIGTERM came
  // first (a signal that came before "go" is taken before "go" is seen). Started, it ignores
  // the terminal's job-control stops (in a group of our session); launched, in a session of its
  // own, nothing.
  const std::string script = t_.Write(
      "noting",
      "#!/bin/sh\n"
      "trap 'echo ended > \"$1/state.part\" && mv \"$1/state.part\" \"$1/state\"; exit 0' TERM\n"
      "echo $$ > \"$1/pid.part\" && mv \"$1/pid.part\" \"$1/pid\"\n"
      "while [ ! -e \"$1/go\" ]; do sleep 0.05; done\n"
      "echo alive > \"$1/state.part\" && mv \"$1/state.part\" \"$1/state\"\n");
  fs::permissions(script, fs::perms::owner_all);
  const uint64_t job_control_stops = (1ull << (SIGTTIN - 1)) | (1ull << (SIGTTOU - 1));
  const struct {
    const char* how;
    bool launched;
    uint64_t ignored;
    const char* state;
  } cases[] = {{"started", false, job_control_stops, "ended\n"}, {"launched", true, 0, "alive\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const fs::path folder = t_ / c.how;
    fs::create_directories(folder);
    // A parent of the test's own starts it, then is killed outright: no way out of its own.
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
      const bool started = c.launched ? platform::LaunchProgram({script, folder})
                                      : platform::StartProcess({script, folder}, {}) != 0;
      if (!started) _exit(1);
      for (;;) pause();
    }
    const std::string noted = zftest::ReadWhenWritten(folder / "pid");
    // Read before the parent is killed: the started one ends with it.
    const std::string ignored = noted.empty() ? "" : SignalField(std::stoi(noted), "SigIgn");
    kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the parent could not start it";
    ASSERT_FALSE(noted.empty());
    ASSERT_FALSE(ignored.empty());
    EXPECT_EQ(std::stoull(ignored, nullptr, 16), c.ignored);
    std::ofstream(folder / "go") << "";
    EXPECT_EQ(zftest::ReadWhenWritten(folder / "state"), c.state);
  }
}

// Children of ours running `program`, each with its state: running, or ended and not yet
// collected ("Z", a zombie).
std::map<int, std::string> ChildrenRunning(const std::string& program) {
  const std::string comm = program.substr(0, 15);  // the kernel keeps 15 characters of a name
  std::map<int, std::string> children;
  const std::string me = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ProcStat(entry.path());
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) continue;
    const size_t open = text.find('(');
    if (open == std::string::npos || text.compare(open + 1, close - open - 1, comm) != 0) {
      continue;
    }
    std::istringstream rest(text.substr(close + 2));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == me) children[std::stoi(entry_name)] = state;
  }
  return children;
}

TEST_F(ProcessTest, StartRedirectedAndCollectedWhenItEnds) {
  // An argument is one argument: no shell ever sees it.
  EXPECT_TRUE(StartRedirectedProcess({probe_, "0; touch " + (t_ / "pwned")}));
  EXPECT_FALSE(StartRedirectedProcess({t_ / "no-such-program"}));
  EXPECT_FALSE(StartRedirectedProcess({}));
  EXPECT_TRUE(StartRedirectedProcess({probe_, "0"}));
  // Both end at once and nothing else is started, yet neither stays behind as a zombie: once
  // they have ended (however busy the machine), they are collected without a wait of ours.
  std::map<int, std::string> children = ChildrenRunning(probe_name_);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!children.empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = ChildrenRunning(probe_name_);
  }
  EXPECT_EQ(children, (std::map<int, std::string>{}));
  EXPECT_FALSE(IsProcessRunning(probe_name_));
  EXPECT_FALSE(fs::exists(t_ / "pwned"));
}

TEST_F(ProcessTest, LookupWhileProcessesComeAndGo) {
  // One program runs throughout while copies of another start and end around the lookups.
  const std::string steady_name = probe_name_ + "s";
  fs::copy_file(probe_, t_ / steady_name);
  const platform::ProcessId steady = platform::StartProcess({t_ / steady_name, "30"}, {});
  ASSERT_NE(steady, 0);
  std::vector<platform::ProcessId> pids;
  int steady_found = 0, absent_found = 0;
  for (int round = 0; round < 20; ++round) {
    pids.push_back(platform::StartProcess({probe_, "0.01"}, {}));
    if (IsProcessRunning(steady_name)) ++steady_found;
    if (IsProcessRunning("no-such-program.exe")) ++absent_found;
  }
  EXPECT_EQ(steady_found, 20);
  EXPECT_EQ(absent_found, 0);
  for (platform::ProcessId pid : pids) EXPECT_EQ(platform::WaitProcess(pid), 0);
  EXPECT_FALSE(IsProcessRunning(probe_name_));
  platform::KillProcess(steady, true);
  platform::WaitProcess(steady);
  EXPECT_FALSE(IsProcessRunning(steady_name));
}

}  // namespace
