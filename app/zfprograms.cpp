// The outside programs and their argument vectors.
#include "app/zfprograms.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/zfformats.h"
#include "app/zfutils.h"
#include "platform/cp1252.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

// Extensions that the converter reads through its numbered-image reader, which would take a
// "%" in the name as the place of a frame number.
constexpr std::string_view kSequenceImageExtensions[] = {
    "bmp", "dpx", "exr", "jls", "jpeg", "jpg",  "jxl",    "ljpg", "pam", "pbm", "pcx",  "pfm",
    "pgm", "phm", "png", "ppm", "sgi",  "tga",  "tif",    "tiff", "jp2", "j2c", "j2k",  "xwd",
    "sun", "ras", "rs",  "im1", "im8",  "im24", "sunras", "vbn",  "xbm", "pix", "avif", "qoi"};

// Looks only at the last name of the path, so a dot in a folder does not count, nor does a leading
// one: "/a/foto%1.PNG" gives "png" and true, while "/a/.png" gives false.
bool IsSequenceImageName(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string extension = platform::Cp1252LowerCase(name.substr(dot + 1));
  for (std::string_view known : kSequenceImageExtensions) {
    if (extension == known) return true;
  }
  return false;
}

// The comparison is exact, so the caller has to upper-case the name first, as
// TargetFormatArguments does.
bool IsImageFormat(const std::string& upper) {
  for (const char* name : ImageFormats) {
    if (upper == name) return true;
  }
  return false;
}

bool IsAudioTableFormat(const std::string& upper) {
  for (const char* name : AudioFormats) {
    if (upper == name) return true;
  }
  return false;
}

// Shared by the probe and by the AMR arguments, so that the encoder tested is the one later used.
constexpr char kAmrEncoder[] = "libopencore_amrnb";

// Asks the converter to encode a moment of silence with the AMR encoder; only its exit status
// is read.
bool ConverterHasAmrEncoder() {
  std::vector<std::string> argv = ConverterCommand();
  argv.insert(argv.end(), {"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "0.1", "-c:a",
                           kAmrEncoder, "-f", "null", "-"});
  platform::ProcessOptions options;
  options.null_standard_handles = true;
  options.native_arguments = true;
  const platform::ProcessId pid = platform::StartProcess(argv, options);
  // A process id of 0 means that the converter did not start; this counts as having no encoder,
  // and nothing is waited for.
  return pid != 0 && platform::WaitProcess(pid) == 0;
}

}  // namespace

std::string AbsoluteFileArgument(const std::string& path_on_disk) {
  if (path_on_disk.empty()) return {};
  std::error_code ec;
  // A file "-a.mp3" in the folder /m becomes "/m/-a.mp3", which no longer reads as an option. If
  // the current folder cannot be had, the path is used as it was given. Normalising is done on the
  // text alone: "/m/x/../a.mp3" becomes "/m/a.mp3" without following links.
  fs::path absolute = fs::absolute(fs::path(path_on_disk), ec);
  if (ec) absolute = fs::path(path_on_disk);
  return absolute.lexically_normal().string();
}

