// The installed burner on files standing in for drives: erasing, burning an image and burning
// a data disc for real with xorriso; what it refuses; a failing tool's status passed on; asked to
// end, its tool stopped, the folder it burns held until then; the audio disc's tracks (cdrskin
// cannot write audio onto a file, so only the conversion runs).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "burner/burn_jobs.h"
#include "burner/burner_status.h"
#include "platform/files.h"
#include "platform/system.h"

namespace burner {
namespace {

namespace fs = std::filesystem;

bool HasProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a command prints (the test's own helper programs only).
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class BurnerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HasProgram("xorriso")) GTEST_SKIP() << "xorriso is missing (package xorriso)";
    const char* stage = std::getenv("ZF_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    burner_ = std::string(stage) + "/bin/zentaflux-burner";
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("zf-burner-" + std::to_string(random()));
    fs::create_directories(dir_ / "tmp");
    started_ = dir_ / "started";
    asked_ = dir_ / "asked";
    // The burner's own temporary folders go here, where the test can see what is left.
    old_tmpdir_ = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (!old_path_.empty()) setenv("PATH", old_path_.c_str(), 1);
    if (old_tmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Burn(std::vector<std::string> args) {
    args.insert(args.begin(), burner_);
    platform::ProcessOptions options;
    options.null_standard_handles = true;
    const platform::ProcessId pid = platform::StartProcess(args, options);
    EXPECT_NE(pid, 0);
    return platform::WaitProcess(pid);
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // An ISO image of a small tree, made by xorriso itself.
  fs::path MakeImage(const std::string& name) {
    Write("arvore/um.txt", "um");
    const fs::path image = dir_ / name;
    EXPECT_EQ(std::system(("xorriso -outdev stdio:'" + image.string() + "' -volid IMAGEM -map '" +
                           (dir_ / "arvore").string() + "' / -commit >/dev/null 2>&1")
                              .c_str()),
              0);
    return image;
  }

  std::string Listing(const fs::path& drive) {
    return Output("xorriso -indev stdio:'" + drive.string() + "' -ls / 2>/dev/null");
  }

  // A stand-in xorriso, found first in PATH, that works until it is stopped: it ends when asked
  // (noting it in the file `asked`) unless it `ignores` the request, and is killed after the
  // burner's grace then.
  void UseStandInXorriso(bool ignores) {
    fs::remove(started_);
    fs::remove(asked_);
    const std::string on_term = ignores ? "" : "echo asked >'" + asked_.string() + "'; exit 143";
    const fs::path xorriso = Write(
        "bin/xorriso", "#!/bin/sh\ntrap \"" + on_term + "\" TERM\necho $$ >'" + started_.string() +
                           ".new'\nmv '" + started_.string() + ".new' '" + started_.string() +
                           "'\ni=0\nwhile [ $i -lt 600 ]; do "
                           "sleep 0.05; i=$((i+1)); done\n");
    fs::permissions(xorriso, fs::perms::owner_all);
    if (old_path_.empty()) {
      old_path_ = std::getenv("PATH");
      setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
    }
  }
  // Starts the burner with the stand-in xorriso; its id, once the tool runs (the tool's id in
  // `tool`).
  platform::ProcessId StartWithStandIn(const std::vector<std::string>& args, std::string& tool) {
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), burner_);
    platform::ProcessOptions options;
    options.null_standard_handles = true;
    const platform::ProcessId pid = platform::StartProcess(argv, options);
    for (int i = 0; pid != 0 && i < 6000 && !fs::exists(started_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    tool = ReadFile(started_);
    if (!tool.empty()) tool.pop_back();  // its line's end
    return pid;
  }

  std::string burner_, old_tmpdir_, old_path_;
  fs::path dir_;
  fs::path started_, asked_;  // what the stand-in xorriso notes
};

TEST_F(BurnerProgramTest, BurnsAnImageOntoAFileDrive) {
  const fs::path image = MakeImage("imagem.iso");
  const fs::path drive = dir_ / "drive.img";
  ASSERT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(), "-file:" + image.string(),
                  "-speed", "4", "-close", "-eject"}),
            0);
  const std::string burned = ReadFile(drive), original = ReadFile(image);
  ASSERT_GE(burned.size(), original.size());
  EXPECT_EQ(burned.substr(0, original.size()), original);
  // cdrecord pads a track with zeros after the image.
  EXPECT_EQ(burned.find_first_not_of('\0', original.size()), std::string::npos);
}

TEST_F(BurnerProgramTest, ABinThatIsReallyIsoIsBurnedAsIso) {
  const fs::path image = MakeImage("imagem.BIN");
  const fs::path drive = dir_ / "drive.img";
  ASSERT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(), "-file:" + image.string()}), 0);
  EXPECT_NE(Listing(drive).find("'um.txt'"), std::string::npos);
}

