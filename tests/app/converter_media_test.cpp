// The real converter through the runner: every target format from a generated WAV, MP4 and PNG
// gives a file that ffprobe reads, or fails without leaving one; and hostile file names
// convert correctly, touching nothing else.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "platform/cp1252.h"
#include "tests/app/app_fixture.h"
#include "tests/app/media_tools.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

// Runs a program from an argument vector; its standard output, or nullopt when it failed.
std::optional<std::string> Output(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The kinds of the streams ffprobe finds ("audio", "video"), sorted; empty when it reads none.
std::vector<std::string> StreamKinds(const std::string& file) {
  const auto out = Output(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
  std::vector<std::string> kinds;
  if (!out) return kinds;
  size_t start = 0;
  while (start < out->size()) {
    size_t end = out->find('\n', start);
    if (end == std::string::npos) end = out->size();
    if (end > start) kinds.push_back(out->substr(start, end - start));
    start = end + 1;
  }
  std::sort(kinds.begin(), kinds.end());
  kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
  return kinds;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

class ConverterMediaTest : public AppFixture {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists("/usr/bin/ffmpeg") || !fs::exists("/usr/bin/ffprobe")) return;
    media_ = new zftest::TempFolder();
    const std::string m = media_->path();
    const std::vector<std::vector<std::string>> makes = {
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.3", "-ac", "2", "-ar", "48000",
         m + "/in.wav"},
        {"-f", "lavfi", "-i", "testsrc=duration=0.3:size=64x48:rate=10", "-f", "lavfi", "-i",
         "sine=duration=0.3", "-c:v", "libx264", "-c:a", "aac", "-shortest", m + "/in.mp4"},
        {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", m + "/in.png"},
    };
    for (const auto& make : makes) {
      std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
      argv.insert(argv.end(), make.begin(), make.end());
      ASSERT_TRUE(Output(argv)) << make.back();
    }
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    AppFixture::SetUp();
    if (media_ == nullptr) GTEST_SKIP() << "ffmpeg and ffprobe are needed (package ffmpeg)";
    FfmpegPath = "/usr/bin/ffmpeg";
    FfplayPath = "/usr/bin/ffplay";
    AudioOptions = AudioOptionTexts{};
    out_ = (dir_ / "saida").string();
    fs::create_directories(out_);
  }

  RunResult Convert(const std::string& input, const std::string& format,
                    const std::string& output) {
    ConverterJob job;
    job.arguments = ConversionArguments(input, format, output);
    job.output_on_disk = output;
    return RunConverter(job);
  }

  // Converts in.<source> to each format and checks what ffprobe reads: an audio target has
  // sound only, an image or video target from a picture a picture only, a video target what
  // the source has (`source_kinds`). A format the source cannot give fails without leaving a
  // file; a format this system cannot write says why before anything starts.
  void CheckEveryFormat(const std::string& source, const std::vector<std::string>& source_kinds,
                        const std::vector<std::string>& formats) {
    for (const std::string& format : formats) {
      SCOPED_TRACE(source + " -> " + format);
      if (!IsFormatWritable(format)) {
        EXPECT_EQ(format, "AMR");
        EXPECT_NE(FormatNotWritableText(format).find("AMR"), std::string::npos);
        continue;
      }
      const bool audio_target = Contains(AudioFormats, format);
      const bool image_target = Contains(ImageFormats, format);
      std::vector<std::string> expected = source_kinds;
      if (audio_target) expected = {"audio"};
      if (image_target) expected = {"video"};
      const bool has = [&](const char* kind) {
        return std::find(source_kinds.begin(), source_kinds.end(), kind) != source_kinds.end();
      }(audio_target ? "audio" : "video");
      const std::string output = out_ + "/" + source + "." + platform::Cp1252LowerCase(format);
      const RunResult result = Convert(media_->path() + "/in." + source, format, output);
      if (!has && (audio_target || image_target)) {
        EXPECT_EQ(result, RunResult::kFailed);  // said as a conversion error
        EXPECT_FALSE(fs::exists(output));
        continue;
      }
      EXPECT_EQ(result, RunResult::kSucceeded);
      EXPECT_EQ(StreamKinds(output), expected);
    }
  }

  static bool Contains(std::span<const char* const> table, const std::string& name) {
    return std::find(table.begin(), table.end(), name) != table.end();
  }
  static std::vector<std::string> AllFormats() {
    std::vector<std::string> formats(AudioFormats.begin(), AudioFormats.end());
    formats.insert(formats.end(), VideoFormats.begin(), VideoFormats.end());
    formats.insert(formats.end(), ImageFormats.begin(), ImageFormats.end());
    return formats;
  }

  static zftest::TempFolder* media_;
  std::string out_;
};

zftest::TempFolder* ConverterMediaTest::media_ = nullptr;

TEST_F(ConverterMediaTest, EveryFormatFromAnMp4) {
  CheckEveryFormat("mp4", {"audio", "video"}, AllFormats());
}

TEST_F(ConverterMediaTest, AudioFormatsFromAWav) {
  std::vector<std::string> formats(AudioFormats.begin(), AudioFormats.end());
  formats.push_back("PNG");  // no picture to take
  CheckEveryFormat("wav", {"audio"}, formats);
}

TEST_F(ConverterMediaTest, VideoAndImageFormatsFromAPng) {
  std::vector<std::string> formats(VideoFormats.begin(), VideoFormats.end());
  formats.insert(formats.end(), ImageFormats.begin(), ImageFormats.end());
  formats.push_back("MP3");  // no sound to take
  CheckEveryFormat("png", {"video"}, formats);
}

TEST_F(ConverterMediaTest, HostileNamesConvertAndTouchNothingElse) {
  const std::string in = (dir_ / "entrada").string();
  fs::create_directories(in);
  const std::vector<std::string> stems = {
      "-x",        "-i",
      "a\"b'c",    "$(touch pwned)",
      "a;b",       "`touch pwned2`",
      "new\nline", "a\xC3\xA7\xC3\xA3o",
      "\xE9t\xE9", "file:x",
      "x|y",       "50% *",
  };
  for (const std::string& stem : stems) {
    fs::copy_file(media_->path() + "/in.wav", in + "/" + stem + ".wav");
  }
  const std::set<std::string> before = Listing(in);
  const std::string old = fs::current_path().string();
  ASSERT_EQ(chdir(in.c_str()), 0);
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    // Relative names, as a user types them in the current folder.
    EXPECT_EQ(Convert(stem + ".wav", "MP3", out_ + "/" + stem + ".mp3"), RunResult::kSucceeded);
    EXPECT_EQ(StreamKinds(out_ + "/" + stem + ".mp3"), std::vector<std::string>{"audio"});
  }
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_EQ(Listing(in), before);
  std::set<std::string> expected;
  for (const std::string& stem : stems) expected.insert(stem + ".mp3");
  EXPECT_EQ(Listing(out_), expected);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

// A piece cut from past the end: the converter ends well but writes streams without a frame
// (a FLAC of headers only, an MP4 without a sample). That is no output: the older file stays.
TEST_F(ConverterMediaTest, APieceWithNothingInItIsAFailureAndTheOlderFileStays) {
  for (const auto& [source, format] : {std::pair{"wav", "FLAC"}, std::pair{"mp4", "MP4"}}) {
    SCOPED_TRACE(format);
    const std::string output = out_ + "/in." + platform::Cp1252LowerCase(format);
    fs::remove_all(out_);
    fs::create_directories(out_);
    std::ofstream(output) << "an older piece";
    ConverterJob job;
    job.arguments =
        SplitArguments(media_->path() + "/in." + source, "00:00:05", "00:00:09", format, output);
    job.output_on_disk = output;
    RunReport report;
    EXPECT_EQ(RunConverter(job, &report), RunResult::kFailed);
    EXPECT_EQ(report.failure, RunFailure::kEmptyResult);
    EXPECT_EQ(ReadBytes(output), "an older piece");
    EXPECT_EQ(Listing(out_), std::set<std::string>{fs::path(output).filename().string()});
  }
}

TEST_F(ConverterMediaTest, TheDurationIsReadWhereTheFileSaysIt) {
  const std::optional<double> sound = MediaDurationSeconds(media_->path() + "/in.wav");
  ASSERT_TRUE(sound.has_value());
  EXPECT_NEAR(*sound, 0.3, 0.01);
  const std::string text = (dir_ / "texto.wav").string();
  std::ofstream(text) << "not a sound";
  EXPECT_FALSE(MediaDurationSeconds(text).has_value());
  EXPECT_FALSE(MediaDurationSeconds((dir_ / "nada.wav").string()).has_value());
}

// The converter's folder and the file are named by their bytes on disk (UTF-8 here), which
// reach the prober as they are: converted as a shown text they would name nothing.
TEST_F(ConverterMediaTest, TheProberBesideTheConverterGetsThePathsAsOnDisk) {
  const fs::path tools = dir_ /
                         "programas m\xC3\xAD"
                         "dia";
  fs::create_directories(tools);
  fs::create_symlink("/usr/bin/ffmpeg", tools / "ffmpeg");
  fs::create_symlink("/usr/bin/ffprobe", tools / "ffprobe");
  FfmpegPath = (tools / "ffmpeg").string();
  const std::string input = (dir_ / "can\xC3\xA7\xC3\xA3o.wav").string();
  fs::copy_file(media_->path() + "/in.wav", input);
  const std::optional<double> seconds = MediaDurationSeconds(input);
  ASSERT_TRUE(seconds.has_value());
  EXPECT_NEAR(*seconds, 0.3, 0.01);
}

TEST_F(ConverterMediaTest, TheOutputMayNotBeTheInputSpelledDifferently) {
  const std::string input = (dir_ / "x.wav").string();
  fs::copy_file(media_->path() + "/in.wav", input);
  const auto size = fs::file_size(input);
  const std::string old = fs::current_path().string();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  ClearConsole();
  EXPECT_TRUE(RefuseSameFile("x.wav", "./x.wav"));
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_EQ(ws.RowText(0),
            "O arquivo de sa\xED"
            "da seria o pr\xF3prio arquivo de entrada; nada foi feito.");
  EXPECT_EQ(fs::file_size(input), size);
  EXPECT_FALSE(RefuseSameFile(input, out_ + "/x.wav"));
}

}  // namespace
}  // namespace zf_test
