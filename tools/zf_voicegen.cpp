// Generates the family voice data at build time: the diphone database (DIFONES2.IND/.DIF) and
// the recordings of the letters folder (characters, family words, number words, dial tones).
// Speech comes from libespeak-ng, through its MBROLA Brazilian voice when that is installed.
// All audio is stored as 8-bit unsigned mono 11025 Hz.
//
//   zf_voicegen units OUT_PART SHARD COUNT      synthesize one share of the units
//   zf_voicegen database OUT_DIR PART...        join the shares into the sorted database
//   zf_voicegen letters OUT_DIR SHARD COUNT     write one share of the letters folder
//   zf_voicegen messages LIST OUT_DIR SHARD COUNT   record one share of the application's messages
//   zf_voicegen message-table LIST OUT          write the message table as C++ initialisers
//   zf_voicegen list-units                      print every unit name
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/byteorder.h"
#include "platform/cp1252.h"
#include "platform/riff.h"
#include "tools/message_list.h"

namespace {

constexpr int kRate = 11025;
constexpr size_t kMaxUnitSamples = 63956;

// ---------------------------------------------------------------------------------------------
// The unit inventory. It mirrors what the letter rules can produce (data/difones/regras.rgr):
// a syllable token is an onset, a vowel with its quality mark and an optional semivowel; codas
// and hiatus vowels are tokens of their own.

struct Phone {
  const char* name;    // as written in the phonetic text
  const char* espeak;  // espeak-ng phoneme mnemonic
};

const Phone kOnsets[] = {
    {"", ""},
    {"b", "b"},
    {"d", "d"},
    {"dj", "dZ"},
    {"f", "f"},
    {"g", "g"},
    {"gw", "gw"},
    {"j", "Z"},
    {"k", "k"},
    {"ks", "ks"},
    {"kw", "kw"},
    {"l", "l"},
    {"lh", "l^"},
    {"m", "m"},
    {"n", "n"},
    {"nh", "n^"},
    {"p", "p"},
    {"r", "*"},
    {"rr", "x"},
    {"s", "s"},
    {"t", "t"},
    {"tch", "tS"},
    {"v", "v"},
    {"x", "S"},
    {"z", "z"},
    // clusters: consonant + r written with "h", consonant + l written with "y"
    {"bh", "b*"},
    {"dh", "d*"},
    {"fh", "f*"},
    {"gh", "g*"},
    {"kh", "k*"},
    {"ph", "p*"},
    {"th", "t*"},
    {"vh", "v*"},
    {"by", "bl"},
    {"fy", "fl"},
    {"gy", "gl"},
    {"ky", "kl"},
    {"py", "pl"},
    {"ty", "tl"},
};

struct Vowel {
  char letter;
  const char* plain;  // open quality
  const char* circ;   // closed
  const char* til;    // nasal
  const char* til_y;  // nasal, with semivowel y
  const char* til_w;  // nasal, with semivowel w
};

// Nasal forms are written as the Brazilian MBROLA voice can join them.
const Vowel kVowels[] = {
    {'a', "a", "&", "&~", "&IN", "&U~"}, {'e', "E", "e", "eN", "eIN", "eU~"},
    {'i', "i", "i", "i~", "iN", "iU~"},  {'o', "O", "o", "o~", "o~j", "oN"},
    {'u', "u", "u", "u~", "uIN", "uU~"},
};

struct Unit {
  std::string name;      // upper case, as in the index
  std::string phonemes;  // espeak-ng phoneme input
  bool coda = false;     // a lone consonant: keep only the consonant of "a" + it
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const char* Quality(const Vowel& v, int mark) {
  return mark == 0 ? v.plain : mark == 1 ? v.circ : v.til;
}

const char* MarkName(int mark) { return mark == 0 ? "" : mark == 1 ? "CIRC" : "TIL"; }

std::vector<Unit> AllUnits() {
  std::map<std::string, Unit> units;
  auto add = [&](const std::string& name, const std::string& ph, bool coda = false) {
    std::string key = Upper("$" + name);
    if (key.size() > 8) return;
    units.emplace(key, Unit{key, ph, coda});
  };
  for (const Phone& o : kOnsets) {
    for (const Vowel& v : kVowels) {
      for (int mark = 0; mark < 3; ++mark) {
        add(o.name + std::string(1, v.letter) + MarkName(mark),
            std::string(o.espeak) + "'" + Quality(v, mark));
      }
    }
    if (*o.name != '\0') add(o.name, o.espeak, true);
  }
  // Diphthongs: a vowel and its semivowel.
  for (const Vowel& v : kVowels) {
    for (char s : std::string("yw")) {
      for (int mark = 0; mark < 3; ++mark) {
        std::string ph = "'";
        if (mark == 2) {
          ph += s == 'y' ? v.til_y : v.til_w;
        } else {
          ph += Quality(v, mark);
          ph += s == 'y' ? "I" : "U";
        }
        add(std::string(1, v.letter) + s + MarkName(mark), ph);
      }
    }
  }
  add("y", "I");
  add("w", "U");
  add("yw", "ju");
  add("wy", "wi");
  add("yy", "I");
  add("ww", "U");
  add("nn", "n", true);
  std::vector<Unit> list;
  for (auto& [key, unit] : units) list.push_back(unit);
  return list;
}

// ---------------------------------------------------------------------------------------------
// Speech through libespeak-ng.

std::vector<int16_t> g_pcm;
std::vector<int> g_phoneme_ms;  // start of each phoneme event, in milliseconds

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav != nullptr && count > 0) g_pcm.insert(g_pcm.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e != nullptr && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    // Phoneme events of pauses ("_", "_:") are left out.
    if (e->type == espeakEVENT_PHONEME && e->id.string[0] != '_') {
      g_phoneme_ms.push_back(e->audio_position);
    }
  }
  return 0;
}

