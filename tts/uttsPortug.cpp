/*
 * Turns pattern lines into one flat list of phoneme lines. BuildPhonemeList upper-cases the word
 * in each line, sends punctuation to AddPauseSymbol and words through the exception lookup, the
 * stress search and ApplyNrlRules, and lets ApplyWordLinking adjust word ends once the list is
 * complete. The matching functions take the word, position and current rule from g_matcher, which
 * ApplyNrlRules sets up for each word, so two conversions must not run at the same time.
 */
#include "tts/uttsPortug.h"

#include "platform/cp1252.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsTonica.h"

namespace {

// The matcher's state while one word is converted (positions 1-based).
struct Matcher {
  // Borrowed from the caller of ApplyNrlRules and reset to null when the word is done.
  const std::string* word = nullptr;
  size_t length = 0;
  size_t position = 0;
  const NrlRule* rule = nullptr;
};

Matcher g_matcher;

char Upper(char c) { return platform::Cp1252ToUpper(c); }

// The character classes of the contexts (either case of each letter).
bool IsVowel(char c) {
  return IsInCharClass(c, "AEIOU\xC0\xC1\xC2\xC3\xC9\xCA\xCC\xCD\xD3\xD4\xD5\xD9\xDA\xDC");
}
bool IsBackVowel(char c) { return IsInCharClass(c, "AO\xC1\xC2\xD3\xD4"); }
bool IsFrontVowel(char c) { return IsInCharClass(c, "EI\xC9\xCD"); }
bool IsLiquidOrNasal(char c) { return IsInCharClass(c, "LMNRZ"); }

// Has no bounds check: callers test Within first, or keep the position inside the word themselves.
char Letter(size_t position) { return (*g_matcher.word)[position - 1]; }
bool Within(size_t position) { return position >= 1 && position <= g_matcher.length; }

bool MatchNrlKey() {
  const std::string& match = g_matcher.rule->match;
  for (size_t i = 0; i < match.size(); ++i) {
    const size_t p = g_matcher.position + i;
    if (!Within(p) || platform::UpperAscii(Letter(p)) != match[i]) return false;
  }
  return true;
}

// Reads the context left to right from the letter after the key. '%', '*' and '[' test without
// moving the cursor, so the next symbol sees the same letter. "\%" accepts the word's end with or
// without a final S.
bool MatchNrlRightContext() {
  size_t cursor = g_matcher.position + g_matcher.rule->match.size();
  for (char k : g_matcher.rule->right_context) {
    const bool within = Within(cursor);
    const char c = within ? Letter(cursor) : '\0';
    switch (k) {
      case '#':
        if (!within || !IsVowel(c)) return false;
        ++cursor;
        break;
      case '%':
        if (within) return false;
        break;
      case '&':
        if (!within || !IsLiquidOrNasal(c)) return false;
        ++cursor;
        break;
      case '*':
        if (!within || !IsTtsConsonant(c) || Upper(c) == 'L' || Upper(c) == 'R') return false;
        break;
      case '+':
        if (!within || !IsFrontVowel(c)) return false;
        ++cursor;
        break;
      case '[':
        if (within && (!IsTtsConsonant(c) || Upper(c) == 'H')) return false;
        break;
      case '\\':
        if (within && Upper(c) == 'S') ++cursor;
        break;
      default:
        if (!within || Upper(c) != k) return false;
        ++cursor;
        break;
    }
  }
  return true;
}

// Reads the context right to left, starting next to the key. The cursor steps down only after
// Within has passed, so it stops at 0, the place before the first letter, and cannot wrap.
bool MatchNrlLeftContext() {
  const std::string& context = g_matcher.rule->left_context;
  size_t cursor = g_matcher.position - 1;
  for (size_t i = context.size(); i-- > 0;) {
    const char k = context[i];
    const bool within = Within(cursor);
    const char c = within ? Letter(cursor) : '\0';
    switch (k) {
      case '#':
        if (!within || !IsVowel(c)) return false;
        --cursor;
        break;
      case '%':
        if (cursor != 0) return false;
        break;
      case ']':
        if (!within || !IsBackVowel(c)) return false;
        --cursor;
        break;
      case '_':
        if (cursor == 0) break;
        if (!within || !IsVowel(c)) return false;
        --cursor;
        break;
      case '|':
        if (!within || (Upper(c) != 'N' && Upper(c) != 'R' && Upper(c) != 'S')) return false;
        --cursor;
        break;
      default:
        if (!within || Upper(c) != k) return false;
        --cursor;
        break;
    }
  }
  return true;
}

void EmitPhoneme(const std::string& text, TextLines& list) { list.push_back(text); }

}  // namespace

