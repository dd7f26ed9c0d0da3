/*
 * Turns phonetic text into 8-bit sound by cutting it into tokens, tokens into words, words into
 * syllables and syllables into named units, whose recorded samples are joined in one buffer. When
 * a unit is missing, it is built from shorter ones, down to a burst of noise. The buffer begins
 * with space for a wave header and is played, then reused, when the next samples would fill it and
 * again at the end of the text. Text, read position, stress and buffer are shared by the whole
 * file, so one synthesis runs at a time. Opening must succeed first, since an empty buffer means
 * closed and nothing is synthesized.
 */
#include "speech/kxtradut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console/kxcrt.h"
#include "console/profile.h"
#include "platform/byteorder.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/kxfala.h"
#include "speech/kxinter.h"
#include "wave/kxwav.h"

std::string DiphoneDatabaseName = "DIFONES2";
std::string SynthLettersFolder;
std::string DiphoneFolder;

namespace {

// Longest token and longest syllable or unit name, in characters; what goes beyond is dropped.
constexpr size_t kTokenMax = 40;
constexpr size_t kGroupMax = 12;
// The most samples one append can hold; longer units and recordings are cut to it.
constexpr int32_t kRoomOfEmptyBuffer = kSynthesisBufferSize - kWaveHeaderSize;

// One .IND entry: where a unit's samples lie in the .DIF file. With one byte per sample, the
// length is both a byte and a sample count.
struct IndexRecord {
  std::string name;
  uint16_t length = 0;
  uint32_t offset = 0;
};

// Searched by halves, so the file must hold its records already sorted by name; nothing sorts them
// here.
std::vector<IndexRecord> g_index;
bool g_index_open = false;
std::ifstream g_dif;
std::vector<uint8_t> g_buffer;  // empty while closed
// Offset of the next sample in g_buffer. It never falls below the header's size, so the header can
// be written in front of the samples at flush time.
int32_t g_fill = kWaveHeaderSize;

// The trims and pauses are counted in samples: at 11025 Hz a pause of 4000 lasts about 363 ms and
// one of 8000 about 726 ms.
int32_t g_cut = 400;
int32_t g_minimum = 0;
int32_t g_word_gap = 100;
int32_t g_pause_comma = 4000;
int32_t g_pause_period = 8000;
int32_t g_pause_semicolon = 6000;
int32_t g_pause_colon = 8000;

// 1 at the start of a text and after "[", 2 from an uppercase vowel to the end of its syllable,
// then 0. Units asked for with 2 escape the trim in AppendDiphone; 0 and 1 are treated alike
// there.
int g_stress = 1;
std::string g_text;     // the phonetic text being synthesized
size_t g_read = 0;      // 0-based read position into g_text
uint32_t g_random = 0;  // the noise generator's seed
DiphoneRequestHook g_hook = nullptr;

// The test of c itself is needed because strchr also finds the terminating zero. Uppercase letters
// are not consonants here; uppercase vowels mark stress.
bool IsConsonantPhone(char c) { return std::strchr("bcdfgjklmnpqrstvxz", c) != nullptr && c; }
bool IsVowelPhone(char c) { return std::strchr("AEIOUaeiouwy", c) != nullptr && c; }

std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// The file on disk of a program text's name (Windows-1252), found without regard to case.
std::filesystem::path DiskFile(const std::string& name) { return platform::MatchFileCase(name); }

// One key of [TRADUTOR] as the private-profile reader gives it (no macros), read whole: a
// folder's path is never cut. From the family settings, a key the user's file lacks from the
// installation's (the earlier release: the system folder's file only).
std::string ReadTranslatorSetting(const std::string& key, const std::string& default_value) {
  return ReadFamilyProfileString("TRADUTOR", key, default_value, kWholeProfileValue);
}

// On success the folder ends in a separator, so callers can append a file name directly. The
// error_code overload makes an unreadable path a plain false instead of an exception.
bool OpenFolderSetting(const std::string& key, const std::string& default_value,
                       std::string& folder) {
  folder = platform::SettingPath(ReadTranslatorSetting(key, default_value));
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  return true;
}

void CloseDatabase() {
  g_index.clear();
  g_index_open = false;
  if (g_dif.is_open()) g_dif.close();
  g_dif.clear();
}

// Sets both folders before reading the index, and returns false at the first thing missing. A
// failure can leave part of it open, which CloseDatabase clears.
bool OpenDiphoneDatabase() {
  CloseDatabase();
  const std::string data = platform::InstalledDataFolder() + platform::kPathSeparator;
#if ZF_CLASSIC
  // The earlier release falls back on the installed letters; this one requires the key.
  const std::string letters_default = data + "letras";
#else
  const std::string letters_default;
#endif
  if (!OpenFolderSetting("dirLetras", letters_default, SynthLettersFolder)) return false;
  if (!OpenFolderSetting("DIRDIFONES", data + "difones", DiphoneFolder)) {
    return false;
  }
  std::ifstream ind(DiskFile(DiphoneFolder + DiphoneDatabaseName + ".IND"), std::ios::binary);
  if (!ind) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(ind)),
                             std::istreambuf_iterator<char>());
  // A record is a length byte, eight name bytes, a 16-bit sample count at 9 and a 32-bit offset at
  // 11, 15 bytes in all. The division drops an incomplete record at the end.
  size_t count = bytes.size() / kDiphoneIndexRecordSize;
  g_index.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = bytes.data() + i * kDiphoneIndexRecordSize;
    size_t len = std::min<size_t>(r[0], 8);
    g_index[i].name.assign(reinterpret_cast<const char*>(r + 1), len);
    g_index[i].length = platform::LoadLe16(r + 9);
    g_index[i].offset = platform::LoadLe32(r + 11);
  }
  g_index_open = true;
  g_dif.open(DiskFile(DiphoneFolder + DiphoneDatabaseName + ".DIF"), std::ios::binary);
  return g_dif.is_open();
}

