/*
 * Turns text into a bracketed phonetic string by letter rules that look at the neighbouring
 * letters. TranscribeLetterText drives the work: the text is rewritten so that accents stand as
 * marks after their vowels, then each word is read into g_word, respelled if it is an exception,
 * given a capital on its stressed vowel, and either spelled or run through the rules. These steps
 * hand the word on through file-level variables, so they must run in that order, and one
 * transcription must end before another starts. Rules and exceptions come from two text files, the
 * rules first, because loading them also empties the exceptions.
 */
#include "speech/kxinter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace {

// Character classes over Windows-1252 bytes.
enum : uint8_t {
  kVowel = 1,
  kConsonant = 2,
  kAccent = 4,
  kDigit = 8,
  kPunctuation = 16,
};
// Indexed by the unsigned byte value. Bytes that BuildClasses does not set have class 0, so they
// count as neither letters nor marks.
std::array<uint8_t, 256> g_class{};

void BuildClasses() {
  g_class.fill(0);
  // All letters start as consonants and the vowels are overwritten afterwards; in the other order
  // the vowels would be lost. Both y and w stay consonants.
  for (int c = 'a'; c <= 'z'; ++c) {
    g_class[c] = kConsonant;
    g_class[c - 32] = kConsonant;
  }
  for (char v : std::string("aeiou")) {
    g_class[static_cast<uint8_t>(v)] = kVowel;
    g_class[static_cast<uint8_t>(v - 32)] = kVowel;
  }
  for (char a : std::string("'^`~\"")) g_class[static_cast<uint8_t>(a)] = kAccent;
  for (int c = '0'; c <= '9'; ++c) g_class[c] = kDigit;
  for (char p : std::string(" !,.:;?")) g_class[static_cast<uint8_t>(p)] = kPunctuation;
}

// The cast matters where char is signed: a byte of 128 or more would otherwise be a negative
// index. A mask of several classes matches if one of them fits.
bool Is(char c, uint8_t cls) { return (g_class[static_cast<uint8_t>(c)] & cls) != 0; }
bool IsVowel(char c) { return Is(c, kVowel); }
bool IsConsonant(char c) { return Is(c, kConsonant); }
bool IsLetter(char c) { return Is(c, kVowel | kConsonant); }
bool IsAccent(char c) { return Is(c, kAccent); }
bool IsWordChar(char c) { return Is(c, kVowel | kConsonant | kAccent); }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The output replaces the match when both contexts hold. Letters in a rule must be capitals, since
// the word is raised to upper case before each comparison.
struct LetterRule {
  std::string left, match, right, output;
};
constexpr size_t kLeftMax = 5, kMatchMax = 5, kRightMax = 5, kOutputMax = 11;
// Chains cover the codes 32 to 95 and are chosen by the first character of the match: 'A' (65)
// goes to chain 33.
constexpr int kChainFirst = 32, kChainCount = 64;
std::array<std::vector<LetterRule>, kChainCount> g_chains;

// Kept sorted by the first string, which the binary search in SearchException needs.
std::vector<std::pair<std::string, std::string>> g_exceptions;

// The work word, 1-based: g_word[0] and everything past the length read as "no character".
std::string g_word;
// Both are set while NextLetterWord reads the word and are then used by MarkLetterStress.
int g_vowel_count = 0;
bool g_accent_flag = false;

// Transcription state.
int g_position = 1;
// Place of the context test under way; it may run past either end of the word.
int g_cursor = 0;
bool g_success = true;

int WordLength() { return static_cast<int>(g_word.size()); }
bool Inside(int p) { return p >= 1 && p <= WordLength(); }
// The '\0' given outside the word has class 0, so class tests fail there without a separate bounds
// check.
char At(int p) { return Inside(p) ? g_word[p - 1] : '\0'; }

