// Target formats and audio options.
#include "app/zfformats.h"

#include <iostream>
#include <span>

#include "app/zfmsg.h"
#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"

AudioOptionTexts AudioOptions;

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A format menu at (column, row): the chosen name, or empty on ESC.
std::string RunFormatMenu(int32_t column, int32_t row, std::span<const char* const> names) {
  OpenPopupMenu(column, row, 3, 9, 0);
  for (const char* name : names) AddPopupItem("", name);
  const int32_t chosen = RunPopupMenu();
  if (chosen < 1 || chosen > static_cast<int32_t>(names.size())) return {};
  return names[static_cast<size_t>(chosen - 1)];
}

void StartFormatMenu() {
  ShowHeader();
  SayMessage("ZFSELECFMT");
}

// Asks one option in the line editor until it is accepted; `check` judges what was typed.
template <typename Check>
std::string AskOption(const std::string& prefilled, int32_t field_length, Check check) {
  for (;;) {
    std::string typed = prefilled;
    EditField(typed, GetCursorColumn(), GetCursorRow(), field_length, true);
    const AudioOptionCheck result = check(std::string(platform::TrimBelow33(typed)));
    if (result.accepted) return result.value;
    std::cout << "\r\n" << std::flush;
    WriteLineAndSpeak("Valor inv\xE1lido: use apenas algarismos.");
  }
}

}  // namespace

void ChooseAudioFormat(std::string& format) {
  StartFormatMenu();
  format = RunFormatMenu(1, 5, AudioFormats);
}

void ChooseVideoFormat(std::string& format) {
  StartFormatMenu();
  format = RunFormatMenu(GetCursorColumn(), GetCursorRow(), VideoFormats);
}

void ChooseImageFormat(std::string& format) {
  StartFormatMenu();
  format = RunFormatMenu(GetCursorColumn(), GetCursorRow(), ImageFormats);
}

bool ChooseTargetFormat(std::string& format, FormatRole role) {
  ShowHeader();
  OpenPopupMenu(1, 5, 10, 2, 0);
  AddPopupItem("", "\xC1udio");
  AddPopupItem("",
               "V\xED"
               "deo");
  AddPopupItem("", "Imagem");
  format.clear();
  switch (RunPopupMenu()) {
    case 1:
      ChooseAudioFormat(format);
      break;
    case 2:
      ChooseVideoFormat(format);
      break;
    case 3:
      ChooseImageFormat(format);
      break;
    default:
      break;
  }
  if (format.empty()) {
    // Going on would hand the converter a name without a format.
    SayMessage("ZFDESIST");
    return false;
  }
  if (role == FormatRole::kTarget && !IsFormatWritable(format)) {
    WriteLineAndSpeak(FormatNotWritableText(format));
    format.clear();
    return false;
  }
  return true;
}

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

void AskAudioOptions() {
  ShowHeader();
  SayMessage("ZFCONFAUD");
  std::cout << "\r\n" << std::flush;
  // The three number fields: the question, the proposed value, the field's and the kept length.
  const struct {
    const char* question;
    const char* proposed;
    int32_t field_length;
    size_t kept_length;
    std::string* value;
  } fields[] = {{"ZFKBITS", "128", 4, 3, &AudioOptions.BitRate},
                {"ZFQCHAN", "2", 2, 2, &AudioOptions.Channels},
                {"ZFISAMPLES", "44100", 6, 6, &AudioOptions.SampleRate}};
  for (const auto& field : fields) {
    SayMessage(field.question);
    *field.value = AskOption(field.proposed, field.field_length, [&](const std::string& typed) {
      return CheckDigitsOption(typed, field.proposed, field.kept_length);
    });
    std::cout << "\r\n" << std::flush;
  }
  WriteLineAndSpeak("Informe o volume desejado de 0 a 100");
  WriteLineAndSpeak(
      "Valores superiores a 200 podem danificar o arquivo de sa\xED"
      "da");
  AudioOptions.VolumePercent = AskOption("100", 6, CheckVolumeOption);
  std::cout << "\r\n" << std::flush;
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
