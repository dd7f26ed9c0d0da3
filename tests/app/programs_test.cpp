// What the outside programs are given: the argument vector of every operation and target
// format, the audio options as arguments, and the checks of what the user types for them.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "gtest/gtest.h"
#include "tests/support/test_support.h"

namespace zf_test {
namespace {

using Args = std::vector<std::string>;

// Takes the first list by value and appends to that copy, so an audio list shared by many rows
// stays as it was.
Args Joined(Args first, const Args& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class ProgramsTest : public ::testing::Test {
 protected:
  // The argument builders read these globals rather than taking them as parameters. Setting them
  // before each test keeps the changed options of one test out of the next one run in the same
  // process.
  void SetUp() override {
    FfmpegPath = "/usr/bin/ffmpeg";
    FfplayPath = "/usr/bin/ffplay";
    AudioOptions = AudioOptionTexts{};
  }
};

TEST_F(ProgramsTest, EveryTargetFormatHasItsArguments) {
  // What the default options become: the rate gains a "k", and the volume, a percentage, becomes a
  // factor, so 100 gives 1.0.
  const Args audio = {"-ab", "128k", "-ac", "2", "-ar", "44100", "-af", "volume=1.0"};
  const struct {
    const char* format;
    Args expected;  // between the input and the output
  } cases[] = {
      {"MP3", Joined({"-vn"}, audio)},
      {"WAV", Joined({"-vn"}, audio)},
      {"WMA", Joined({"-vn"}, audio)},
      {"AAC", Joined({"-vn"}, audio)},
      {"OGG", Joined({"-vn"}, audio)},
      {"FLAC", Joined({"-vn"}, audio)},
      {"flac", Joined({"-vn"}, audio)},  // any letter case
      {"M4A", {"-vn"}},                  // audio, but without the options
      {"CAF", {"-vn"}},
      {"AMR", {"-vn", "-c:a", "libopencore_amrnb", "-ar", "8000", "-ac", "1"}},
      {"AVI", {}},
      {"3GP", {"-c:v", "mpeg4", "-c:a", "aac"}},
      {"FLV", {}},
      {"MP4", {}},
      {"MKV", {}},
      {"WMV", {}},
      {"MOV", {}},
      {"MPG", {"-strict", "unofficial"}},
      {"M4V", {}},
      {"RMVB", {"-f", "rm", "-c:v", "rv20", "-vf", "scale=trunc(iw/4)*4:trunc(ih/4)*4"}},
      {"JPG", {"-frames:v", "1", "-update", "1"}},
      {"BMP", {"-frames:v", "1", "-update", "1"}},
      {"GIF", {"-frames:v", "1", "-update", "1"}},
      {"PNG", {"-frames:v", "1", "-update", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The format doubles as the extension, so the "flac" row writes /saida/faixa.flac. Both paths
    // are already absolute and must come back unchanged.
    const std::string output = std::string("/saida/faixa.") + c.format;
    EXPECT_EQ(ConversionArguments("/musicas/faixa.wav", c.format, output),
              Joined(Joined({"-i", "/musicas/faixa.wav"}, c.expected), {output}));
  }
}

TEST_F(ProgramsTest, EveryOperationHasItsVector) {
  // All four differ from the defaults, so an argument still built from a default would show. They
  // go in order to -ab, -ac, -ar and the volume filter, where 50 becomes 0.50.
  AudioOptions = {"96", "1", "22050", "50"};
  const Args audio = {"-ab", "96k", "-ac", "1", "-ar", "22050", "-af", "volume=0.50"};
  // With -nostdin the converter cannot ask whether to overwrite an existing output, so -y has to
  // answer beforehand.
  const Args converter = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner",
                          "-loglevel",       "error",    "-y"};
  EXPECT_EQ(ConverterCommand(), converter);
  // The place of each time matters to ffmpeg: -t before -i limits how much of the input is read,
  // and -ss after it drops the start of what was read. Here it reads up to 00:01:00 and drops 10
  // seconds, leaving 50, so the second time is an end position and not a length.
  EXPECT_EQ(SplitArguments("/a/faixa.mp3", "00:00:10", "00:01:00", "MP3", "/s/faixa.mp3"),
            Joined(Joined({"-t", "00:01:00", "-i", "/a/faixa.mp3", "-vn"}, audio),
                   {"-ss", "00:00:10", "/s/faixa.mp3"}));
  // A video target keeps its picture and takes none of the audio options, although they are set.
  EXPECT_EQ(SplitArguments("/a/filme.mp4", "00:00:10", "00:01:00", "AVI", "/s/filme.avi"),
            (Args{"-t", "00:01:00", "-i", "/a/filme.mp4", "-ss", "00:00:10", "/s/filme.avi"}));
  // A stream's address is passed as it is; no audio options for a capture.
  EXPECT_EQ(CaptureArguments("http://radio.example/fluxo", "MP3", "/s/radio.mp3"),
            (Args{"-i", "http://radio.example/fluxo", "-vn", "/s/radio.mp3"}));
  EXPECT_EQ(PlayerCommand("/s/faixa.mp3"),
            (Args{"/usr/bin/ffplay", "-autoexit", "-loglevel", "quiet", "/s/faixa.mp3"}));
  EXPECT_EQ(ListenerCommand("http://radio.example/fluxo"),
            (Args{"/usr/bin/ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet",
                  "http://radio.example/fluxo"}));
  // A file whose streams give not one frame fails the check.
  EXPECT_EQ(MediaCheckCommand("/s/radio.mp3"),
            Joined(converter, {"-i", "/s/radio.mp3", "-map", "0:v?", "-map", "0:a?", "-t", "1",
                               "-abort_on", "empty_output", "-f", "null", "-"}));
  // The prober beside the converter.
  EXPECT_EQ(DurationProbeCommand("/s/radio.mp3"),
            (Args{"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                  "default=noprint_wrappers=1:nokey=1", "-i", "/s/radio.mp3"}));
}

// Left relative, "-y.wav" would begin like an option and "http:x.avi" like a protocol; a leading
// folder path rules out both readings.
TEST_F(ProgramsTest, FilesAreAbsoluteSoThatNoNameReadsAsAnOption) {
  zftest::TempFolder folder;
  const std::string old = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  // Read back from the system instead of using the folder's own path, which may pass through a
  // symbolic link that the current directory shows resolved.
  const std::string here = std::filesystem::current_path().string();
  const Args got = ConversionArguments("-y.wav", "AVI", "http:x.avi");
  // Neither "a" nor "b" is created here, so the dots must be removed without those folders
  // existing.
  const Args relative_dots = ConversionArguments("./a/../-i", "MKV", "b/./c.mkv");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(old.c_str()), 0);
  EXPECT_EQ(got, (Args{"-i", here + "/-y.wav", here + "/http:x.avi"}));
  EXPECT_EQ(relative_dots, (Args{"-i", here + "/-i", here + "/b/c.mkv"}));
}

TEST_F(ProgramsTest, AnImageNamedLikeASequenceIsReadAsOneFile) {
  // The image reader of ffmpeg would take %03d as a counter and look for numbered files; pattern
  // type "none" makes it open the literal name.
  EXPECT_EQ(ConversionArguments("/f/quadro%03d.png", "JPG", "/s/q.jpg"),
            (Args{"-f", "image2", "-pattern_type", "none", "-i", "/f/quadro%03d.png", "-frames:v",
                  "1", "-update", "1", "/s/q.jpg"}));
  // Other readers take the name as it is (and would refuse the option).
  EXPECT_EQ(ConversionArguments("/f/50%.mp4", "AVI", "/s/x.avi"),
            (Args{"-i", "/f/50%.mp4", "/s/x.avi"}));
  // Without a percent sign an image gets no extra input options.
  EXPECT_EQ(ConversionArguments("/f/quadro.png", "JPG", "/s/q.jpg"),
            (Args{"-i", "/f/quadro.png", "-frames:v", "1", "-update", "1", "/s/q.jpg"}));
}

TEST(AudioFormatTest, OnlyTheSixFormatsTakeOptions) {
  for (const char* yes : {"MP3", "WAV", "WMA", "AAC", "OGG", "FLAC", "mp3", "Flac"}) {
    EXPECT_TRUE(IsAudioFormat(yes)) << yes;
  }
  // The last two catch a loose search: "MP" is only the start of a format, and "V W" would be
  // found inside a list written as "WAV WMA".
  for (const char* no : {"", "M4A", "CAF", "AMR", "AVI", "RMVB", "PNG", "MP", "V W"}) {
    EXPECT_FALSE(IsAudioFormat(no)) << no;
  }
}

TEST(VolumeFactorTest, AlwaysWithAPoint) {
  // Whole factors keep one decimal and the others two. Text that is empty, not a number or longer
  // than three digits falls back to 1.0, which is why "1000" does not give 10.0.
  const struct {
    const char* percent;
    const char* factor;
  } cases[] = {{"100", "1.0"}, {"50", "0.50"},  {"5", "0.05"},  {"0", "0.0"},    {"150", "1.50"},
               {"200", "2.0"}, {"999", "9.99"}, {"10", "0.10"}, {"101", "1.01"}, {"1000", "1.0"},
               {"", "1.0"},    {"abc", "1.0"},  {"007", "0.07"}};
  for (const auto& c : cases) EXPECT_EQ(FormatVolumeFactor(c.percent), c.factor) << c.percent;
}

TEST(AudioOptionCheckTest, DigitsOnlyCutToTheirLength) {
  const struct {
    const char* typed;
    bool accepted;
    const char* value;
  } rates[] = {{"128", true, "128"}, {"1411", true, "141"}, {"", true, "128"},  {"12k", false, ""},
               {"-5", false, ""},    {"1 2", false, ""},    {"$(x)", false, ""}};
  for (const auto& c : rates) {
    SCOPED_TRACE(c.typed);
    // At most three characters are kept, so "1411" becomes "141"; empty text takes the default,
    // and a character other than a digit refuses the whole entry.
    const AudioOptionCheck got = CheckDigitsOption(c.typed, "128", 3);
    EXPECT_EQ(got.accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(got.value, c.value);
    }
  }
  // Volume is more lenient than the digit options: "abc", "-" and "5x" are accepted as 100, while
  // a negative number is still refused.
  const struct {
    const char* typed;
    bool accepted;
    const char* value;
  } volumes[] = {{"100", true, "100"}, {"1000", true, "100"}, {"abc", true, "100"},
                 {"", true, "100"},    {"0", true, "0"},      {"-5", false, ""},
                 {"-", true, "100"},   {"5x", true, "100"}};
  for (const auto& c : volumes) {
    SCOPED_TRACE(c.typed);
    const AudioOptionCheck got = CheckVolumeOption(c.typed);
    EXPECT_EQ(got.accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

// Fifteen significant digits with trailing zeros dropped; very small or large values turn to an
// exponent without plus sign or padding.
TEST(GeneralFloatTest, FifteenDigitsAndAComma) {
  EXPECT_EQ(FormatGeneralFloat(4.76837158203125), "4,76837158203125");
  EXPECT_EQ(FormatGeneralFloat(0.5), "0,5");
  EXPECT_EQ(FormatGeneralFloat(1), "1");
  EXPECT_EQ(FormatGeneralFloat(0), "0");
  EXPECT_EQ(FormatGeneralFloat(1.0 / 3), "0,333333333333333");
  EXPECT_EQ(FormatGeneralFloat(0.0000015), "1,5E-6");
  EXPECT_EQ(FormatGeneralFloat(2e15), "2E15");
  EXPECT_EQ(FormatGeneralFloat(-2.5), "-2,5");
}

TEST(ProgressFigureTest, MebibytesCutToSixCharacters) {
  // 5000000 / 1048576 is 4.76837158203125; its text is cut after six characters, comma included,
  // where rounding would give 4,7684.
  EXPECT_EQ(ProgressFigure(5000000), "4,7683");
  // The LL suffix makes the product 64-bit; 3221225472 does not fit a 32-bit int.
  EXPECT_EQ(ProgressFigure(3LL * 1024 * 1024 * 1024), "3072");  // past 2 GiB
  EXPECT_EQ(ProgressFigure(1024 * 1024), "1");
  EXPECT_EQ(ProgressFigure(0), "0");
}

TEST(SameFileTest, TheSameFileSpelledDifferently) {
  zftest::TempFolder folder;
  const std::string file = folder.Write("x.wav", "RIFF");
  // Same content as x.wav, so comparing bytes would wrongly call them one file.
  folder.Write("y.wav", "RIFF");
  // Must exist, because the system looks up "sub" before it follows the ".." in "sub/../x.wav".
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(file, folder / "link.wav");
  std::filesystem::create_hard_link(file, folder / "hard.wav");
  const std::string old = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  EXPECT_TRUE(IsSameFile("x.wav", "./x.wav"));
  EXPECT_TRUE(IsSameFile(file, "sub/../x.wav"));
  EXPECT_TRUE(IsSameFile(file, folder / "link.wav"));
  // A hard link has no target to resolve, so comparing resolved paths would not be enough.
  EXPECT_TRUE(IsSameFile(file, folder / "hard.wav"));
  EXPECT_FALSE(IsSameFile(file, folder / "y.wav"));
  EXPECT_FALSE(IsSameFile(file, folder / "missing.wav"));  // not written yet
  // Equal text alone does not count: an empty name stands for no file.
  EXPECT_FALSE(IsSameFile("", ""));
  ASSERT_EQ(chdir(old.c_str()), 0);
}

}  // namespace
}  // namespace zf_test