const IndexRecord* FindUnit(const std::string& name) {
  // Names are sorted as length-prefixed strings: byte by byte, the shorter first when equal.
  auto it = std::lower_bound(g_index.begin(), g_index.end(), name,
                             [](const IndexRecord& r, const std::string& n) { return r.name < n; });
  if (it == g_index.end() || it->name != name) return nullptr;
  return &*it;
}

void AppendBytes(const uint8_t* data, int32_t n) {
  if (n <= 0 || g_buffer.empty()) return;
  // A block of exactly this size still fits: EnsureDiphoneRoom flushes whatever is waiting, and
  // the copy then ends at the last byte of the buffer.
  n = std::min(n, kRoomOfEmptyBuffer);
  EnsureDiphoneRoom(n);
  std::memcpy(g_buffer.data() + g_fill, data, static_cast<size_t>(n));
  g_fill += n;
}

// Steps the generator, relying on 32-bit wraparound, and scales the result by its high half,
// giving 0 to range - 1.
int RandomBelow(int range) {
  g_random = g_random * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(g_random) * static_cast<uint32_t>(range)) >> 32);
}

}  // namespace

void SetDiphoneRequestHook(DiphoneRequestHook hook) { g_hook = hook; }

void SetDiphoneTrim(int32_t cut, int32_t minimum, int32_t word_gap) {
  g_cut = cut;
  g_minimum = minimum;
  g_word_gap = word_gap;
}

// Restores the default pauses, trims and wave modes without opening anything, so a profile has to
// be applied after this call to last.
void InitializeDiphoneSynthesizer() {
  g_pause_comma = 4000;
  g_pause_period = 8000;
  g_pause_semicolon = 6000;
  g_pause_colon = 8000;
  SetDiphoneTrim(400, 0, 100);
  WaveQuickMode = 0;
  WaveCutMode = 0;
}

void FinalizeDiphoneSynthesizer() { CloseDiphoneSynthesizer(); }

int OpenDiphoneSynthesizer() {
#if !ZF_CLASSIC
  // In this build each opening uses this database, whatever name was set before.
  DiphoneDatabaseName = "DIFONES2";
#endif
  if (!OpenDiphoneDatabase()) return 1;
  // The rules lie in DiphoneFolder, which OpenDiphoneDatabase has just set, so this order matters.
  // The buffer comes last, so that a failed first opening leaves the synthesizer silent.
  if (!LoadLetterRules(DiphoneFolder + "regras.rgr")) return 2;
  if (!LoadLetterExceptions(DiphoneFolder + "portug.exc")) return 2;
  g_buffer.assign(kSynthesisBufferSize, 128);
  g_fill = kWaveHeaderSize;
  return 0;
}

