// The speech front. Without a speech engine, texts are spoken piece by piece: numbers from
// recorded number words, runs of letters through the diphone synthesizer, punctuation as
// character sounds with short pauses. A waiting key stops all speech at once and stays queued.
#include "speech/kxfala.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "console/kxcrt.h"
#include "console/profile.h"
#include "platform/cp1252.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/kxinter.h"
#include "speech/kxnumero.h"
#include "speech/kxsapi.h"
#include "speech/kxsettings.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

std::string SoundFolder;
std::string LettersFolder;
bool SpeechEngineOpen = false;
int32_t ConfiguredEngineType = 5;
bool EngineUtterancePending = true;
bool SpeechStopRequested = false;
bool TypingEcho = true;
SpeechTraceProc SpeechTrace = nullptr;

namespace {

// One outside call into the speech front: reported to SpeechTrace (the calls made while it runs
// are the front's own), and the program's end held until it has played.
class OutsideCall {
 public:
  // `event` makes the report's text, only when someone watches.
  template <typename MakeEvent>
  explicit OutsideCall(MakeEvent event) {
    if (SpeechTrace != nullptr && depth_ == 0) SpeechTrace(event());
    ++depth_;
  }
  ~OutsideCall() { --depth_; }
  OutsideCall(const OutsideCall&) = delete;
  OutsideCall& operator=(const OutsideCall&) = delete;