TEST_F(BurnerProgramTest, RefusesAnImageItCannotBurn) {
  const fs::path drive = dir_ / "drive.img";
  const fs::path junk = Write("lixo.iso", std::string(100000, 'x'));
  EXPECT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(), "-file:" + junk.string()}),
            kExitUnsupportedImage);
  const fs::path bin = Write("musica.bin", std::string(100000, 'x'));  // no cue sheet beside it
  EXPECT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(), "-file:" + bin.string()}),
            kExitUnsupportedImage);
  EXPECT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(),
                  "-file:" + (dir_ / "nada.iso").string()}),
            kExitUsage);
  EXPECT_FALSE(fs::exists(drive));
  EXPECT_EQ(Burn({"--erase"}), kExitUsage);  // no drive named
}

TEST_F(BurnerProgramTest, BurnsAFolderAsADataDiscThenErasesIt) {
  Write("staging/a.txt", "a");
  Write("staging/-b.txt", "b");
  Write("staging/sub pasta/c.txt", "c");
  const fs::path drive = dir_ / "drive.img";
  ASSERT_EQ(
      Burn({"-burn-data", "-device:stdio:" + drive.string(), "-file:" + (dir_ / "staging").string(),
            "-name:-MEU DISCO", "-speed", "4", "-close", "-eject"}),
      0);
  const std::string listing = Listing(drive);
  EXPECT_NE(listing.find("'a.txt'"), std::string::npos) << listing;
  EXPECT_NE(listing.find("'-b.txt'"), std::string::npos) << listing;
  EXPECT_NE(listing.find("'sub pasta'"), std::string::npos) << listing;
  EXPECT_EQ(ReadFile(drive).substr(32768 + 40, 10), "-MEU DISCO");

  ASSERT_EQ(Burn({"--erase", "-device:stdio:" + drive.string()}), 0);
  EXPECT_EQ(Listing(drive).find("a.txt"), std::string::npos);
  EXPECT_NE(ReadFile(drive).substr(32769, 5), "CD001");
  EXPECT_EQ(Burn({"--eject", "-device:stdio:" + drive.string()}), 0);
}

TEST_F(BurnerProgramTest, AFailingToolsStatusIsTheBurners) {
  // xorriso cannot make a drive in a folder that does not exist: its own status comes back.
  Write("staging/a.txt", "a");
  const int status = Burn({"-burn-data", "-device:stdio:" + (dir_ / "nada/drive.img").string(),
                           "-file:" + (dir_ / "staging").string()});
  EXPECT_NE(status, 0);
  EXPECT_EQ(status, ToolExitStatus(status)) << "reads as one of the burner's own statuses";
  EXPECT_NE(status, -1);
  // A status that would read as one of the burner's own is the tool's failure instead; any
  // other passes as it is.
  for (int own :
       {kExitUsage, kExitUnsupportedImage, kExitNothingToBurn, kExitInterrupted, kExitNoDrive}) {
    EXPECT_EQ(ToolExitStatus(own), kExitFailed) << own;
  }
  EXPECT_EQ(ToolExitStatus(0), 0);
  EXPECT_EQ(ToolExitStatus(7), 7);
  EXPECT_EQ(ToolExitStatus(-1), kExitFailed);
}