// Samples not yet flushed are dropped, not played.
void CloseDiphoneSynthesizer() {
  g_buffer.clear();
  g_buffer.shrink_to_fit();
  FreeLetterRules();
  CloseDatabase();
}

void EnsureDiphoneRoom(int32_t bytes) {
  if (g_fill + bytes >= kSynthesisBufferSize) FlushDiphoneBuffer();
}

// Plays the waiting samples and returns when they have been heard; with none waiting it does
// nothing, so no empty wave is sent.
void FlushDiphoneBuffer() {
  if (g_buffer.empty() || g_fill == kWaveHeaderSize) return;
  FillWaveHeader(g_buffer.data(), static_cast<uint32_t>(g_fill - kWaveHeaderSize),
                 kFamilySampleRate, 8, 1);
  PlayWaveImageAndWait(g_buffer.data(), static_cast<size_t>(g_fill));
  g_fill = kWaveHeaderSize;
}

void AppendSilence(int32_t samples) {
  static const uint8_t kSilence[100] = {
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
      128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
  // Works in whole blocks of 100: 250 samples give 200, and fewer than 100, or a negative count,
  // give none.
  for (int32_t i = 0; i < samples / 100; ++i) AppendBytes(kSilence, 100);
}

void AppendNoise() {
  uint8_t noise[300];
  // Values run from 88 to 167, around the silence level of 128; 300 of them last about 27 ms.
  for (uint8_t& s : noise) s = static_cast<uint8_t>(88 + RandomBelow(80));
  AppendBytes(noise, 300);
}

// Returns false only when the database is closed or lacks the unit; a unit trimmed to nothing
// still counts as found, so no substitute is made. With a cut of 400, a minimum of 0 and a factor
// of 0.9, a 1000-sample unit gives 600, then 540 samples; with stress_kind 2 it gives 900.
bool AppendDiphone(const std::string& name, int stress_kind, double factor) {
  if (!g_index_open || !g_dif.is_open()) return false;
  const IndexRecord* record = FindUnit(UpperAscii(name));
  if (record == nullptr) return false;
  // Trims are clamped to the unit: a negative cut or minimum never reads past its end.
  const int64_t whole = record->length;
  int64_t length = whole;
  // Names of one or two characters, such as "$a", are never trimmed.
  if (stress_kind < 2 && name.size() > 2) {
    length = whole - g_cut;
    if (length < g_minimum) length = whole < g_minimum ? whole : g_minimum;
  }
  length = std::clamp<int64_t>(length, 0, whole);
  int64_t n = static_cast<int64_t>(std::trunc(static_cast<double>(length) * factor));
  n = std::clamp<int64_t>(n, 0, std::min<int64_t>(whole, kRoomOfEmptyBuffer));
  if (n == 0) return true;
  std::vector<uint8_t> samples(static_cast<size_t>(n));
  // A short read leaves the stream in a failed state, in which the next seek would fail too.
  g_dif.clear();
  g_dif.seekg(record->offset);
  g_dif.read(reinterpret_cast<char*>(samples.data()), n);
  AppendBytes(samples.data(), static_cast<int32_t>(g_dif.gcount()));
  return true;
}

uint32_t FindWaveDataSize(std::istream& file) {
  platform::WaveFileLayout layout;
  return platform::ReadWaveFileLayout(file, layout) ? layout.data_size : 0;
}

// Samples are copied without conversion, so recordings must already be in the buffer's format. The
// read starts wherever FindWaveDataSize leaves the stream, which has to be the first data byte.
bool AppendLetterWave(const std::string& name) {
  std::ifstream file(DiskFile(SynthLettersFolder + name + ".wav"), std::ios::binary);
  if (!file) return false;
  uint32_t size = FindWaveDataSize(file);
  if (size == 0) return false;
  // A recording longer than an empty buffer is cut to fit.
  size = std::min<uint32_t>(size, kRoomOfEmptyBuffer);
  std::vector<uint8_t> samples(size);
  file.read(reinterpret_cast<char*>(samples.data()), size);
  AppendBytes(samples.data(), static_cast<int32_t>(file.gcount()));
  return true;
}

void SynthesizeDiphone(const std::string& unit, int stress_kind, double factor) {
  const std::string name = unit.substr(0, kGroupMax);
  if (name.empty()) return;
  bool ok = name[0] == '_' ? AppendLetterWave(name) : AppendDiphone(name, stress_kind, factor);
  if (g_hook != nullptr) g_hook(name, ok);
  if (ok) return;
  const size_t n = name.size();
  if (n <= 2) {
    AppendNoise();
    return;
  }
  auto ends_with = [&](const char* s) {
    size_t k = std::strlen(s);
    return n >= k && name.compare(n - k, k, s) == 0;
  };
  if (IsVowelPhone(name.back())) {
    SynthesizeDiphone(name.substr(0, n - 1), stress_kind, factor * 0.9);
    SynthesizeDiphone(std::string("$") + name.back(), stress_kind, factor);
  } else if (ends_with("CIRC") && n > 6) {
    // "$paCIRC" splits into "$p" and "$aCIRC": five characters are the vowel and its mark. The
    // length test keeps "$aCIRC" from splitting into itself.
    SynthesizeDiphone(name.substr(0, n - 5), stress_kind, factor * 0.9);
    SynthesizeDiphone("$" + name.substr(n - 5), stress_kind, factor);
  } else if (ends_with("TIL")) {
    // "$paTIL" is replaced by "$paCIRC" followed by the nasal "$nn"; after i or u the plain vowel
    // stands in for the CIRC form.
    std::string base = name.substr(0, n - 3);
    char last = base.empty()
                    ? '\0'
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(base.back())));
    if (last == 'I' || last == 'U') {
      SynthesizeDiphone(base, stress_kind, factor * 0.9);
    } else {
      SynthesizeDiphone(base + "CIRC", 2, factor * 0.9);
    }
    SynthesizeDiphone("$nn", 1, 0.9);
  }
}