// Text of the bytes 128..255 (nullptr: the marker); "ç" is already written as "ss".
const char* HighText(uint8_t c) {
  // Several codes share one text, so one rule serves them all: 160 and 225 both become "a'". The
  // mark comes after its vowel, and the context tests rely on that order.
  switch (c) {
    case 134:
    case 143:
    case 160:
    case 193:
    case 225:
      return "a'";
    case 131:
    case 194:
    case 226:
      return "a^";
    case 133:
    case 192:
    case 224:
      return "a`";
    case 132:
    case 142:
    case 195:
    case 196:
    case 227:
    case 228:
      return "a~";
    case 197:
    case 229:
      return "a";
    case 145:
    case 198:
    case 230:
      return "ae";
    case 130:
    case 144:
    case 201:
    case 233:
      return "e'";
    case 136:
    case 202:
    case 234:
      return "e^";
    case 138:
    case 200:
    case 232:
      return "e`";
    case 137:
    case 203:
    case 235:
      return "e\"";
    case 161:
    case 205:
    case 237:
      return "i'";
    case 140:
    case 206:
    case 238:
      return "i^";
    case 141:
    case 204:
    case 236:
      return "i`";
    case 139:
    case 207:
    case 239:
      return "i\"";
    case 162:
    case 211:
    case 243:
      return "o'";
    case 147:
    case 212:
    case 244:
      return "o^";
    case 149:
    case 210:
    case 214:
    case 242:
    case 246:
      return "o`";
    case 148:
    case 153:
    case 213:
    case 245:
      return "o~";
    case 163:
    case 218:
    case 250:
      return "u'";
    case 150:
    case 219:
    case 251:
      return "u^";
    case 151:
    case 217:
    case 249:
      return "u`";
    case 129:
    case 154:
      return "u\"";
    case 220:
    case 252:
      return "u";
    case 128:
    case 135:
    case 199:
    case 231:
      return "ss";
    case 164:
    case 165:
    case 209:
    case 241:
      return "nh";
    case 152:
      return "y-";
    case 146:
      return "-";
    case 215:
    case 247:
      return "x";
    case 216:
    case 248:
      return "0";
    case 167:
      return "\xA7";
    case 168:
    case 191:
      return "?";
    case 171:
      return "\xAA";
    case 173:
      return "!";
    case 174:
    case 175:
      return "\"";
    case 187:
      return "\xBA";
    default:
      return nullptr;
  }
}

// Context tests; each looks at the word at g_cursor, may move it, and clears g_success.
void MatchLetterPercent() {
  // '%' stands for the edge of the word: it holds only when the cursor has left it, on either
  // side.
  if (Inside(g_cursor)) g_success = false;
}

void MatchLetterHash(int direction) {
  if (!Inside(g_cursor) || !(IsVowel(At(g_cursor)) || IsAccent(At(g_cursor)))) {
    g_success = false;
    return;
  }
  // Takes the whole run of vowels and marks, so the next context symbol is tested on the first
  // character beyond it.
  while (Inside(g_cursor) && (IsVowel(At(g_cursor)) || IsAccent(At(g_cursor))))
    g_cursor += direction;
}

bool IsAOrO(char c) {
  c = Lower(c);
  return c == 'a' || c == 'o';
}

void MatchLetterCloseBracket() {
  if (!Inside(g_cursor)) {
    g_success = false;
  } else if (IsAOrO(At(g_cursor))) {
    // ']' wants an a or o, with or without a mark. The left context is read backwards, so the mark
    // is met first: on "a~" the cursor starts at '~' and steps back two.
    g_cursor -= 1;
  } else if (IsAccent(At(g_cursor)) && IsAOrO(At(g_cursor - 1))) {
    g_cursor -= 2;
  } else {
    g_success = false;
  }
}

void MatchLetterUnderscore() {
  // '_' also holds at the start of the word, where there is nothing left to test.
  if (g_cursor <= 0) return;
  if (IsVowel(At(g_cursor))) {
    g_cursor -= 1;
  } else if (IsAccent(At(g_cursor)) && IsVowel(At(g_cursor - 1))) {
    g_cursor -= 2;
  } else {
    g_success = false;
  }
}

void MatchLetterBar() {
  char c = Lower(At(g_cursor));
  if (c == 'n' || c == 'r' || c == 's') {
    g_cursor -= 1;
  } else {
    g_success = false;
  }
}

void MatchLetterOpenBracket() {
  // '[' accepts the end of the word as well as a consonant other than h. It leaves the cursor in
  // place, so a following symbol tests the same character.
  if (g_cursor == WordLength() + 1) return;
  char c = Lower(At(g_cursor));
  if (!(IsConsonant(c) && c != 'h')) g_success = false;
}

void MatchLetterStar() {
  char c = Lower(At(g_cursor));
  // Unlike '[', this fails at the end of the word, because '\0' is no consonant. The cursor stays
  // in place.
  if (!(IsConsonant(c) && c != 'l' && c != 'r')) g_success = false;
}