 private:
  EndHold end_hold_;
  static inline int depth_ = 0;
};

constexpr uint32_t kFamilyRate = 11025;
constexpr size_t kHeader = platform::kWaveHeaderSize;
constexpr char kErrorLine[] = "Erro de inicializa\xE7\xE3o: ";
constexpr char kDatabaseLine[] = "Banco de dados de voz: ";
constexpr char kNoVoiceLine[] =
    "A voz n\xE3o p\xF4"
    "de ser iniciada; tecle ENTER para terminar.";
// The engine type that speaks through an espeak-ng voice, in either build.
constexpr int32_t kEspeakEngineType = 5;
constexpr char kEngineFailedLine[] =
    "O sintetizador MBROLA falhou; a fala continua com a voz do Quilar.";

std::string g_engine_output_file;  // always empty: engine speech goes to the sound device
uint8_t ClickImage[kHeader + 256];

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool IsLetterOrBlank(uint8_t c) { return IsLetter(c) || c == ' '; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void WaitWhileSpeaking() {
  while (IsSpeaking()) platform::Windows().WaitMessage();
}

// Every message is said through the family voice; when it cannot open, the reason on the screen
// is also said through an espeak-ng voice, or, without one, shown by three beeps: a user who
// cannot see the screen is never left in silence.
void SayStartFailure(const std::string& text) {
  SpeechEngineOpen = OpenSpeechEngine(1, 0, 0, kEspeakEngineType, g_engine_output_file);
  if (SpeechEngineOpen) {
    SpeakWithEngine(text);
    WaitWhileSpeaking();
    StopSpeaking();
    CloseSpeechEngine();
    SpeechEngineOpen = false;
    return;
  }
  for (int i = 0; i < 3; ++i) PlayBeep();
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != platform::kPathSeparator) {
    folder += platform::kPathSeparator;
  }
  return folder;
}

std::string CharacterSoundPath(uint8_t character) {
  return SynthLettersFolder + "_" + std::to_string(character) + ".wav";
}

void FillClickImage() {
  // The run time's generator from seed 0: s := s * 134775813 + 1, value := (s * range) >> 32.
  uint32_t seed = 0;
  uint8_t* samples = ClickImage + kHeader;
  for (int i = 0; i < 65; ++i) {
    seed = seed * 134775813u + 1u;
    samples[i] = static_cast<uint8_t>(128 + ((static_cast<uint64_t>(seed) * 60) >> 32));
  }
  for (int i = 64; i < 256; ++i) samples[i] = 128;
}

// The folding of bytes 128..255 to unaccented capitals (0xFE: no letter).
constexpr uint8_t kNoLetter = 0xFE;
uint8_t FoldHighByte(uint8_t b) {
  struct Range {
    uint8_t first, last, result;
  };
  static constexpr Range kRanges[] = {
      {0x80, 0x80, 'C'},       {0x81, 0x81, 'U'},       {0x82, 0x82, 'E'},
      {0x83, 0x86, 'A'},       {0x87, 0x87, 'C'},       {0x88, 0x8A, 'E'},
      {0x8B, 0x8D, 'I'},       {0x8E, 0x8F, 'A'},       {0x90, 0x90, 'E'},
      {0x91, 0x92, kNoLetter}, {0x93, 0x95, 'O'},       {0x96, 0x97, 'U'},
      {0x98, 0x98, 'Y'},       {0x99, 0x99, 'O'},       {0x9A, 0x9A, 'U'},
      {0x9B, 0x9F, kNoLetter}, {0xA0, 0xA0, 'A'},       {0xA1, 0xA1, 'I'},
      {0xA2, 0xA2, 'O'},       {0xA3, 0xA3, 'U'},       {0xA4, 0xA5, 'N'},
      {0xA6, 0xBF, kNoLetter}, {0xC0, 0xC5, 'A'},       {0xC6, 0xC6, 0x91},
      {0xC7, 0xC7, 'C'},       {0xC8, 0xCB, 'E'},       {0xCC, 0xCF, 'I'},
      {0xD0, 0xD0, kNoLetter}, {0xD1, 0xD1, 'N'},       {0xD2, 0xD6, 'O'},
      {0xD7, 0xD7, 'X'},       {0xD8, 0xD8, kNoLetter}, {0xD9, 0xDC, 'U'},
      {0xDD, 0xDD, 'Y'},       {0xDE, 0xDF, kNoLetter}, {0xE0, 0xE5, 'A'},
      {0xE6, 0xE6, 0x91},      {0xE7, 0xE7, 'C'},       {0xE8, 0xEB, 'E'},
      {0xEC, 0xEF, 'I'},       {0xF0, 0xF0, kNoLetter}, {0xF1, 0xF1, 'N'},
      {0xF2, 0xF6, 'O'},       {0xF7, 0xF7, 'X'},       {0xF8, 0xF8, kNoLetter},
      {0xF9, 0xFC, 'U'},       {0xFD, 0xFD, 'Y'},       {0xFE, 0xFF, kNoLetter},
  };
  for (const Range& r : kRanges) {
    if (b >= r.first && b <= r.last) return r.result;
  }
  return b;
}

// The first slice of a letter run that the letter rules take at once: at most 999 characters,
// ending after the last blank within them when the run goes on (a word longer than that is
// cut where it must be).
size_t LetterSliceLength(std::string_view run) {
  constexpr size_t kSlice = 999;
  if (run.size() <= kSlice) return run.size();
  const size_t blank = run.substr(0, kSlice).find_last_of(' ');
  return blank == std::string_view::npos || blank == 0 ? kSlice : blank + 1;
}

void SpeakWithoutEngine(const std::string& input) {
  std::string text = input + " ";
  SpeechStopRequested = false;
  uint8_t last_symbol = ' ';
  int repeat_count = 0;
  while (!SpeechStopRequested && !text.empty()) {
    if (IsKeyWaiting()) {
      StopSpeaking();
      break;
    }
    const auto first = static_cast<uint8_t>(text[0]);
    if (first == '0') {
      while (!text.empty() && text[0] == '0' && !SpeechStopRequested) {
        PlayMessageWave("_zero");
        text.erase(0, 1);
      }
      continue;
    }
    if (IsDigit(first)) {
      size_t n = 0;
      while (n < text.size() && (IsDigit(static_cast<uint8_t>(text[n])) || text[n] == '-')) ++n;
      const std::string run = text.substr(0, n);
      text.erase(0, n);
      if (run.find('-') != std::string::npos || run.size() >= 7) {
        SpellText(run);
      } else {
        PlayNumberWords(NumberToWords(std::stoi(run)), false);
      }
      continue;
    }
    if (IsLetterOrBlank(first)) {
      size_t n = 0;
      while (n < text.size() && IsLetterOrBlank(static_cast<uint8_t>(text[n]))) ++n;
      const std::string run = text.substr(0, n);
      text.erase(0, n);
      if (UpperCaseLatin(run) == "WWW") {
        SpellText(run);
      } else {
        // The letter rules take 999 characters at a time; a longer run is spoken whole, in
        // slices cut at a blank so that no word is split in two.
        std::string_view rest = run;
        while (!rest.empty() && !SpeechStopRequested) {
          const size_t n = LetterSliceLength(rest);
          std::string phonetic;
          TranscribeLetterText(std::string(rest.substr(0, n)), phonetic);
          SynthesizePhonetic(phonetic);
          rest.remove_prefix(n);
        }
      }
      if (text.size() >= 2 && text[0] == '-' && IsLetter(static_cast<uint8_t>(text[1]))) {
        text.erase(0, 1);  // a hyphenated word: two words, nothing between
      }
      continue;
    }
    // A symbol: punctuation, signs, control characters.
    uint8_t symbol = first;
    if (symbol == last_symbol) {
      ++repeat_count;
      if (repeat_count > 3) {
        PlayClick();
        symbol = ' ';
      }
    } else {
      repeat_count = 0;
      last_symbol = symbol;
    }
    if (text[0] == '-') {
      const uint8_t second = text.size() >= 2 ? static_cast<uint8_t>(text[1]) : ' ';
      if (second == ' ' || second == '-') {
        SpeakPunctuation(text);
      } else if (IsDigit(second)) {
        PlayMessageWave("_MENOS");
      } else {
        SpeakChar('-');
      }
    } else if (text.compare(0, 3, "://") == 0) {
      SpellText(text.substr(0, 1));  // the colon of a web address, without a pause
    } else {
      switch (symbol) {
        case '(':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
          SpeakPunctuation(text);
          break;
        case ' ':
        case 9:
          break;
#if !ZF_CLASSIC
        case 13:
        case 10:
          break;
#endif
        default:
          if (!IsKeyWaiting()) SpeakChar(symbol);
          break;
      }
    }
    text.erase(0, 1);
  }
}

}  // namespace