// Builds unit names from a group: "pa" gives "$pa", "pa^" gives "$paCIRC" and "pa~" gives
// "$paTIL". A mark closes its unit, and any letters after it start a new one.
void SynthesizeSyllable(const std::string& raw_group, double factor) {
  const std::string group = raw_group.substr(0, kGroupMax);
  if (group.empty()) return;
  std::string unit;
  bool held_stress = false;
  if (group[0] == '_') {
    // A lone "_" (the very end of a text) names no recording.
    if (group.size() < 2) return;
    // Letter recordings are named by the character's decimal code: "_a" asks for "_97".
    unit = "_" + std::to_string(static_cast<uint8_t>(group[1]));
  } else {
    unit = "$";
    for (char c : group) {
      if (c == '^') {
        SynthesizeDiphone(unit + "CIRC", g_stress, factor);
        unit = "$";
      } else if (c == '~') {
        SynthesizeDiphone(unit + "TIL", g_stress, factor);
        unit = "$";
      } else {
        if (std::strchr("AEIOU", c) != nullptr && c != '\0') {
          g_stress = 2;
          held_stress = true;
        }
        if (unit.size() < kGroupMax) unit += c;
      }
    }
  }
  if (unit != "$") SynthesizeDiphone(unit, g_stress, factor);
  if (held_stress) g_stress = 0;
}

