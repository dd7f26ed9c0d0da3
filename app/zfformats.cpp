// Target formats and audio options.
#include "app/zfformats.h"

#include "app/zfutils.h"
#include "platform/cp1252.h"

AudioOptionTexts AudioOptions;

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsAudioFormat(const std::string& format) {
  if (format.empty()) return false;
  static constexpr std::string_view kWithOptions = "MP3 WAV WMA AAC OGG FLAC";
  const std::string upper = platform::UpperAscii(format);
  // Whole names only: "MP" or "AV WM" are no formats.
  for (size_t start = 0; start < kWithOptions.size();) {
    size_t end = kWithOptions.find(' ', start);
    if (end == std::string_view::npos) end = kWithOptions.size();
    if (kWithOptions.substr(start, end - start) == upper) return true;
    start = end + 1;
  }
  return false;
}

AudioOptionCheck CheckDigitsOption(const std::string& typed, const std::string& default_value,
                                   size_t max_length) {
  if (typed.empty()) return {true, default_value};
  if (!AllDigits(typed)) return {};
  return {true, typed.substr(0, max_length)};
}

AudioOptionCheck CheckVolumeOption(const std::string& typed) {
  if (AllDigits(typed)) return {true, typed.substr(0, 3)};
  if (typed.size() > 1 && typed[0] == '-' && AllDigits(typed.substr(1))) return {};
  return {true, "100"};
}

void AppendAudioOptions(std::vector<std::string>& arguments) {
  arguments.insert(arguments.end(), {"-ab", AudioOptions.BitRate + "k", "-ac",
                                     AudioOptions.Channels, "-ar", AudioOptions.SampleRate, "-af",
                                     "volume=" + FormatVolumeFactor(AudioOptions.VolumePercent)});
}

std::string FormatVolumeFactor(const std::string& percent_text) {
  // Stored volumes have at most three digits; a longer text is read as the store would keep it.
  const std::string digits = AllDigits(percent_text) ? percent_text.substr(0, 3) : "100";
  // The general float text of percent / 100 (a comma for the decimal separator), cut to four
  // characters, then given two places or one and a point.
  std::string factor = FormatGeneralFloat(std::stoi(digits) / 100.0).substr(0, 4);
  if (factor.size() == 3) factor += "0";
  if (factor.size() == 1) factor += ".0";
  factor[1] = '.';
  return factor;
}