void MatchLetterPlus() {
  char c = Lower(At(g_cursor));
  if (c != 'e' && c != 'i') {
    g_success = false;
    return;
  }
  // A mark after the e or i belongs to it and is stepped over too.
  g_cursor += IsAccent(At(g_cursor + 1)) ? 2 : 1;
}

void MatchLetterBackslash() {
  // An optional s, which cannot fail: the right context "\%" holds at the end of the word and also
  // before a final s.
  if (Lower(At(g_cursor)) == 's') g_cursor += 1;
}

void MatchLetterAmpersand() {
  char c = Lower(At(g_cursor));
  if (c == 'l' || c == 'm' || c == 'n' || c == 'r' || c == 'z') {
    g_cursor += 1;
  } else {
    g_success = false;
  }
}

bool MatchLetterRuleKey(const LetterRule& rule) {
  int p = g_position;
  for (char m : rule.match) {
    if (!Inside(p) || Upper(At(p)) != m) return false;
    ++p;
  }
  return true;
}

bool MatchLetterLeftContext(const LetterRule& rule) {
  // Read from right to left, starting next to the match. For "%C" with the match at position 2, C
  // is compared with position 1, then '%' finds the cursor at 0 and holds.
  g_cursor = g_position - 1;
  g_success = true;
  for (auto it = rule.left.rbegin(); it != rule.left.rend() && g_success; ++it) {
    switch (*it) {
      case '%':
        MatchLetterPercent();
        break;
      case '#':
        MatchLetterHash(-1);
        break;
      case ']':
        MatchLetterCloseBracket();
        break;
      case '_':
        MatchLetterUnderscore();
        break;
      case '|':
        MatchLetterBar();
        break;
      default:
        if (!Inside(g_cursor) || Upper(At(g_cursor)) != *it) g_success = false;
        g_cursor -= 1;
    }
  }
  return g_success;
}

bool MatchLetterRightContext(const LetterRule& rule) {
  // Starts just past the match, so MatchLetterRuleKey must have succeeded for this position first.
  g_cursor = g_position + static_cast<int>(rule.match.size());
  g_success = true;
  for (auto it = rule.right.begin(); it != rule.right.end() && g_success; ++it) {
    switch (*it) {
      case '%':
        MatchLetterPercent();
        break;
      case '#':
        MatchLetterHash(+1);
        break;
      case '[':
        MatchLetterOpenBracket();
        break;
      case '*':
        MatchLetterStar();
        break;
      case '+':
        MatchLetterPlus();
        break;
      case '\\':
        MatchLetterBackslash();
        break;
      case '&':
        MatchLetterAmpersand();
        break;
      default:
        if (!Inside(g_cursor) || Upper(At(g_cursor)) != *it) g_success = false;
        g_cursor += 1;
    }
  }
  return g_success;
}

// Splits "left(match)right=output|comment"; a missing delimiter empties the later parts.
void ParseLetterRule(const std::string& line, LetterRule& rule) {
  // For example "%(CH)A=x|note" gives left "%", match "CH", right "A" and output "x". Parts beyond
  // their limit are cut.
  rule = LetterRule{};
  size_t open = line.find('(');
  if (open == std::string::npos) {
    rule.left = line.substr(0, kLeftMax);
    return;
  }
  rule.left = line.substr(0, std::min(open, kLeftMax));
  size_t close = line.find(')', open + 1);
  if (close == std::string::npos) {
    rule.match = line.substr(open + 1, kMatchMax);
    return;
  }
  rule.match = line.substr(open + 1, std::min(close - open - 1, kMatchMax));
  size_t equal = line.find('=', close + 1);
  if (equal == std::string::npos) {
    rule.right = line.substr(close + 1, kRightMax);
    return;
  }
  rule.right = line.substr(close + 1, std::min(equal - close - 1, kRightMax));
  // The comment bar is looked for only after '=', because '|' in the left context is a symbol of
  // its own.
  size_t bar = line.find('|', equal + 1);
  size_t end = bar == std::string::npos ? line.size() : bar;
  rule.output = line.substr(equal + 1, std::min(end - equal - 1, kOutputMax));
}

// The files are opened in binary mode, so the '\r' of a CRLF line end is still there after
// getline.
void StripLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

bool SearchException(const std::string& word, std::string& respelling) {
  auto it = std::lower_bound(g_exceptions.begin(), g_exceptions.end(), word,
                             [](const std::pair<std::string, std::string>& e,
                                const std::string& w) { return e.first < w; });
  // lower_bound gives the first entry not below the word, so equality must still be checked. Of
  // duplicate keys the first one is found. On failure the respelling is left untouched.
  if (it == g_exceptions.end() || it->first != word) return false;
  respelling = it->second;
  return true;
}

