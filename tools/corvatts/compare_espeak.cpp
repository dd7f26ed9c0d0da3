// Compares the engine's pronunciation, word by word, with the phonemes that espeak-ng's
// Brazilian MBROLA voice sends to MBROLA (espeak-ng -v mb-br4 --pho) and with the stressed
// syllable espeak-ng marks (-x). Reports the share of identical words, the phoneme agreement
// (1 - edit distance / length), the stress agreement and the differing words.
// Usage: zf_tts_compare DATA_FOLDER WORD_LIST [--ours]   (not run by the tests)
//        zf_tts_compare DATA_FOLDER TEXT --pho          (the MBROLA lines of a text)
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/posix/process.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {

bool IsFullVowel(const std::string& p) {
  static const char* const kVowels[] = {"a",  "@", "an", "e",  "ee", "en", "i",
                                        "in", "o", "on", "oo", "u",  "un"};
  return std::find(std::begin(kVowels), std::end(kVowels), p) != std::end(kVowels);
}

bool IsGlide(const std::string& p) { return p == "w" || p == "y"; }

// Index of the syllable that holds the stressed phoneme: every full vowel starts a syllable;
// w and y do only when no full vowel stands next to them (else they are glides).
int StressedNucleus(const std::vector<std::string>& phonemes, int stressed_index) {
  int nucleus = -1;
  const int n = static_cast<int>(phonemes.size());
  for (int i = 0; i < n; ++i) {
    const std::string& p = phonemes[static_cast<size_t>(i)];
    bool starts = IsFullVowel(p);
    if (IsGlide(p)) {
      const bool before = i > 0 && IsFullVowel(phonemes[static_cast<size_t>(i - 1)]);
      const bool after = i + 1 < n && IsFullVowel(phonemes[static_cast<size_t>(i + 1)]);
      starts = !before && !after;
    }
    if (starts) ++nucleus;
    if (i == stressed_index) return (starts || IsFullVowel(p)) ? nucleus : -1;
  }
  return -1;
}

// The stressed syllable of espeak-ng's phoneme mnemonics: the syllables before "'", counted
// the same way ("@-" is an epenthetic sound, I and U next to a vowel are glides).
int EspeakStressedNucleus(const std::string& mnemonics) {
  const std::string full = "aeiouEOy&@";
  auto is_full = [&](size_t i) {
    if (i >= mnemonics.size() || full.find(mnemonics[i]) == std::string::npos) return false;
    return !(mnemonics[i] == '@' && i + 1 < mnemonics.size() && mnemonics[i + 1] == '-');
  };
  int nuclei = 0;
  for (size_t i = 0; i < mnemonics.size(); ++i) {
    const char c = mnemonics[i];
    if (c == '\'') return nuclei;
    bool starts = is_full(i);
    if (c == 'I' || c == 'U') {
      size_t before = i;
      while (before > 0 && mnemonics[before - 1] == '~') --before;
      size_t after = i + 1;
      while (after < mnemonics.size() && mnemonics[after] == '~') ++after;
      starts = !(before > 0 && is_full(before - 1)) && !is_full(after);
    }
    if (starts) ++nuclei;
  }
  return -1;
}

struct Ours {
  std::vector<std::string> phonemes;
  int stressed_index = -1;
};

Ours OurPhonemes(const std::string& word_cp1252) {
  Ours ours;
  const TextLines phonemes =
      BuildPhonemeList(AssignPitchPatterns(TokenizeText(NormalizeText(word_cp1252))));
  for (std::string line : phonemes) {
    if (line.empty() || line[0] == ';' || line[0] == '_') continue;
    if (line[0] == '>') {
      ours.stressed_index = static_cast<int>(ours.phonemes.size());
      line.erase(0, 1);
    }
    if (!line.empty() && line[0] == '\xA8') line.erase(0, 1);
    if (!line.empty()) ours.phonemes.push_back(line);
  }
  return ours;
}

std::vector<std::string> EspeakPhonemes(const std::string& word_utf8) {
  std::vector<std::string> out;
  std::istringstream lines(
      platform::RunAndCaptureOutput({"espeak-ng", "-v", "mb-br4", "--pho", "-q", word_utf8}));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name;
    if (fields >> name && name != "_") out.push_back(name);
  }
  return out;
}