// Compares with capitals, so the word must already be upper-cased.
bool IsUnstressedWord(const std::string& word) {
  return word.size() <= 2 || word == "POR" || word == "DAS" || word == "DOS" || word == "COM" ||
         word == "N\xC3O" || word == "SIM";
}

void AddPauseSymbol(char c, TextLines& list) {
  if (c != ' ' && IsKeptPunctuation(c)) list.push_back(std::string("_") + c);
}

void ApplyNrlRules(const std::string& word, int32_t stress, TextLines& list) {
  g_matcher.word = &word;
  g_matcher.length = word.size();
  g_matcher.position = 1;
  std::string pending;
  // With stress 0 the threshold lies beyond the length of real words, so no '>' is written.
  size_t threshold = stress >= 1 ? static_cast<size_t>(stress) : 9999;
  while (g_matcher.position <= g_matcher.length) {
    const char c = Letter(g_matcher.position);
    const NrlRule* taken = nullptr;
    // The first rule that fits wins, so the order inside a bucket is the priority.
    for (g_matcher.rule = NrlBucket(c); g_matcher.rule != nullptr;
         g_matcher.rule = g_matcher.rule->next) {
      if (MatchNrlKey() && MatchNrlLeftContext() && MatchNrlRightContext()) {
        taken = g_matcher.rule;
        break;
      }
    }
    // An empty key would not move the position and the loop would never end, so it is stepped over
    // like a letter without a rule.
    if (taken == nullptr || taken->match.empty()) {
      ++g_matcher.position;  // the letter gives nothing
      continue;
    }
    const std::string phonemes = taken->phonemes.substr(0, 11);
    for (char ch : phonemes) {
      // The mark goes before the first phoneme of the first key that starts at or after the
      // stressed letter.
      if (g_matcher.position >= threshold) {
        pending += '>';
        threshold = 255;
      }
      // '&' splits one rule's phonemes into separate lines: "k&s" gives "k" and "s".
      if (ch == '&') {
        EmitPhoneme(pending, list);
        pending.clear();
      } else {
        pending += ch;
      }
    }
    if (!phonemes.empty()) {
      EmitPhoneme(pending, list);
      pending.clear();
    }
    g_matcher.position += taken->match.size();
  }
  // Nothing is pending here, so this adds the empty line that ends the word and that
  // ApplyWordLinking counts on.
  EmitPhoneme(pending, list);
  g_matcher.word = nullptr;
}

TextLines BuildPhonemeList(const TextLines& patterns) {
  TextLines list;
  list.reserve(patterns.size() * 8);
  for (const std::string& line : patterns) {
    list.push_back(";" + line);
    // The word starts at the fifth character; a line of four or fewer gives a long pause instead.
    std::string word = platform::Cp1252UpperCase(line.size() > 4 ? line.substr(4) : "");
    if (word.empty()) {
      list.push_back("__");
      list.push_back("");
      continue;
    }
    if (IsKeptPunctuation(word[0])) {
      AddPauseSymbol(word[0], list);
      continue;
    }
    // The stress search and the rules both use the word as it stands after this call.
    LookUpException(word);
    const int32_t stress = IsUnstressedWord(word) ? 0 : FindStressedVowel(word);
    ApplyNrlRules(word, stress, list);
  }
  list.push_back("__");
  ApplyWordLinking(list);
  return list;
}

// For ";x", "s2", "", ";y", "a" the marker at 3 is followed by a vowel, so the "s2" at 1 becomes
// "z". Index 3 is the earliest place a marker can have a phoneme and an empty line before it.
void ApplyWordLinking(TextLines& list) {
  // Indexes from 0, as the list is walked: a marker at i, the next word's first phoneme at
  // i + 1, the previous word's last phoneme at i - 2 (before its ending empty line).
  size_t i = 3;
  while (i + 1 < list.size()) {
    if (!list[i].empty() && list[i][0] == ';') {
      std::string next = list[i + 1];
      // Works on a copy, so the list keeps the leading sign.
      if (!next.empty() && next[0] == '\xA8') next.erase(0, 1);
      if (!next.empty() && (next[0] == 'a' || next[0] == 'e' || next[0] == 'i' || next[0] == 'o' ||
                            next[0] == 'u' || next[0] == 'w' || next[0] == 'y')) {
        std::string& before = list[i - 2];
        if (before == "r2") {
          before = "r";
        } else if (before == "s2") {
          before = "z";
        }
        i += 2;
        continue;
      }
    }
    ++i;
  }
}