// Fills the class table during static initialization, so the functions below can classify
// characters before a loader has run.
struct ClassInit {
  ClassInit() { BuildClasses(); }
} g_class_init;

}  // namespace

void PrepareLetterText(const std::string& text, std::string& prepared) {
  std::string work = text;
  prepared.clear();
  prepared.reserve(work.size() + 16);
  const size_t n = work.size();
  for (size_t i = 0; i < n; ++i) {
    char before = i > 0 ? work[i - 1] : '\0';
    char after = i + 1 < n ? work[i + 1] : '\0';
    char c = work[i];
    // Beside a letter, w becomes u; standing alone it stays w and is spelled later.
    if (c == 'W' || c == 'w') {
      if (IsLetter(before) || IsLetter(after)) work[i] = c = 'u';
    } else if (c == 'Y' || c == 'y') {
      // A y between spaces or the ends of the text is a word by itself and also becomes i.
      bool alone = (i == 0 || before == ' ') && (i + 1 == n || after == ' ');
      if (IsLetter(before) || IsLetter(after) || alone) work[i] = c = 'i';
    } else if (c == '\'' && (before == 'D' || before == 'd')) {
      // Drops the apostrophe of "d'agua", giving "dagua". Left in, it would count as an accent
      // mark and keep the word from getting its stress.
      continue;
    }
    uint8_t code = static_cast<uint8_t>(c);
    std::string out;
    if (code >= 128) {
      const char* t = HighText(code);
      if (t != nullptr) out = t;
    } else if (code >= 32) {
      out = c;
    }
    // Control characters and bytes without a text become the marker, set between spaces so that
    // the words on either side do not join.
    if (out.empty()) {
      prepared += ' ';
      prepared += kLetterMarker;
      prepared += ' ';
    } else {
      prepared += out;
    }
  }
}

// The position is 1-based and is moved past the word returned, ready for the next call. False
// means that only spaces or nothing remained.
bool NextLetterWord(const std::string& prepared, size_t& position) {
  const size_t n = prepared.size();
  while (position <= n && prepared[position - 1] == ' ') ++position;
  if (position > n) return false;
  g_word.clear();
  g_vowel_count = 0;
  g_accent_flag = false;
  // The word is kept in lower case because a capital later means stress.
  char c = Lower(prepared[position - 1]);
  // A character that is no letter forms a word of its own, so "12" comes back as "1" and then "2".
  if (!IsLetter(c)) {
    g_word = c;
    ++position;
    return true;
  }
  // A run longer than the work word goes on as the next word.
  while (position <= n && g_word.size() < kLetterWordMax && IsWordChar(prepared[position - 1])) {
    c = Lower(prepared[position - 1]);
    g_word += c;
    if (IsVowel(c)) ++g_vowel_count;
    // The '"' mark does not show stress, so a word with only that mark still goes through
    // MarkLetterStress.
    if (IsAccent(c) && c != '"') g_accent_flag = true;
    ++position;
  }
  return true;
}

void LookUpLetterException() {
  std::string w = g_word;
  std::string suffix;
  std::string respelling;
  // Tries the word as read, then without its final s or m, one letter at a time. With only "casa"
  // listed, "casas" is found on the second try and gets its s back after the respelling. If
  // nothing is found, the suffix restores the word unchanged.
  while (!w.empty()) {
    if (SearchException(w, respelling)) {
      w = respelling;
      break;
    }
    char last = w.back();
    if (last != 's' && last != 'm') break;
    suffix.insert(suffix.begin(), last);
    w.pop_back();
  }
  g_word = w + suffix;
  if (g_word.size() > kLetterWordMax) g_word.resize(kLetterWordMax);
}

