// Measures the engine's pronunciation, word by word (run by hand, not by the tests).
// Against espeak-ng's Brazilian MBROLA voice: the phonemes it sends to MBROLA (espeak-ng -v
// mb-br4 --pho) and the stressed syllable it marks (-x); reports the share of identical words,
// the phoneme agreement (1 - edit distance / length), the stress agreement and the differing
// words. A stress mark that falls on a glide (a w or y next to a full vowel) is a stress error.
// Against our own hand-checked list (lines "word  phonemes", ">" before the stressed phoneme):
// the share of words right and of words stressed right, with every word that differs.
// Usage: zf_tts_compare DATA_FOLDER WORD_LIST [--ours]   (ours only, or against espeak-ng)
//        zf_tts_compare DATA_FOLDER CHECKED_LIST --checked
//        zf_tts_compare DATA_FOLDER TEXT --pho          (the MBROLA lines of a text)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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

constexpr int kStressOnGlide = -2;

// Index of the syllable that holds the stressed phoneme: every full vowel starts a syllable;
// w and y do only when no full vowel stands next to them (else they are glides, and a stress
// mark on one gives kStressOnGlide). -1 when no phoneme is stressed.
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
    if (i == stressed_index) {
      if (starts || IsFullVowel(p)) return nucleus;
      return IsGlide(p) ? kStressOnGlide : -1;
    }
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
// the second figure; with final_m2, also our final "@ m2" of -am, which espeak-ng writes "@".
std::vector<std::string> EspeakConventions(std::vector<std::string> p, bool final_m2 = false) {
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i] == "r2" && !IsFullVowel(p[i + 1]) && !IsGlide(p[i + 1])) p[i] = "r";
  }
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const bool at_end = i + 2 == p.size() || p[i + 2] == "s2";
    if (p[i] == "@" && (p[i + 1] == "w" || (final_m2 && p[i + 1] == "m2")) && at_end) {
      p.erase(p.begin() + static_cast<long>(i) + 1);
    }
  }
  return p;
}

struct Theirs {
  std::vector<std::string> phonemes;
  int stressed_nucleus = -1;
};

// espeak-ng runs twice for every word, which takes most of the time: four words at a time.
std::vector<Theirs> EspeakAll(const std::vector<std::string>& words_utf8) {
  std::vector<Theirs> out(words_utf8.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < words_utf8.size(); i = next++) {
      out[i].phonemes = EspeakPhonemes(words_utf8[i]);
      out[i].stressed_nucleus = EspeakStressedNucleus(
          platform::RunAndCaptureOutput({"espeak-ng", "-v", "mb-br4", "-x", "-q", words_utf8[i]}));
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  return out;
}

std::vector<std::string> ReadWordList(const char* file_name) {
  std::vector<std::string> lines;
  std::ifstream list(file_name);
  std::string line;
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

double Percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

std::string Join(const std::vector<std::string>& v, int stressed_index = -1) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    s += (s.empty() ? "" : " ") + std::string(static_cast<int>(i) == stressed_index ? ">" : "") +
         v[i];
  }
  return s;
}