std::vector<std::string> ConverterCommand() {
  return {FfmpegPath, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
}

void AppendConverterInput(std::vector<std::string>& arguments, const std::string& input_on_disk) {
  const std::string input = AbsoluteFileArgument(input_on_disk);
  // The whole absolute path is searched, so a "%" in a folder's name counts too. The reader's
  // options must stand before "-i", because ffmpeg applies options to the file that follows them.
  if (input.find('%') != std::string::npos && IsSequenceImageName(input)) {
    arguments.insert(arguments.end(), {"-f", "image2", "-pattern_type", "none"});
  }
  arguments.insert(arguments.end(), {"-i", input});
}

std::vector<std::string> TargetFormatArguments(const std::string& format) {
  const std::string upper = platform::UpperAscii(format);
  // Tested before the audio table, whose plain "-vn" would leave out the encoder and the 8000 Hz
  // mono sound it is given here.
  if (upper == "AMR") return {"-vn", "-c:a", kAmrEncoder, "-ar", "8000", "-ac", "1"};
  if (IsAudioTableFormat(upper)) return {"-vn"};
  // One picture, written under its own name even when that name holds a "%".
  if (IsImageFormat(upper)) return {"-frames:v", "1", "-update", "1"};
  // The 3GP defaults (H.263 and AMR) are missing or refuse most picture sizes.
  if (upper == "3GP") return {"-c:v", "mpeg4", "-c:a", "aac"};
  // MPEG-1 video takes only the broadcast frame rates; a source at another rate keeps it.
  if (upper == "MPG") return {"-strict", "unofficial"};
  // The RealMedia writer is not found by the extension; its video encoder wants sides in
  // multiples of 4.
  if (upper == "RMVB") {
    // Each side is rounded down to a multiple of 4: for 854x480, trunc(854/4) is 213 and the width
    // becomes 852, while 480 stays.
    return {"-f", "rm", "-c:v", "rv20", "-vf", "scale=trunc(iw/4)*4:trunc(ih/4)*4"};
  }
  // With no arguments the converter picks the container and the encoders from the output's
  // extension.
  return {};
}

bool IsFormatWritable(const std::string& format) {
  if (platform::UpperAscii(format) != "AMR") return true;
  // Filled by the first question about AMR and kept until the program ends, so the converter is
  // started for it once; a failed start is remembered as false too. Other formats return above
  // without starting anything.
  static std::optional<bool> has_amr;
  if (!has_amr) has_amr = ConverterHasAmrEncoder();
  return *has_amr;
}

std::string FormatNotWritableText(const std::string& format) {
  return "Formato " + platform::UpperAscii(format) +
         " indispon\xEDvel: o ffmpeg instalado n\xE3o tem esse codificador.";
}

std::vector<std::string> ConversionArguments(const std::string& input_on_disk,
                                             const std::string& format,
                                             const std::string& output_on_disk) {
  std::vector<std::string> arguments;
  AppendConverterInput(arguments, input_on_disk);
  const std::vector<std::string> target = TargetFormatArguments(format);
  arguments.insert(arguments.end(), target.begin(), target.end());
  if (IsAudioFormat(format)) AppendAudioOptions(arguments);
  // The output comes last, after the options that apply to it. RunConverter looks for this very
  // argument, made by the same AbsoluteFileArgument, to put its temporary file in its place; an
  // output written in another form would not be found and the run would fail.
  arguments.push_back(AbsoluteFileArgument(output_on_disk));
  return arguments;
}

std::vector<std::string> SplitArguments(const std::string& input_on_disk,
                                        const std::string& start_time, const std::string& end_time,
                                        const std::string& format,
                                        const std::string& output_on_disk) {
  // The place of each time decides its meaning. Before the input, "-t" limits how much is read
  // from the file's beginning; "-ss" after the input drops what was decoded before the start. From
  // 00:01:00 to 00:01:30, 90 seconds are read and the last 30 are written. Were "-t" moved behind
  // the input, it would be the length of the result, not its end.
  std::vector<std::string> arguments = {"-t", end_time};
  AppendConverterInput(arguments, input_on_disk);
  const std::vector<std::string> target = TargetFormatArguments(format);
  arguments.insert(arguments.end(), target.begin(), target.end());
  if (IsAudioFormat(format)) AppendAudioOptions(arguments);
  arguments.insert(arguments.end(), {"-ss", start_time, AbsoluteFileArgument(output_on_disk)});
  return arguments;
}

std::vector<std::string> CaptureArguments(const std::string& address, const std::string& format,
                                          const std::string& output_on_disk) {
  // The address goes in unchanged: AppendConverterInput would turn it into a path on disk. Unlike
  // the other two operations, a capture adds no audio options, even for an audio format.
  std::vector<std::string> arguments = {"-i", address};
  const std::vector<std::string> target = TargetFormatArguments(format);
  arguments.insert(arguments.end(), target.begin(), target.end());
  arguments.push_back(AbsoluteFileArgument(output_on_disk));
  return arguments;
}

std::vector<std::string> PlayerCommand(const std::string& file_on_disk) {
  return {FfplayPath, "-autoexit", "-loglevel", "quiet", AbsoluteFileArgument(file_on_disk)};
}

std::vector<std::string> ListenerCommand(const std::string& address) {
  // No AbsoluteFileArgument here either, since the argument is a network address and not a file.
  return {FfplayPath, "-nodisp", "-autoexit", "-loglevel", "quiet", address};
}

std::vector<std::string> MediaCheckCommand(const std::string& file_on_disk) {
  std::vector<std::string> argv = ConverterCommand();
  AppendConverterInput(argv, file_on_disk);
  // The "?" lets a kind of stream be absent, so a file with sound alone passes. "-abort_on
  // empty_output" turns a run that yields no frame into a failure, which IsReadableMedia sees as a
  // status other than 0. The null output writes no file.
  argv.insert(argv.end(), {"-map", "0:v?", "-map", "0:a?", "-t", "1", "-abort_on", "empty_output",
                           "-f", "null", "-"});
  return argv;
}

std::vector<std::string> DurationProbeCommand(const std::string& file_on_disk) {
  const fs::path converter(FfmpegPath);
  // Only the folder is taken from the converter's path: "/usr/bin/ffmpeg" gives
  // "/usr/bin/ffprobe", and a bare "ffmpeg" gives a bare "ffprobe". The output options strip the
  // section lines and the key, because MediaDurationSeconds accepts nothing but a number followed
  // by blanks; "N/A" therefore becomes no duration.
  std::vector<std::string> argv = {(converter.parent_path() / "ffprobe").string(),
                                   "-v",
                                   "error",
                                   "-show_entries",
                                   "format=duration",
                                   "-of",
                                   "default=noprint_wrappers=1:nokey=1"};
  AppendConverterInput(argv, file_on_disk);
  return argv;
}