int g_source_rate = 22050;
bool g_mbrola = false;

bool UseVoice(const char* name) {
  if (espeak_SetVoiceByName(name) != EE_OK) return false;
  g_source_rate = espeak_ng_GetSampleRate();
  g_pcm.clear();
  espeak_Synth("a", 2, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  return !g_pcm.empty();
}

void InitSpeech() {
  // MBROLA reports every diphone it lacks on the standard error it inherits; those hundreds of
  // lines are kept out of the build's log unless ZF_VOICEGEN_VERBOSE is set.
  if (std::getenv("ZF_VOICEGEN_VERBOSE") == nullptr) {
    std::fflush(stderr);
    if (std::freopen("/dev/null", "w", stderr) == nullptr)
      std::cout << "zf_voicegen: stderr kept\n";
  }
  espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                    espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
  espeak_SetSynthCallback(Collect);
  std::error_code ec;
  bool mbrola = std::filesystem::exists("/usr/share/mbrola/br4", ec) &&
                (std::filesystem::exists("/usr/bin/mbrola", ec) ||
                 std::filesystem::exists("/usr/local/bin/mbrola", ec));
  // ZF_VOICE names another espeak-ng voice (for trying the data without MBROLA).
  const char* wanted = std::getenv("ZF_VOICE");
  if (wanted != nullptr && *wanted != '\0' && UseVoice(wanted)) {
    g_mbrola = std::strncmp(wanted, "mb-", 3) == 0;
    espeak_SetParameter(espeakRATE, 170, 0);
    espeak_SetParameter(espeakVOLUME, 70, 0);
    return;
  }
  g_mbrola = mbrola && UseVoice("mb-br4");
  if (!g_mbrola && !UseVoice("pt-br") && !UseVoice("pt")) {
    std::cout << "zf_voicegen: no Portuguese voice in espeak-ng\n";
    std::exit(1);
  }
  espeak_SetParameter(espeakRATE, 170, 0);
  espeak_SetParameter(espeakVOLUME, 70, 0);
}

std::vector<int16_t> Speak(const std::string& text, bool phonemes) {
  g_pcm.clear();
  g_phoneme_ms.clear();
  std::string input = phonemes ? "[[" + text + "]]" : text;
  unsigned flags = espeakCHARS_UTF8 | (phonemes ? espeakPHONEMES : 0);
  espeak_Synth(input.c_str(), input.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
  return g_pcm;
}

// Down to 11025 Hz with a windowed-sinc low-pass just under the new Nyquist frequency, so that
// the hiss of s and x keeps what fits and nothing folds back.
std::vector<float> Resample(const std::vector<int16_t>& in, int rate) {
  std::vector<float> out;
  if (in.empty()) return out;
  const double step = static_cast<double>(rate) / kRate;
  const double cutoff = std::min(0.45 * kRate, 0.45 * rate) / rate;  // cycles per input sample
  constexpr int kHalf = 16;
  const long n = static_cast<long>(in.size());
  for (double pos = 0; pos < static_cast<double>(n); pos += step) {
    const long center = static_cast<long>(pos);
    double sum = 0;
    for (long k = center - kHalf + 1; k <= center + kHalf; ++k) {
      if (k < 0 || k >= n) continue;
      const double d = pos - static_cast<double>(k);
      const double x = 2 * M_PI * cutoff * d;
      const double sinc = std::fabs(d) < 1e-9 ? 2 * cutoff : std::sin(x) / (M_PI * d);
      const double window = 0.5 + 0.5 * std::cos(M_PI * d / kHalf);
      sum += in[static_cast<size_t>(k)] * sinc * window;
    }
    out.push_back(static_cast<float>(sum));
  }
  return out;
}

// Cuts the silence at both ends, with short fades so that joins do not click.
std::vector<float> TrimSilence(const std::vector<float>& in, float threshold = 500.0f) {
  size_t first = 0, last = in.size();
  while (first < in.size() && std::fabs(in[first]) < threshold) ++first;
  while (last > first && std::fabs(in[last - 1]) < threshold) --last;
  if (first >= last) return {};
  first = first > 40 ? first - 40 : 0;
  last = std::min(in.size(), last + 60);
  std::vector<float> out(in.begin() + static_cast<long>(first),
                         in.begin() + static_cast<long>(last));
  const size_t fade = std::min<size_t>(40, out.size() / 4);
  for (size_t i = 0; i < fade; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(fade);
    out[i] *= g;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

// The voice is quiet: a fixed gain uses more of the 8 bits without clipping its peaks.
constexpr float kSpeechGain = 1.3f;

std::vector<uint8_t> ToUnsigned8(const std::vector<float>& in, float gain = kSpeechGain) {
  std::vector<uint8_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    float v = in[i] * gain / 256.0f + 128.0f;
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  return out;
}

// A syllable said inside a carrier word ("p&" + syllable + "t&") and cut out at its phoneme
// events sounds as it does in running speech, shorter and without a final fall; empty when
// the events do not allow the cut.
std::vector<float> InContext(const Unit& unit) {
  std::vector<int16_t> pcm = Speak("p&" + unit.phonemes + "t&", true);
  const std::vector<int> events = g_phoneme_ms;
  if (events.size() < 5) return {};
  const int base = g_mbrola ? events[0] : 0;
  std::vector<float> audio = Resample(pcm, g_source_rate);
  size_t from = static_cast<size_t>(std::max(0, events[2] - base)) * kRate / 1000;
  size_t to = static_cast<size_t>(std::max(0, events[events.size() - 2] - base)) * kRate / 1000;
  to = std::min(to, audio.size());
  if (to <= from + 300) return {};
  std::vector<float> out(audio.begin() + static_cast<long>(from),
                         audio.begin() + static_cast<long>(to));
  const size_t fade = 30;
  for (size_t i = 0; i < fade; ++i) {
    float g = static_cast<float>(i) / fade;
    out[i] *= g;
    out[out.size() - 1 - i] *= g;
  }
  return out;
}

std::vector<uint8_t> SynthesizeUnit(const Unit& unit) {
  if (!unit.coda) {
    std::vector<float> syllable = InContext(unit);
    if (syllable.empty())
      syllable = TrimSilence(Resample(Speak(unit.phonemes, true), g_source_rate));
    return ToUnsigned8(syllable);
  }
  // A lone consonant: the voice says it after a vowel, and the vowel is cut off where the
  // consonant's phoneme event starts. MBROLA's sound begins with the first phoneme, the
  // voice's own sound at time 0.
  std::vector<int16_t> pcm = Speak("'a" + unit.phonemes, true);
  std::vector<float> audio = Resample(pcm, g_source_rate);
  size_t from = 0;
  if (g_phoneme_ms.size() >= 2) {
    int ms = g_phoneme_ms[1] - (g_mbrola ? g_phoneme_ms[0] : 0);
    from = std::min(audio.size(), static_cast<size_t>(std::max(ms, 0)) * kRate / 1000);
  }
  std::vector<float> tail(audio.begin() + static_cast<long>(from), audio.end());
  std::vector<float> trimmed = TrimSilence(tail, 150.0f);
  if (trimmed.size() < 200) trimmed = TrimSilence(audio);
  // At 11025 Hz little of a fricative's hiss is left: a weak consonant is raised to be heard.
  double level = 0;
  for (float v : trimmed) level += std::fabs(v);
  level = trimmed.empty() ? 0 : level / static_cast<double>(trimmed.size()) / 256.0;
  float gain = kSpeechGain;
  if (level > 0 && level * gain < 6.0) gain = static_cast<float>(std::min(16.0, 6.0 / level));
  return ToUnsigned8(trimmed, gain);
}

// ---------------------------------------------------------------------------------------------
// Files.

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteWave(const std::filesystem::path& path, const std::vector<uint8_t>& samples) {
  return WriteFile(path, platform::MakeWaveFile({kRate, 8, 1}, samples.data(), samples.size()));
}

int RunUnits(const std::string& out, int shard, int count) {
  InitSpeech();
  std::vector<uint8_t> part;
  std::vector<Unit> units = AllUnits();
  for (size_t i = 0; i < units.size(); ++i) {
    if (static_cast<int>(i % static_cast<size_t>(count)) != shard) continue;
    std::vector<uint8_t> samples = SynthesizeUnit(units[i]);
    if (samples.size() > kMaxUnitSamples) samples.resize(kMaxUnitSamples);
    if (samples.empty()) samples.assign(200, 128);  // a unit the voice cannot say stays short
    part.push_back(static_cast<uint8_t>(units[i].name.size()));
    part.insert(part.end(), units[i].name.begin(), units[i].name.end());
    platform::AppendLe32(part, static_cast<uint32_t>(samples.size()));
    part.insert(part.end(), samples.begin(), samples.end());
  }
  return WriteFile(out, part) ? 0 : 1;
}

int RunDatabase(const std::string& dir, const std::vector<std::string>& parts) {
  std::map<std::string, std::vector<uint8_t>> units;  // std::string order = byte order
  for (const std::string& p : parts) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    while (at < b.size()) {
      size_t len = b[at++];
      if (at + len + 4 > b.size()) return 1;
      std::string name(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
      at += len;
      uint32_t n = platform::LoadLe32(b.data() + at);
      at += 4;
      if (at + n > b.size()) return 1;
      units[name].assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      at += n;
    }
  }
  std::vector<uint8_t> ind, dif;
  for (const auto& [name, samples] : units) {
    ind.push_back(static_cast<uint8_t>(name.size()));
    for (size_t i = 0; i < 8; ++i)
      ind.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    platform::AppendLe16(ind, static_cast<uint16_t>(samples.size()));
    platform::AppendLe32(ind, static_cast<uint32_t>(dif.size()));
    dif.insert(dif.end(), samples.begin(), samples.end());
  }
  std::filesystem::create_directories(dir);
  bool ok = WriteFile(std::filesystem::path(dir) / "DIFONES2.IND", ind) &&
            WriteFile(std::filesystem::path(dir) / "DIFONES2.DIF", dif);
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The letters folder.

struct Recording {
  std::string file;  // base name
  std::string text;  // what is said (UTF-8); empty for tones
  char dial = 0;     // a dial-tone key
};

const char* const kLetterNames[26] = {
    "á",   "bê", "cê", "dê",  "é",    "éfe",  "gê", "agá", "i",  "jota",   "cá",  "éle",     "eme",
    "ene", "ó",  "pê", "quê", "érre", "ésse", "tê", "u",   "vê", "dáblio", "xis", "ípsilon", "zê"};
const char* const kLetterWords[26] = {
    "amor",   "bola",  "casa",  "dado", "escola", "faca",   "gato", "hotel",  "igreja",
    "janela", "quilo", "livro", "mesa", "navio",  "ovo",    "pato", "queijo", "rato",
    "sapo",   "tatu",  "uva",   "vaca", "web",    "xícara", "iate", "zebra"};

std::string CharacterName(int code) {
  static const std::map<int, const char*> kNames = {
      {32, "espaço"},
      {33, "exclamação"},
      {34, "aspas"},
      {35, "cerquilha"},
      {36, "cifrão"},
      {37, "por cento"},
      {38, "e comercial"},
      {39, "apóstrofo"},
      {40, "abre parênteses"},
      {41, "fecha parênteses"},
      {42, "asterisco"},
      {43, "mais"},
      {44, "vírgula"},
      {45, "hífen"},
      {46, "ponto"},
      {47, "barra"},
      {48, "zero"},
      {49, "um"},
      {50, "dois"},
      {51, "três"},
      {52, "quatro"},
      {53, "cinco"},
      {54, "seis"},
      {55, "sete"},
      {56, "oito"},
      {57, "nove"},
      {58, "dois pontos"},
      {59, "ponto e vírgula"},
      {60, "menor que"},
      {61, "igual"},
      {62, "maior que"},
      {63, "interrogação"},
      {64, "arroba"},
      {91, "abre colchetes"},
      {92, "barra invertida"},
      {93, "fecha colchetes"},
      {94, "circunflexo"},
      {95, "sublinhado"},
      {96, "acento grave"},
      {123, "abre chaves"},
      {124, "barra vertical"},
      {125, "fecha chaves"},
      {126, "til"},
      {127, "apagar"},
      {128, "euro"},
      {130, "vírgula baixa"},
      {131, "florim"},
      {132, "aspas baixas"},
      {133, "reticências"},
      {134, "adaga"},
      {135, "adaga dupla"},
      {136, "circunflexo"},
      {137, "por mil"},
      {138, "ésse com caron"},
      {139, "menor angular"},
      {140, "o e ligados"},
      {142, "zê com caron"},
      {145, "aspa simples"},
      {146, "apóstrofo"},
      {147, "abre aspas"},
      {148, "fecha aspas"},
      {149, "marcador"},
      {150, "traço"},
      {151, "travessão"},
      {152, "til"},
      {153, "marca comercial"},
      {154, "ésse com caron"},
      {155, "maior angular"},
      {156, "o e ligados"},
      {158, "zê com caron"},
      {159, "ípsilon com trema"},
      {160, "espaço"},
      {161, "exclamação invertida"},
      {162, "centavo"},
      {163, "libra"},
      {164, "moeda"},
      {165, "iene"},
      {166, "barra partida"},
      {167, "parágrafo"},
      {168, "trema"},
      {169, "direitos autorais"},
      {170, "ordinal feminino"},
      {171, "abre aspas angulares"},
      {172, "negação"},
      {173, "hífen"},
      {174, "marca registrada"},
      {175, "mácron"},
      {176, "grau"},
      {177, "mais ou menos"},
      {178, "ao quadrado"},
      {179, "ao cubo"},
      {180, "acento agudo"},
      {181, "micro"},
      {182, "fim de parágrafo"},
      {183, "ponto médio"},
      {184, "cedilha"},
      {185, "elevado a um"},
      {186, "ordinal masculino"},
      {187, "fecha aspas angulares"},
      {188, "um quarto"},
      {189, "um meio"},
      {190, "três quartos"},
      {191, "interrogação invertida"},
      {215, "vezes"},
      {247, "dividido por"},
      {208, "eth"},
      {240, "eth"},
      {222, "thorn"},
      {254, "thorn"},
      {223, "ésse duplo"},
  };
  if (auto it = kNames.find(code); it != kNames.end()) return it->second;
  if (code < 32) {
    switch (code) {
      case 0:  // the text marker: a character without a spoken form
      case 1:
        return "símbolo";
      case 8:
        return "retrocesso";
      case 9:
        return "tabulação";
      case 10:
        return "nova linha";
      case 13:
        return "enter";
      case 27:
        return "esc";
      default:
        return "controle";
    }
  }
  if (code >= 'A' && code <= 'Z') return kLetterNames[code - 'A'];
  if (code >= 'a' && code <= 'z') return kLetterNames[code - 'a'];
  static const char* const kAccented[32] = {
      "a crase",       "a agudo",     "a circunflexo", "a til",   "a trema",
      "a com anel",    "a e ligados", "cê cedilha",    "é crase", "é agudo",
      "é circunflexo", "é trema",     "i crase",       "i agudo", "i circunflexo",
      "i trema",       "eth",         "ene til",       "ó crase", "ó agudo",
      "ó circunflexo", "ó til",       "ó trema",       "vezes",   "ó cortado",
      "u crase",       "u agudo",     "u circunflexo", "u trema", "ípsilon agudo",
      "thorn",         "ésse duplo"};
  if (code >= 192 && code <= 255) {
    if (code == 255) return "ípsilon trema";
    return kAccented[(code - 192) % 32];
  }
  return "símbolo";
}

std::vector<Recording> AllRecordings() {
  std::vector<Recording> list;
  // Every byte has its sound: control characters are spelled too (the text marker 0 or 1, a
  // key's code, the earlier build's line ends).
  for (int code = 0; code <= 255; ++code) {
    list.push_back({"_" + std::to_string(code), CharacterName(code)});
  }
  list.push_back({"_unknown", "desconhecido"});
  for (int i = 0; i < 26; ++i) {
    std::string said = std::string(kLetterNames[i]) + ", de " + kLetterWords[i];
    list.push_back({"_FON" + std::to_string('A' + i), said});
    list.push_back({"_FON" + std::to_string('a' + i), said});
  }
  // Number words, under the names the number speaker forms: "_" + word, 8 characters.
  const char* const kNumberWords[][2] = {
      {"zero", "zero"},
      {"um", "um"},
      {"uma", "uma"},
      {"dois", "dois"},
      {"duas", "duas"},
      {"tres", "três"},
      {"quatro", "quatro"},
      {"cinco", "cinco"},
      {"seis", "seis"},
      {"sete", "sete"},
      {"oito", "oito"},
      {"nove", "nove"},
      {"dez", "dez"},
      {"onze", "onze"},
      {"doze", "doze"},
      {"treze", "treze"},
      {"quatorze", "quatorze"},
      {"quinze", "quinze"},
      {"dezesseis", "dezesseis"},
      {"dezeset", "dezessete"},
      {"dezoito", "dezoito"},
      {"dezenove", "dezenove"},
      {"vinte", "vinte"},
      {"trinta", "trinta"},
      {"quarenta", "quarenta"},
      {"cinquenta", "cinquenta"},
      {"sessenta", "sessenta"},
      {"setenta", "setenta"},
      {"oitenta", "oitenta"},
      {"noventa", "noventa"},
      {"cem", "cem"},
      {"cento", "cento"},
      {"duzentos", "duzentos"},
      {"trezentos", "trezentos"},
      {"quatrocentos", "quatrocentos"},
      {"quinhentos", "quinhentos"},
      {"seiscentos", "seiscentos"},
      {"setecentos", "setecentos"},
      {"oitocentos", "oitocentos"},
      {"novecentos", "novecentos"},
      {"mil", "mil"},
      {"milhao", "milhão"},
      {"milhoes", "milhões"},
      {"bilhao", "bilhão"},
      {"bilhoes", "bilhões"},
      {"trilhao", "trilhão"},
      {"trilhoes", "trilhões"},
      {"e", "e"},
  };
  for (const auto& w : kNumberWords) list.push_back({("_" + std::string(w[0])).substr(0, 8), w[1]});
  const char* const kFamilyWords[][2] = {
      {"_de", "de"},
      {"_hora", "hora"},
      {"_horas", "horas"},
      {"_minuto", "minuto"},
      {"_minutos", "minutos"},
      {"_primeir", "primeiro"},
      {"_MENOS", "menos"},
      {"_Domingo", "domingo"},
      {"_Segunda", "segunda-feira"},
      {"_Terca", "terça-feira"},
      {"_Quarta", "quarta-feira"},
      {"_Quinta", "quinta-feira"},
      {"_Sexta", "sexta-feira"},
      {"_Sabado", "sábado"},
      {"_Janeiro", "janeiro"},
      {"_Feverei", "fevereiro"},
      {"_Marco", "março"},
      {"_Abril", "abril"},
      {"_Maio", "maio"},
      {"_Junho", "junho"},
      {"_Julho", "julho"},
      {"_Agosto", "agosto"},
      {"_Setembr", "setembro"},
      {"_Outubro", "outubro"},
      {"_Novembr", "novembro"},
      {"_Dezembr", "dezembro"},
      {"_ACHEI", "achei"},
      {"_NAOACH", "não achei"},
      {"_BUSCAR", "buscar"},
      {"_DEL", "apagou"},
      {"_APFCPO", "apagado até o fim do campo"},
      {"_APICPO", "apagado até o início do campo"},
      {"_CPOAPA", "campo apagado"},
      {"_FALACI", "eco de digitação ligado"},
      {"_FALDLG", "eco de digitação desligado"},
      {"_SEMBAT", "sem bateria"},
      {"_SEMENER", "fora da tomada"},
      {"_VELOC", "velocidade"},
  };
  for (const auto& w : kFamilyWords) list.push_back({w[0], w[1]});
  for (char key : std::string("0123456789#X")) {
    list.push_back({std::string("dtmf_") + key, "", key});
  }
  return list;
}

// The two sine tones of a telephone key, 150 ms.
std::vector<uint8_t> DialTone(char key) {
  static const char* const kKeys = "123A456B789C*0#D";
  static const double kLow[4] = {697, 770, 852, 941};
  static const double kHigh[4] = {1209, 1336, 1477, 1633};
  const char* at = std::strchr(kKeys, key == 'X' ? '*' : key);
  int index = at != nullptr ? static_cast<int>(at - kKeys) : 13;
  double low = kLow[index / 4], high = kHigh[index % 4];
  const int n = kRate * 150 / 1000;
  std::vector<uint8_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double edge = std::min(1.0, std::min(i, n - 1 - i) / 50.0);
    double v = 0.45 * edge * (std::sin(2 * M_PI * low * t) + std::sin(2 * M_PI * high * t));
    out[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(128 + 127 * v / 1.0 * 0.9));
  }
  return out;
}

int RunLetters(const std::string& dir, int shard, int count) {
  std::filesystem::create_directories(dir);
  std::vector<Recording> list = AllRecordings();
  bool speech_ready = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (static_cast<int>(i % static_cast<size_t>(count)) != shard) continue;
    const Recording& r = list[i];
    std::vector<uint8_t> samples;
    if (r.dial != 0) {
      samples = DialTone(r.dial);
    } else {
      if (!speech_ready) {
        InitSpeech();
        espeak_SetParameter(espeakRATE, 175, 0);
        speech_ready = true;
      }
      samples = ToUnsigned8(TrimSilence(Resample(Speak(r.text, false), g_source_rate)));
      if (samples.empty()) samples.assign(200, 128);
    }
    if (!WriteWave(std::filesystem::path(dir) / (r.file + ".wav"), samples)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The application's messages: the recordings of the sound folder and the compiled table.

// The closing sound: two bell-like notes a fifth apart, each dying away.
std::vector<uint8_t> Chime() {
  const double notes[2] = {880.0, 1318.5};
  const int note_length = kRate * 220 / 1000;
  const int tail = kRate * 180 / 1000;
  std::vector<float> mix(static_cast<size_t>(note_length + note_length + tail), 0.0f);
  for (int n = 0; n < 2; ++n) {
    const int start = n * note_length;
    const int length = static_cast<int>(mix.size()) - start;
    for (int i = 0; i < length; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double attack = std::min(1.0, i / 40.0);
      const double decay = std::exp(-t * 7.0);
      const double f = notes[n];
      const double v = std::sin(2 * M_PI * f * t) + 0.3 * std::sin(2 * M_PI * 2 * f * t);
      mix[static_cast<size_t>(start + i)] += static_cast<float>(attack * decay * v * 9000.0);
    }
  }
  return ToUnsigned8(mix, 1.0f);
}

bool LoadMessages(const std::string& path, std::vector<MessageSource>& list) {
  std::string error;
  if (ReadMessageList(path, list, error)) return true;
  std::cerr << "zf_voicegen: " << error << "\n";
  return false;
}

int RunMessages(const std::string& list_path, const std::string& dir, int shard, int count) {
  std::vector<MessageSource> list;
  if (!LoadMessages(list_path, list)) return 1;
  std::filesystem::create_directories(dir);
  bool speech_ready = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (static_cast<int>(i % static_cast<size_t>(count)) != shard) continue;
    const MessageSource& m = list[i];
    std::vector<uint8_t> samples;
    if (m.kind == MessageSource::kChime) {
      samples = Chime();
    } else {
      if (!speech_ready) {
        InitSpeech();
        speech_ready = true;
      }
      samples = ToUnsigned8(TrimSilence(Resample(Speak(m.said, false), g_source_rate)));
      if (samples.empty()) {
        std::cerr << "zf_voicegen: no speech for " << m.identifier << "\n";
        return 1;
      }
    }
    if (!WriteWave(std::filesystem::path(dir) / (m.identifier + ".wav"), samples)) return 1;
  }
  return 0;
}

// One C++ string literal of a Windows-1252 text: bytes outside printable ASCII as hex escapes,
// each closing its literal so that a following hex digit is not taken into the escape.
std::string CppLiteral(const std::string& cp1252) {
  std::string out = "\"";
  for (char ch : cp1252) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 32 || b >= 127 || ch == '"' || ch == '\\' || ch == '?') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X\"\"", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int RunMessageTable(const std::string& list_path, const std::string& out_path) {
  std::vector<MessageSource> list;
  if (!LoadMessages(list_path, list)) return 1;
  std::string out = "// Generated by zf_voicegen from " +
                    std::filesystem::path(list_path).filename().string() + ": do not edit.\n";
  // MESSAGE(identifier, line end, text) for the table, RECORDING(identifier, text) for the
  // recordings without an entry; the includer defines both.
  for (const MessageSource& m : list) {
    if (m.kind == MessageSource::kMessage) {
      out += "MESSAGE(" + CppLiteral(m.identifier) + ", " + (m.line_end ? "true" : "false") + ", " +
             CppLiteral(platform::Utf8ToCp1252(m.text)) + ")\n";
    } else if (m.kind == MessageSource::kRecording) {
      out += "RECORDING(" + CppLiteral(m.identifier) + ", " +
             CppLiteral(platform::Utf8ToCp1252(m.text)) + ")\n";
    }
  }
  std::filesystem::create_directories(std::filesystem::path(out_path).parent_path());
  // Rewritten only when it changes, so that the program is not rebuilt for nothing.
  std::ifstream old(out_path, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  if (before == out) return 0;
  return WriteFile(out_path, std::vector<uint8_t>(out.begin(), out.end())) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "list-units") {
    for (const Unit& u : AllUnits()) std::cout << u.name << '\n';
    return 0;
  }
  if (args.size() == 1 && args[0] == "list-recordings") {
    for (const Recording& r : AllRecordings()) std::cout << r.file << '\n';
    return 0;
  }
  if (args.size() == 4 && args[0] == "units")
    return RunUnits(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 4 && args[0] == "letters")
    return RunLetters(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 5 && args[0] == "messages")
    return RunMessages(args[1], args[2], std::stoi(args[3]), std::stoi(args[4]));
  if (args.size() == 3 && args[0] == "message-table") return RunMessageTable(args[1], args[2]);
  if (args.size() >= 2 && args[0] == "database") {
    return RunDatabase(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  std::cerr
      << "usage: zf_voicegen units PART SHARD COUNT | database DIR PART... | letters DIR "
         "SHARD COUNT | messages LIST DIR SHARD COUNT | message-table LIST OUT | list-units | "
         "list-recordings\n";
  return 2;
}