size_t EditDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The two spellings of the voice's own documentation that espeak-ng does not follow: r2 (not
// r) before a consonant, and "@ w" (not "@") for a final -ão. Mapped to espeak-ng's forms for
// the second figure.
std::vector<std::string> EspeakConventions(std::vector<std::string> p) {
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i] == "r2" && !IsFullVowel(p[i + 1]) && !IsGlide(p[i + 1])) p[i] = "r";
  }
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i] == "@" && p[i + 1] == "w" && (i + 2 == p.size() || p[i + 2] == "s2")) {
      p.erase(p.begin() + static_cast<long>(i) + 1);
    }
  }
  return p;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& p : v) s += (s.empty() ? "" : " ") + p;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER WORD_LIST [--ours]\n", argv[0]);
    return 2;
  }
  const std::string folder = platform::Utf8ToCp1252(argv[1]) + "/";  // a program text
  const bool ours_only = argc > 3 && std::string(argv[3]) == "--ours";
  const bool pho = argc > 3 && std::string(argv[3]) == "--pho";
  SetProsodyMessageHandler([](const std::string& text) {
    std::fprintf(stderr, "prosody: %s\n", platform::Cp1252ToUtf8(text).c_str());
  });
  if (!LoadPortugueseDatabase(folder + "portug.nrl", folder + "portug.exc") ||
      !LoadAbbreviations(folder + "portug.abr") || !LoadProsody(folder + "portug.pro")) {
    std::fprintf(stderr, "cannot load the engine's data from %s\n", folder.c_str());
    return 1;
  }
  if (pho) {  // the MBROLA lines of one text, for listening: ... --pho | mbrola br4 - out.wav
    LoadDiphoneList(folder + "portug.dfn");
    const TextLines lines = GeneratePhoLines(BuildPhonemeList(AssignPitchPatterns(TokenizeText(
                                                 NormalizeText(platform::Utf8ToCp1252(argv[2]))))),
                                             0.8, 1.0);
    for (const auto& line : lines) std::printf("%s\n", platform::Cp1252ToUtf8(line).c_str());
    return 0;
  }
  const bool have_pairs = LoadDiphoneList(folder + "portug.dfn");
  // Words whose phonemes hold a pair that the voice lacks (MBROLA would replace it by silence).
  auto lacks_pair = [&](const std::vector<std::string>& p) {
    if (!have_pairs) return false;
    std::vector<std::string> all = {"_"};
    all.insert(all.end(), p.begin(), p.end());
    all.push_back("_");
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      if (!IsDiphoneListed(all[i] + "-" + all[i + 1])) return true;
    }
    return false;
  };
  int ours_lacking = 0;
  int theirs_lacking = 0;
  int theirs_valid = 0;     // words whose espeak-ng phonemes the voice can say as they are
  int identical_valid = 0;  // of those, the words where ours are identical
  std::ifstream list(argv[2]);
  std::string word;
  int words = 0;
  int identical = 0;
  int identical_conventions = 0;
  size_t phoneme_total = 0;
  size_t phoneme_distance = 0;
  int stress_compared = 0;
  int stress_same = 0;
  std::vector<std::string> differences;
  while (std::getline(list, word)) {
    if (word.empty() || word[0] == '#') continue;
    const Ours ours = OurPhonemes(platform::Utf8ToCp1252(word));
    if (ours_only) {
      std::printf("%s: %s (stress at %d)\n", word.c_str(), Join(ours.phonemes).c_str(),
                  ours.stressed_index);
      continue;
    }
    const std::vector<std::string> theirs = EspeakPhonemes(word);
    ++words;
    const size_t distance = EditDistance(ours.phonemes, theirs);
    if (lacks_pair(ours.phonemes)) ++ours_lacking;
    const bool theirs_lack = lacks_pair(theirs);
    if (!theirs_lack) {
      ++theirs_valid;
      if (distance == 0) ++identical_valid;
    }
    if (theirs_lack) {
      ++theirs_lacking;
      if (distance != 0)
        differences.push_back(word + ": espeak-ng's phonemes hold a pair br4 lacks");
    }
    phoneme_total += std::max(ours.phonemes.size(), theirs.size());
    phoneme_distance += distance;
    if (EditDistance(EspeakConventions(ours.phonemes), theirs) == 0) ++identical_conventions;
    if (distance == 0) {
      ++identical;
    } else {
      differences.push_back(word + ": ours " + Join(ours.phonemes) + " | espeak " + Join(theirs));
    }
    const int our_stress = StressedNucleus(ours.phonemes, ours.stressed_index);
    const int their_stress = EspeakStressedNucleus(
        platform::RunAndCaptureOutput({"espeak-ng", "-v", "mb-br4", "-x", "-q", word}));
    if (our_stress >= 0 && their_stress >= 0) {
      ++stress_compared;
      if (our_stress == their_stress) {
        ++stress_same;
      } else {
        differences.push_back(word + ": stress on syllable " + std::to_string(our_stress + 1) +
                              ", espeak " + std::to_string(their_stress + 1));
      }
    }
  }
  if (ours_only) return 0;
  for (const auto& d : differences) std::printf("%s\n", d.c_str());
  std::printf("\nwords: %d\nidentical words: %d (%.1f %%)\n", words, identical,
              words > 0 ? 100.0 * identical / words : 0.0);
  std::printf(
      "identical with r2 before a consonant and a final \"@ w\" read as espeak-ng "
      "writes them: %d (%.1f %%)\n",
      identical_conventions, words > 0 ? 100.0 * identical_conventions / words : 0.0);
  std::printf("phoneme agreement: %.1f %%\n",
              phoneme_total > 0 ? 100.0 * (1.0 - static_cast<double>(phoneme_distance) /
                                                     static_cast<double>(phoneme_total))
                                : 0.0);
  std::printf("words with a pair the voice lacks: ours %d, espeak-ng %d\n", ours_lacking,
              theirs_lacking);
  std::printf(
      "identical among the %d words whose espeak-ng phonemes the voice has every pair "
      "of: %d (%.1f %%)\n",
      theirs_valid, identical_valid,
      theirs_valid > 0 ? 100.0 * identical_valid / theirs_valid : 0.0);
  std::printf("stress agreement: %d of %d (%.1f %%)\n", stress_same, stress_compared,
              stress_compared > 0 ? 100.0 * stress_same / stress_compared : 0.0);
  return 0;
}