// Cuts a word by the first rule that fits and recurses on shorter pieces, so it always ends. "pra"
// becomes "p" and "ra", "par" becomes "pa" and "r". The excluded pairs and "tch" stay whole at the
// start of a word.
void SynthesizeWord(const std::string& raw_word, double factor) {
  const std::string w = raw_word.substr(0, kTokenMax);
  const size_t n = w.size();
  if (n == 0) return;
  if (n == 1) {
    SynthesizeSyllable(w, factor);
    return;
  }
  // 1-based access, as the cutting rules are stated.
  auto at = [&](size_t i) { return w[i - 1]; };
  if (n > 2) {
    std::string first2 = w.substr(0, 2);
    if (IsConsonantPhone(at(1)) && IsConsonantPhone(at(2)) && first2 != "dj" && first2 != "nh" &&
        first2 != "rr" && first2 != "ks" && w.compare(0, 3, "tch") != 0) {
      SynthesizeSyllable(w.substr(0, 1), 1.0);
      SynthesizeWord(w.substr(1), factor);
      return;
    }
    // Must come before the single-consonant rule, which would split the pair.
    if (w.compare(n - 2, 2, "rr") == 0) {
      SynthesizeWord(w.substr(0, n - 2), factor);
      SynthesizeSyllable("rr", factor);
      return;
    }
    if (IsConsonantPhone(at(n))) {
      SynthesizeWord(w.substr(0, n - 1), factor);
      SynthesizeWord(w.substr(n - 1), factor);
      return;
    }
  }
  if (at(n) == 'w' || at(n) == 'y') {
    char before = at(n - 1);
    if (IsVowelPhone(before) && n > 2) {
      // The vowel is used twice: "paw" gives "pa" shortened to 0.6, then "aw". The 0.6 replaces
      // the caller's factor.
      SynthesizeWord(w.substr(0, n - 1), 0.6);
      SynthesizeSyllable(w.substr(n - 2, 2), factor);
      return;
    }
    // A two-character word has no vowel before its mark: it goes on as a plain group.
    if ((before == '^' || before == '~') && n >= 3) {
      // "pa~w" gives "pa^" at 0.6 and then "aw~", the mark moved behind the glide. In "a~w"
      // nothing precedes the vowel, so the first part is left out.
      if (n > 3) {
        if (before == '~') {
          SynthesizeWord(w.substr(0, n - 2) + "^", 0.6);
        } else {
          SynthesizeWord(w.substr(0, n - 1), 0.6);
        }
      }
      SynthesizeSyllable(std::string{at(n - 2), at(n), at(n - 1)}, factor);
      return;
    }
  }
  // Reached by two-character words only, as longer ones ending in s were split above: "as" gives
  // "a" at 0.7 and "s". "_s" names a letter recording and must stay whole.
  if (w != "_s" && at(n) == 's') {
    SynthesizeWord(w.substr(0, n - 1), 0.7);
    SynthesizeSyllable("s", factor);
    return;
  }
  SynthesizeSyllable(w, factor);
}

// Consumes at least one character while text remains, which keeps the caller's loop finite.
// Characters beyond the token limit are read but dropped. The result may be empty, after a pause
// or between two delimiters.
std::string NextPhoneticToken() {
  std::string token;
  const size_t n = g_text.size();
  if (g_read < n && g_text[g_read] == '[') {
    g_stress = 1;
    ++g_read;
  }
  while (g_read < n && g_text[g_read] != ' ' && g_text[g_read] != ']') {
    char c = g_text[g_read];
    if (c == '/') {
      // A slash is skipped, joining the pieces around it, until the token has more than 8
      // characters; then it ends the token and is consumed below as the delimiter.
      if (token.size() > 8) break;
      ++g_read;
    } else if (c == '_') {
      ++g_read;
      if (token.size() < kTokenMax) token += c;
      // The character after "_" is taken whatever it is, when there is one.
      if (g_read < n) {
        if (token.size() < kTokenMax) token += g_text[g_read];
        ++g_read;
      }
    } else {
      if (token.size() < kTokenMax) token += c;
      ++g_read;
    }
  }
  if (g_read < n) ++g_read;  // the delimiter
  if (token.size() == 2 && token[0] == '_') {
    int32_t pause = -1;
    switch (token[1]) {
      case ',':
        pause = g_pause_comma;
        break;
      case '.':
        pause = g_pause_period;
        break;
      case ';':
        pause = g_pause_semicolon;
        break;
      case ':':
        pause = g_pause_colon;
        break;
    }
    if (pause >= 0) {
      token.clear();
      // The pause goes straight into the buffer, in its place because the previous token has
      // already been synthesized. The empty token then makes no sound.
      AppendSilence(pause);
    }
  }
  return token;
}

void SynthesizePhonetic(const std::string& phonetic) {
  if (g_buffer.empty()) return;
  g_text = phonetic;
  g_fill = kWaveHeaderSize;
  g_read = 0;
  g_stress = 1;
  while (g_read < g_text.size()) {
    std::string token = NextPhoneticToken();
    SynthesizeWord(token, 1.0);
    // The gap follows a token ended by "]" or a slash, not one ended by a blank or by the end of
    // the text. In "[a] [b]" the blank yields an empty token and no second gap.
    if (g_read < g_text.size() && g_text[g_read - 1] != ' ') AppendSilence(g_word_gap);
  }
  FlushDiphoneBuffer();
}