void MarkLetterStress() {
  const int n = WordLength();
  if (g_accent_flag) return;
  // A word with one vowel is marked only if it ends in l; other short words carry no stress.
  if (g_vowel_count < 2 && !(g_vowel_count == 1 && n > 0 && At(n) == 'l')) return;
  auto upper_at = [](int p) {
    if (Inside(p) && g_word[p - 1] >= 'a' && g_word[p - 1] <= 'z') g_word[p - 1] -= 32;
  };
  auto is_gq = [](char c) { return c == 'g' || c == 'q'; };
  // Reads the word from its end, the state recording what has been passed. In "casa" the final a
  // gives 5, s changes nothing, the next a gives 6, and the step after that makes "cAsa".
  int state = 0;
  for (int p = n; p >= 1; --p) {
    // States 6 and 7 are final. They act one step later, when p has already moved left: 6 stresses
    // the letter just read, 7 the one to its right.
    if (state == 6) {
      upper_at(p + 1);
      return;
    }
    if (state == 7) {
      upper_at(p + 2);
      return;
    }
    char c = At(p);
    bool vowel = IsVowel(c);
    bool consonant = IsConsonant(c);
    switch (state) {
      case 0:
        if (c == 'a' || c == 'e' || c == 'o')
          state = 5;
        else if (c == 'i' || c == 'u')
          state = 3;
        else if (c == 'l' || c == 'n' || c == 'r' || c == 'x' || c == 'z')
          state = 1;
        else if (c == 'm')
          state = 2;
        else if (c == 's')
          state = 4;
        break;
      case 1:
        // After a final l, n, r, x or z the last vowel is stressed: "papel" becomes "papEl".
        if (vowel) state = 6;
        break;
      case 2:
        // Before a final m, a and e are passed over like a final vowel, while o takes the stress.
        if (c == 'a' || c == 'e')
          state = 5;
        else if (c == 'i' || c == 'u')
          state = 3;
        else if (c == 'o')
          state = 6;
        break;
      case 3:
        // A final i or u after "gu"/"qu" carries the stress (aqui, Uruguai).
        if (consonant)
          state = 7;
        else if (c == 'u' && is_gq(At(p - 1)))
          state = 7;
        else
          state = 6;
        break;
      case 4:
        if (c == 'a' || c == 'e' || c == 'o')
          state = 5;
        else if (c == 'i' || c == 'u')
          state = 3;
        break;
      case 5:
        // The last vowel is unstressed here, so the next a, e or o takes the stress. An i or u
        // must wait for the letter before it, in state 8.
        if (c == 'a' || c == 'e' || c == 'o')
          state = 6;
        else if (c == 'i' || c == 'u')
          state = 8;
        break;
      case 8:
        // After a consonant, the i or u is a syllable of its own and is stressed: "comida" becomes
        // "comIda".
        if (consonant) {
          state = 7;
        } else if (c == 'u' && is_gq(At(p - 1))) {
          state = 7;
        } else {
          // A vowel stands before the i or u, and c2 and c3 are the letters after it. In "caixa"
          // c2 is x, so the vowel at p wins: "cAixa". In "rainha" they are n and h, so the i wins:
          // "raInha".
          char c2 = At(p + 2), c3 = At(p + 3);
          if (c2 == 'l' || c2 == 'm' || c2 == 'n' || c2 == 'r' || c2 == 'z') {
            bool pair = (c2 == 'n' && c3 == 'h') || (c2 == 'r' && c3 == 'r');
            state = (pair || (IsConsonant(c3) && c3 != 'h')) ? 7 : 6;
          } else {
            state = 6;
          }
        }
        break;
    }
  }
}

bool IsSpellOnlyWord() {
  if (g_word.empty()) return false;
  if (g_word[0] == kLetterMarker) return true;
  for (char c : g_word) {
    // One vowel, accent or digit is enough to send the word to the rules, so "7" is transcribed
    // while "pc" or a comma is spelled.
    if (!IsConsonant(c) && !Is(c, kPunctuation)) return false;
  }
  return true;
}

void SpellLetterWord(std::string& phonetic) {
  for (char c : g_word) {
    // Each character gets its own bracket group: "pc" becomes "[ /_p][ /_c]".
    phonetic += "[ /_";
    phonetic += c;
    phonetic += ']';
  }
}

