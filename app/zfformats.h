// The target formats the user picks from, and the four audio options an audio target gets:
// the three format tables, their menus, the test for a format that takes audio options, the
// option questions (checked before they are kept) and the options as converter arguments.
#ifndef ZENTAFLUX_APP_ZFFORMATS_H_
#define ZENTAFLUX_APP_ZFFORMATS_H_

#include <array>
#include <string>
#include <vector>

// The tables, upper case, in menu order; each name is what the menus show and return.
inline constexpr std::array<const char*, 9> AudioFormats = {"MP3", "WAV", "WMA", "AAC", "OGG",
                                                            "M4A", "CAF", "AMR", "FLAC"};
inline constexpr std::array<const char*, 10> VideoFormats = {"AVI", "3GP", "FLV", "MP4", "MKV",
                                                             "WMV", "MOV", "MPG", "M4V", "RMVB"};
inline constexpr std::array<const char*, 4> ImageFormats = {"JPG", "BMP", "GIF", "PNG"};

// The options of the last AskAudioOptions, as the user typed them (digits only, cut to the
// lengths below); the defaults until the first question.
struct AudioOptionTexts {
  std::string BitRate = "128";        // kilobits per second, at most 3 characters
  std::string Channels = "2";         // at most 2
  std::string SampleRate = "44100";   // hertz, at most 6
  std::string VolumePercent = "100";  // at most 3
};
extern AudioOptionTexts AudioOptions;

// Whom a format menu asks for: a file to write (a format this system cannot write is then
// refused) or the files to read (any format of the tables).
enum class FormatRole { kTarget, kSource };

// Asks the kind (Áudio, Vídeo, Imagem) and then the format; `format` gets the table name. ESC in
// either menu, or a target this system cannot write, says why, leaves `format` empty and gives
// false: the operation then stops without starting anything.
bool ChooseTargetFormat(std::string& format, FormatRole role = FormatRole::kTarget);
// The second menus; each sets `format` to the chosen name, or empty on ESC (nothing said).
void ChooseAudioFormat(std::string& format);
void ChooseVideoFormat(std::string& format);
void ChooseImageFormat(std::string& format);

// True for the formats that get audio options: MP3, WAV, WMA, AAC, OGG and FLAC, in any letter
// case. M4A, CAF and AMR are audio formats too but take the converter's own settings.
bool IsAudioFormat(const std::string& format);

// Asks the bit rate, the channels, the sample rate and the volume and keeps them in
// AudioOptions. An emptied field keeps its default; a value that is not all digits (a negative
// volume among them) is refused with a message and asked again; a volume of letters is 100.
void AskAudioOptions();

// Appends the options as converter arguments, one each: -ab <rate>k -ac <channels> -ar <rate>
// -af volume=<factor>.
void AppendAudioOptions(std::vector<std::string>& arguments);

// The volume factor for a percentage of digits, always with a point: 100 gives 1.0, 50 gives
// 0.50, 5 gives 0.05, 150 gives 1.50. A text that is not a number counts as 100.
std::string FormatVolumeFactor(const std::string& percent_text);

// What the user typed into an option field, judged: the value to keep, or a refusal.
struct AudioOptionCheck {
  bool accepted = false;
  std::string value;
};
// A field of digits only: an empty one takes `default_value`; the value is cut to `max_length`.
AudioOptionCheck CheckDigitsOption(const std::string& typed, const std::string& default_value,
                                   size_t max_length);
// The volume: digits cut to 3 characters; empty or not a number gives "100"; a negative number
// is refused.
AudioOptionCheck CheckVolumeOption(const std::string& typed);

#endif  // ZENTAFLUX_APP_ZFFORMATS_H_