// Our own hand-checked list: each line a word and its phonemes, ">" before the stressed one.
int CompareChecked(const char* file_name) {
  int words = 0;
  int right = 0;
  int stress_compared = 0;
  int stress_right = 0;
  int glides = 0;
  for (const std::string& line : ReadWordList(file_name)) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    Ours expected;
    std::string p;
    while (fields >> p) {
      if (p[0] == '>') {
        expected.stressed_index = static_cast<int>(expected.phonemes.size());
        p.erase(0, 1);
      }
      expected.phonemes.push_back(p);
    }
    if (word.empty() || expected.phonemes.empty()) continue;
    ++words;
    const Ours ours = OurPhonemes(platform::Utf8ToCp1252(word));
    const bool same =
        ours.phonemes == expected.phonemes && ours.stressed_index == expected.stressed_index;
    if (same) ++right;
    const int our_stress = StressedNucleus(ours.phonemes, ours.stressed_index);
    const int checked_stress = StressedNucleus(expected.phonemes, expected.stressed_index);
    bool stress_ok = true;
    if (checked_stress >= 0 || our_stress >= 0) {
      ++stress_compared;
      stress_ok = our_stress == checked_stress;
      if (stress_ok) ++stress_right;
      if (our_stress == kStressOnGlide) ++glides;
    }
    if (!same) {
      std::printf(
          "%s: ours %s | checked %s%s\n", word.c_str(),
          Join(ours.phonemes, ours.stressed_index).c_str(),
          Join(expected.phonemes, expected.stressed_index).c_str(),
          stress_ok ? "" : (our_stress == kStressOnGlide ? "  (stress on a glide)" : "  (stress)"));
    }
  }
  std::printf("\nhand-checked words: %d\nright: %d (%.1f %%)\n", words, right,
              Percent(right, words));
  std::printf("stressed right: %d of %d (%.1f %%); stress on a glide: %d\n", stress_right,
              stress_compared, Percent(stress_right, stress_compared), glides);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER WORD_LIST [--ours | --checked | --pho]\n", argv[0]);
    return 2;
  }
  const std::string folder = platform::Utf8ToCp1252(argv[1]) + "/";  // a program text
  const std::string mode = argc > 3 ? argv[3] : "";
  SetProsodyMessageHandler([](const std::string& text) {
    std::fprintf(stderr, "prosody: %s\n", platform::Cp1252ToUtf8(text).c_str());
  });
  if (!LoadPortugueseDatabase(folder + "portug.nrl", folder + "portug.exc") ||
      !LoadAbbreviations(folder + "portug.abr") || !LoadProsody(folder + "portug.pro")) {
    std::fprintf(stderr, "cannot load the engine's data from %s\n", folder.c_str());
    return 1;
  }
  if (mode == "--pho") {  // the MBROLA lines of one text, for listening: ... | mbrola br4 - a.wav
    LoadDiphoneList(folder + "portug.dfn");
    const TextLines lines = GeneratePhoLines(BuildPhonemeList(AssignPitchPatterns(TokenizeText(
                                                 NormalizeText(platform::Utf8ToCp1252(argv[2]))))),
                                             0.8, 1.0);
    for (const auto& line : lines) std::printf("%s\n", platform::Cp1252ToUtf8(line).c_str());
    return 0;
  }
  if (mode == "--checked") return CompareChecked(argv[2]);
  const std::vector<std::string> word_list = ReadWordList(argv[2]);
  if (mode == "--ours") {
    for (const std::string& word : word_list) {
      const Ours ours = OurPhonemes(platform::Utf8ToCp1252(word));
      std::printf("%s  %s\n", word.c_str(), Join(ours.phonemes, ours.stressed_index).c_str());
    }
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
  const std::vector<Theirs> espeak = EspeakAll(word_list);
  int ours_lacking = 0;
  int theirs_lacking = 0;
  int theirs_valid = 0;     // words whose espeak-ng phonemes the voice can say as they are
  int identical_valid = 0;  // of those, the words where ours are identical
  int words = 0;
  int identical = 0;
  int identical_conventions = 0;
  int identical_conventions_m2 = 0;
  size_t phoneme_total = 0;
  size_t phoneme_distance = 0;
  int stress_compared = 0;
  int stress_same = 0;
  int stress_glides = 0;
  std::vector<std::string> differences;
  for (size_t w = 0; w < word_list.size(); ++w) {
    const std::string& word = word_list[w];
    const Ours ours = OurPhonemes(platform::Utf8ToCp1252(word));
    const std::vector<std::string>& theirs = espeak[w].phonemes;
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
    if (EspeakConventions(ours.phonemes, true) == theirs) ++identical_conventions_m2;
    if (distance == 0) {
      ++identical;
    } else {
      differences.push_back(word + ": ours " + Join(ours.phonemes) + " | espeak " + Join(theirs));
    }
    const int our_stress = StressedNucleus(ours.phonemes, ours.stressed_index);
    const int their_stress = espeak[w].stressed_nucleus;
    if (our_stress == kStressOnGlide) {
      ++stress_compared;
      ++stress_glides;
      differences.push_back(word +
                            ": stress on a glide: " + Join(ours.phonemes, ours.stressed_index));
    } else if (our_stress >= 0 && their_stress >= 0) {
      ++stress_compared;
      if (our_stress == their_stress) {
        ++stress_same;
      } else {
        differences.push_back(word + ": stress on syllable " + std::to_string(our_stress + 1) +
                              ", espeak " + std::to_string(their_stress + 1));
      }
    }
  }
  for (const auto& d : differences) std::printf("%s\n", d.c_str());
  std::printf("\nwords: %d\nidentical words: %d (%.1f %%)\n", words, identical,
              Percent(identical, words));
  std::printf(
      "identical with r2 before a consonant and a final \"@ w\" read as espeak-ng "
      "writes them: %d (%.1f %%)\n",
      identical_conventions, Percent(identical_conventions, words));
  std::printf("and also with a final \"@ m2\" (-am) read as \"@\": %d (%.1f %%)\n",
              identical_conventions_m2, Percent(identical_conventions_m2, words));
  std::printf("phoneme agreement: %.1f %%\n",
              phoneme_total > 0 ? 100.0 * (1.0 - static_cast<double>(phoneme_distance) /
                                                     static_cast<double>(phoneme_total))
                                : 0.0);
  std::printf("words with a pair the voice lacks: ours %d, espeak-ng %d\n", ours_lacking,
              theirs_lacking);
  std::printf(
      "identical among the %d words whose espeak-ng phonemes the voice has every pair "
      "of: %d (%.1f %%)\n",
      theirs_valid, identical_valid, Percent(identical_valid, theirs_valid));
  std::printf("stress agreement: %d of %d (%.1f %%); stress on a glide: %d\n", stress_same,
              stress_compared, Percent(stress_same, stress_compared), stress_glides);
  return 0;
}