void TranscribeLetterWord(std::string& phonetic) {
  phonetic += '[';
  const int n = WordLength();
  g_position = 1;
  while (g_position <= n) {
    char c = Upper(At(g_position));
    // Used when no rule fits: the capital itself, advancing by one. Without rules, "casa" gives "[
    // /_C/ /_A/ /_S/ /_A]".
    std::string output = " /_";
    output += c;
    int advance = 1;
    uint8_t code = static_cast<uint8_t>(c);
    // '`' (96) and '~' (126) lie beyond the chains, so a rule can take them only as part of the
    // match that begins at an earlier letter.
    if (code >= kChainFirst && code < kChainFirst + kChainCount) {
      // The first rule that fits wins, in file order, so special cases must stand before general
      // ones in the file.
      for (const LetterRule& rule : g_chains[code - kChainFirst]) {
        if (MatchLetterRuleKey(rule) && MatchLetterLeftContext(rule) &&
            MatchLetterRightContext(rule)) {
          output = rule.output;
          // Cannot be 0, since LoadLetterRules drops rules with an empty match; otherwise this
          // loop would not end.
          advance = static_cast<int>(rule.match.size());
          break;
        }
      }
    }
    char here = At(g_position);
    // A stressed vowel at the start of the match passes its capital to the first vowel of the
    // output. Stress further inside a longer match is not looked at.
    if (here >= 'A' && here <= 'Z' && IsVowel(here)) {
      for (char& o : output) {
        if (IsVowel(o)) {
          o = Upper(o);
          break;
        }
      }
    }
    phonetic += output;
    g_position += advance;
    if (g_position <= n) phonetic += '/';
  }
  phonetic += ']';
}

void TranscribeLetterText(const std::string& text, std::string& phonetic) {
  // The result is emptied before the text is read, so the two must not be the same string.
  phonetic.clear();
  std::string prepared;
  PrepareLetterText(text, prepared);
  size_t position = 1;
  while (NextLetterWord(prepared, position)) {
    // The exception comes before the stress, so that the capital lands on the respelled word.
    LookUpLetterException();
    MarkLetterStress();
    if (IsSpellOnlyWord()) {
      SpellLetterWord(phonetic);
    } else {
      TranscribeLetterWord(phonetic);
    }
  }
}

bool LoadLetterRules(const std::string& file_name) {
  BuildClasses();
  FreeLetterRules();
  // The exceptions go too, so LoadLetterExceptions has to be called after this. If the file cannot
  // be opened, both tables stay empty.
  g_exceptions.clear();
  std::ifstream in(std::filesystem::path(platform::MatchFileCase(file_name)), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    StripLineEnd(line);
#if !ZF_CLASSIC
    if (!line.empty() && line[0] == ';') continue;
#endif
    LetterRule rule;
    ParseLetterRule(line, rule);
    // A rule that consumes nothing, or whose first character has no chain, cannot be used.
    if (rule.match.empty()) continue;
    uint8_t first = static_cast<uint8_t>(rule.match[0]);
    if (first < kChainFirst || first >= kChainFirst + kChainCount) continue;
    g_chains[first - kChainFirst].push_back(std::move(rule));
  }
  return true;
}

bool LoadLetterExceptions(const std::string& file_name) {
  g_exceptions.clear();
  std::ifstream in(std::filesystem::path(platform::MatchFileCase(file_name)), std::ios::binary);
  if (!in) return false;
  std::string line;
  // Lines past the limit are not read.
  while (g_exceptions.size() < kLetterExceptionMax && std::getline(in, line)) {
    StripLineEnd(line);
    // The cut comes before the search for '=', so a sign beyond the 255th character does not
    // count.
    if (line.size() > 255) line.resize(255);
    if (line.empty()) continue;
    size_t equal = line.find('=');
    if (equal == std::string::npos) {
      // No word can equal a key of this form, so the entry is not found by a lookup, yet it counts
      // towards the limit and in LetterExceptionCount.
      g_exceptions.emplace_back(line + "|", "");
      continue;
    }
    std::string respelling = line.substr(equal + 1);
    size_t bar = respelling.find('|');
    if (bar != std::string::npos) respelling.resize(bar);
    g_exceptions.emplace_back(line.substr(0, equal), respelling);
  }
  // The stable sort keeps duplicate keys in file order, which lets the earliest line win.
  std::stable_sort(g_exceptions.begin(), g_exceptions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

void InitializeLetterRules() {
  BuildClasses();
  FreeLetterRules();
  g_exceptions.clear();
}

void FinalizeLetterRules() {
  FreeLetterRules();
  g_exceptions.clear();
  g_exceptions.shrink_to_fit();
}

void FreeLetterRules() {
  // The chains themselves stay, empty and ready for the next load.
  for (auto& chain : g_chains) chain.clear();
}

// Refers to the live work word, which the next word read overwrites; copy it to keep it.
const std::string& LetterWorkWord() { return g_word; }

size_t LetterRuleCount() {
  size_t n = 0;
  // Counts the rules kept, not the lines of the file.
  for (const auto& chain : g_chains) n += chain.size();
  return n;
}

size_t LetterExceptionCount() { return g_exceptions.size(); }