std::string MessageWavePath(const std::string& identifier) {
  const bool family_word = !identifier.empty() && identifier[0] == '_';
  return (family_word ? LettersFolder : SoundFolder) + identifier + ".wav";
}

void FillWaveHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate,
                    uint16_t bits_per_sample, uint16_t channels) {
  // The family's images keep a block align of 1 whatever their format.
  platform::StoreWaveHeader(image, {sample_rate, bits_per_sample, channels}, data_length, 1);
}

bool IsSpeaking() {
  if (IsKeyWaiting()) {
    StopSpeaking();
    return false;
  }
  if (SpeechEngineOpen) return IsWavePlaying() || IsEngineSpeaking(0);
  return IsWavePlaying();
}

void StopSpeaking() {
  StopWavePlayback();
  SpeechStopRequested = true;
  if (SpeechEngineOpen && (IsEngineSpeaking(0) || ConfiguredEngineType == 3)) StopEngine();
  if (ConsoleWindow != 0) {
    platform::Windows().PostMessage(ConsoleWindow, StopWakeUpMessage, 0, 0);
  }
}

void WaitEngineUtterance() {
  if (!EngineUtterancePending) return;
  WaitWhileSpeaking();
  EngineUtterancePending = false;
}

void SpeakText(const std::string& text) {
  const OutsideCall call([&] { return "text:" + text; });
  if (SpeechEngineOpen) {
    WaitWhileSpeaking();
    if (IsKeyWaiting()) return;
    SpeakWithEngine(text);
    EngineUtterancePending = true;
    if (!EngineFailed()) return;
    // The engine failed (a stalled or dying synthesizer): it is closed rather than waited for
    // on every text; the user hears why, once, and the family voice speaks from now on.
    CloseSpeechEngine();
    SpeechEngineOpen = false;
    EngineUtterancePending = false;
    SpeakWithoutEngine(kEngineFailedLine);
  }
  SpeakWithoutEngine(text);
}

void SpeakChar(uint8_t character) {
  const OutsideCall call([&] { return std::string("char:") + static_cast<char>(character); });
  WaitEngineUtterance();
  const std::string path = CharacterSoundPath(character);
#if ZF_CLASSIC
  PlayWaveFile(path);
#else
  if (platform::FileExists(path)) {
    PlayWaveFile(path);
  } else {
    PlayWaveFile(SynthLettersFolder + "_unknown.wav");
  }
#endif
}

void SpellText(const std::string& text) {
  const OutsideCall call([&] { return "spell:" + text; });
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && IsKeyWaiting()) break;
    SpeakChar(static_cast<uint8_t>(text[i]));
  }
}