TEST_F(BurnerProgramTest, ErasingOrEjectingNeedsTheFileStandingInForTheDrive) {
  // xorriso would take these for empty discs and succeed, making nothing of them.
  fs::create_directories(dir_ / "pasta");
  const fs::path missing = dir_ / "nada.img", folder = dir_ / "pasta";
  const fs::path in_missing_folder = dir_ / "nada/drive.img";
  for (const fs::path& drive : {missing, folder, in_missing_folder}) {
    for (const char* verb : {"--erase", "--eject"}) {
      SCOPED_TRACE(std::string(verb) + " " + drive.string());
      EXPECT_EQ(Burn({verb, "-device:stdio:" + drive.string()}), kExitNoDrive);
    }
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(BurnerProgramTest, CdrskinRefusingAFileForADriveIsAToolFailure) {
  if (!HasProgram("cdrskin")) GTEST_SKIP() << "cdrskin is missing (package cdrskin)";
  // A BIN image of one data track with its cue sheet: cdrskin burns it, but never onto a file.
  Write("faixas.bin", std::string(300 * 2352, '\0'));
  Write("faixas.cue", "FILE \"faixas.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  const fs::path drive = dir_ / "cd.img";
  EXPECT_EQ(Burn({"-burn-iso", "-device:stdio:" + drive.string(),
                  "-file:" + (dir_ / "faixas.bin").string()}),
            kExitFailed);
}

TEST_F(BurnerProgramTest, AskedToEndItStopsItsToolAndEndsUnfinished) {
  // One stand-in ends when asked, the other ignores the request and is killed after the
  // burner's grace. The burner is asked by SIGTERM, or by another signal that would have ended
  // it at once.
  Write("cd.img", "");  // the file standing in for the drive (a missing one is refused)
  const struct {
    int signal;
    bool ignores;
  } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGUSR1, false}};
  for (const auto [signal, ignores] : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << signal << ", ignored " << ignores);
    UseStandInXorriso(ignores);
    std::string tool;
    const platform::ProcessId pid =
        StartWithStandIn({"--erase", "-device:stdio:" + (dir_ / "cd.img").string()}, tool);
    ASSERT_NE(pid, 0);
    ASSERT_FALSE(tool.empty());
    kill(pid, signal);
    EXPECT_EQ(platform::WaitProcess(pid), kExitInterrupted);
    // The burner ended after its tool, which it has collected: the tool is gone.
    EXPECT_FALSE(fs::exists("/proc/" + tool));
    EXPECT_EQ(fs::exists(asked_), !ignores);
  }
}

// The folder burned is held until the burner has ended, its tool stopped: the program that
// staged it may have been killed meanwhile (its burner then asked to end), and a new start's
// removal of what killed programs left passes it by until then.
TEST_F(BurnerProgramTest, TheFolderBurnedIsHeldUntilTheToolHasStopped) {
  const std::string prefix = "zentaflux-disco-";
  const fs::path staging = Write("tmp/" + prefix + "Burn01/a.txt", "a").parent_path();
  UseStandInXorriso(false);
  std::string tool;
  const platform::ProcessId pid = StartWithStandIn(
      {"-burn-data", "-device:stdio:" + (dir_ / "cd.img").string(), "-file:" + staging.string()},
      tool);
  ASSERT_NE(pid, 0);
  ASSERT_FALSE(tool.empty());
  platform::RemoveLeftFolders((dir_ / "tmp").string(), prefix);
  EXPECT_EQ(ReadFile(staging / "a.txt"), "a");
  platform::KillProcess(pid);
  EXPECT_EQ(platform::WaitProcess(pid), kExitInterrupted);
  EXPECT_TRUE(fs::exists(asked_));
  // Ended: nothing holds the folder any more.
  platform::RemoveLeftFolders((dir_ / "tmp").string(), prefix);
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(BurnerProgramTest, AudioTracksAreConvertedForTheCdAndCleanedUp) {
  if (!HasProgram("ffmpeg") || !HasProgram("ffprobe") || !HasProgram("cdrskin")) {
    GTEST_SKIP() << "ffmpeg or cdrskin is missing (packages ffmpeg, cdrskin)";
  }
  fs::create_directories(dir_ / "musica");
  const fs::path track = dir_ / "musica" / "-faixa.mp3";
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -f lavfi -i sine=d=1:sample_rate=22050 -ac 1 '" +
                         track.string() + "'")
                            .c_str()),
            0);
  Write("musica/capa.txt", "not audio");
  // The conversion the burner runs for each track.
  const fs::path wave = dir_ / "t.wav";
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  const platform::ProcessId pid =
      platform::StartProcess(TrackToWaveCommand("ffmpeg", track.string(), wave.string()), options);
  ASSERT_EQ(platform::WaitProcess(pid), 0);
  EXPECT_EQ(Output("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                   "csv=p=0 '" +
                   wave.string() + "'"),
            "pcm_s16le,44100,2\n");
  // cdrskin writes no audio onto a file: the burn fails as the tool failed (cdrskin's own
  // status reads as bad arguments), and the converted tracks are gone.
  const int status = Burn({"--burn-audio", "-device:stdio:" + (dir_ / "cd.img").string(),
                           "-file:" + (dir_ / "musica").string(), "-speed", "4", "-close"});
  EXPECT_EQ(status, kExitFailed);
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  // A folder without a single track has nothing to burn.
  fs::remove(track);
  EXPECT_EQ(Burn({"--burn-audio", "-device:stdio:" + (dir_ / "cd.img").string(),
                  "-file:" + (dir_ / "musica").string()}),
            kExitNothingToBurn);
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

}  // namespace
}  // namespace burner