void PlayMessageWave(const std::string& identifier) {
  const OutsideCall call([&] { return "wave:" + identifier; });
  WaitEngineUtterance();
  PlayWaveFile(MessageWavePath(identifier));
}

bool MessageWaveExists(const std::string& identifier) {
  return platform::FileExists(MessageWavePath(identifier));
}

void PlayWaveImageAndWait(const uint8_t* image, size_t image_size) {
  WaitEngineUtterance();
  PlayWaveImage(image, image_size);
  WaitWhileSpeaking();
}

void PlayClick() {
  const OutsideCall call([&] { return std::string("click"); });
  WaitEngineUtterance();
  const uint8_t saved_cut = WaveCutMode;
  WaveCutMode = 0;
  FillWaveHeader(ClickImage, 256, kFamilyRate, 8, 1);
  PlayWaveImage(ClickImage, sizeof ClickImage);
  WaitWhileSpeaking();
  WaveCutMode = saved_cut;
}

void PlayBeep() {
  const OutsideCall call([&] { return std::string("beep"); });
  WaitEngineUtterance();
  while (IsKeyWaiting()) WaitForKey();  // type-ahead would cut the beep off at once
  static constexpr uint8_t kCycle[8] = {128, 112, 96, 80, 64, 80, 96, 112};
  uint8_t beep[kHeader + 512];
  for (int i = 0; i < 512; ++i) beep[kHeader + i] = kCycle[i % 8];
  beep[kHeader + 511] = 128;
  FillWaveHeader(beep, 512, kFamilyRate, 8, 1);
  PlayWaveImage(beep, sizeof beep);
  WaitWhileSpeaking();
}

uint8_t WaitForKeySpoken() {
  const uint8_t key = WaitForKey();
  StopSpeaking();
  SpeakChar(key);
  return key;
}

void WriteAndSpeak(const std::string& text) {
  std::cout << text << std::flush;
  SpeakText(text);
}

void WriteLineAndSpeak(const std::string& text) {
  WriteAndSpeak(text);
  std::cout << "\r\n" << std::flush;
}

void ReadCharEcho(uint8_t& key, uint8_t& extended_code) {
  for (;;) {
    WaitWhileSpeaking();
    extended_code = ' ';
    key = WaitForKey();
    if (key == 222 || key == 223) {
#if ZF_CLASSIC
      return;
#else
      continue;
#endif
    }
    if (key == 0) {
      extended_code = WaitForKey();
      if (extended_code == 16 || extended_code == 17 || extended_code == 18) key = WaitForKey();
    }
    if (key == 0 && extended_code == 66) {
      SpeakCurrentTime();
      continue;
    }
    if (key >= 32) {
#if ZF_CLASSIC
      SpeakChar(key);
      std::cout << static_cast<char>(key) << std::flush;
#else
      std::cout << static_cast<char>(key) << std::flush;
      SpeakChar(key);
#endif
    }
    return;
  }
}

std::string UpperCaseLatin(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
    if (b >= 224) c = static_cast<char>(b - 32);
  }
  return out;
}

std::string UpperCaseNoAccents(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = static_cast<uint8_t>(c);
    c = b >= 128 ? static_cast<char>(FoldHighByte(b)) : platform::UpperAscii(c);
  }
  return out;
}

void SpeakPunctuation(const std::string& text) {
  if (text.empty() || IsKeyWaiting()) return;
  WaitWhileSpeaking();
  const auto c = static_cast<uint8_t>(text[0]);
  SpeakChar(c);
  const bool blank_follows = text.size() >= 2 && text[1] == ' ';
  switch (c) {
    case '(':
    case ')':
    case ':':
    case ';':
      PauseInterruptible(ColonPause);
      break;
    case ',':
    case '-':
      if (blank_follows) PauseInterruptible(CommaPause);
      break;
    case '.':
      if (blank_follows) PauseInterruptible(PeriodPause);
      break;
    default:
      break;
  }
}

void PauseInterruptible(int32_t milliseconds) {
  for (int32_t i = 0; i < milliseconds / 50; ++i) {
    if (!IsKeyWaiting()) PauseMilliseconds(50);
  }
}

void StartSpeech(int32_t speed, const std::string& sound_folder) {
#if !ZF_CLASSIC
  LoadLowVisionSettings();
  const std::string legacy = ReadFamilySetting("QUILAR", "LEGADO");
  LegacySettingsFallback = !legacy.empty() && platform::UpperAscii(legacy[0]) == 'S';
#endif
  if (speed < 1) {
    speed = 0;
    ConvertNumber(ReadFamilySetting("TRADUTOR", "VELOCIDADE"), speed);
  }
  // Also a speed given: the line editor passes any key's code less 48.
  if (speed < 1 || speed > 5) speed = 3;
  LoadSynthesizerProfile(speed);

#if !ZF_CLASSIC
  const std::string settings_problem = SettingsFileProblem();
#endif
  const int code = OpenDiphoneSynthesizer();
  if (code != 0) {
    // Without its own voice the program cannot speak its messages: the reason is written, and
    // said by another voice.
#if !ZF_CLASSIC
    if (!settings_problem.empty()) std::cout << settings_problem << "\r\n";
#endif
    const std::string error = kErrorLine + std::to_string(code);
    const std::string database = kDatabaseLine + DiphoneDatabaseName;
    std::cout << error << "\r\n" << database << "\r\n" << kNoVoiceLine << "\r\n" << std::flush;
    CloseDiphoneSynthesizer();
    std::string said = error + ". " + database + ". " + kNoVoiceLine;
#if !ZF_CLASSIC
    if (!settings_problem.empty()) said = settings_problem + " " + said;
#endif
    SayStartFailure(said);
    std::string line;
    std::getline(std::cin, line);
    CloseConsoleAndHalt();
  }

  SoundFolder = WithSeparator(sound_folder);
  const std::string default_letters =
      platform::InstalledDataFolder() + platform::kPathSeparator + "letras";
#if ZF_CLASSIC
  // The earlier release reads the system folder's file directly, 255 characters at most.
  LettersFolder = WithSeparator(platform::SettingPath(ReadProfileString(
      "TRADUTOR", "DIRLETRAS", WithSeparator(default_letters), "QUILAR.INI", kWholeProfileValue)));
#else
  LettersFolder = ReadFamilyPathSetting("TRADUTOR", "DIRLETRAS");
  if (LettersFolder.empty()) LettersFolder = default_letters;
  LettersFolder = WithSeparator(LettersFolder);
#endif
  LoadSynthesizerProfile(speed);
#if !ZF_CLASSIC
  if (!settings_problem.empty()) WriteLineAndSpeak(settings_problem);
#endif

  SpeechEngineOpen = false;
  const std::string sapi = ReadFamilySetting("TRADUTOR", "SAPI");
  if (!sapi.empty() && platform::UpperAscii(sapi[0]) != 'N') {
    int32_t voice = 0, rate = 0, pitch = 0, type = 0;
    ConvertNumber(ReadFamilySetting("SERVFALA", "VOZ"), voice);
    ConvertNumber(ReadFamilySetting("SERVFALA", "VELOCIDADE"), rate);
    ConvertNumber(ReadFamilySetting("SERVFALA", "TOM"), pitch);
    ConvertNumber(ReadFamilySetting("SERVFALA", "TIPOSAPI"), type);
    if (type != 4 && rate > 10) rate = 0;
    SpeechEngineOpen = OpenSpeechEngine(voice, rate, pitch, type, g_engine_output_file);
    ConfiguredEngineType = type;
  }
}

void ShutdownSpeech() {
  while (IsSpeaking()) platform::Windows().WaitMessage();
  StopSpeaking();
  if (SpeechEngineOpen) {
    CloseSpeechEngine();
    SpeechEngineOpen = false;
  }
  CloseDiphoneSynthesizer();
}

void InitializeSpeech() {
  TypingEcho = true;
  g_engine_output_file.clear();
  EngineUtterancePending = true;
  SpeechEngineOpen = false;
  SpeechStopRequested = false;
#if !ZF_CLASSIC
  LegacySettingsFallback = false;
#endif
  FillClickImage();
  ConfiguredEngineType = 5;
#if ZF_CLASSIC
  std::error_code ec;
  StartupFolder = std::filesystem::current_path(ec).string();
  while (StartupFolder.size() > 1 && StartupFolder.back() == platform::kPathSeparator) {
    StartupFolder.pop_back();
  }
#else
  LegacySettingsFallback = true;
#endif
}

void FinalizeSpeech() {
  SoundFolder.clear();
  LettersFolder.clear();
#if ZF_CLASSIC
  StartupFolder.clear();
#endif
}
