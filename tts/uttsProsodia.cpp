/*
 * Turns text into timed, pitched phoneme lines with the help of tables read from two files.
 * TokenizeText cuts the text into class-tagged tokens, AssignPitchPatterns gives each token a
 * three-digit pattern, and GeneratePhoLines takes phoneme lines headed by such patterns and adds
 * durations, pitch points and filler phonemes. These stages read tables shared at file level, so
 * LoadProsody and LoadDiphoneList have to run before them. g_current_name is shared too and
 * outlives a run; no lock guards this state, so calls from several threads must not overlap.
 */
#include "tts/uttsProsodia.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/cp1252.h"
#include "tts/uttsPreproc.h"

namespace {

struct DurationEntry {
  std::string name;  // at most 2 characters
  int32_t ms;
};

struct KeyWord {
  std::string word;
  std::string word_class;  // 2 characters
};

// Kept in file order and searched from the front: when a name appears twice, the first entry
// counts.
std::vector<DurationEntry> g_durations;
// Must be in SortKeyWords order before LookUpWordClass is called, because that search halves the
// range.
std::vector<KeyWord> g_key_words;
std::vector<PitchPatternRule> g_pitch_rules;
int32_t g_hertz = 230;
// Indexed by a pattern digit; each value is a percentage of g_hertz, and 0 means that level gives
// no pitch point.
int32_t g_tab_hertz[10] = {};
std::vector<std::string> g_diphones;  // upper case, sorted

ProsodyMessageHandler g_message_handler = nullptr;

// The generator's remembered phoneme name (it survives from one run to the next).
std::string g_current_name;

const char kDurationHeader[] = "[DURA\xC7\xC3O]";
const char kKeysHeader[] = "[CHAVES]";
// The literal is split because a hex escape takes in every hex digit after it: joined up, the D of
// DIA would become part of the escape. The messages below are split before "dia" for the same
// reason.
const char kProsodyHeader[] =
    "[PROS\xD3"
    "DIA]";
const char kBadPhoneme[] =
    "Configura\xE7\xE3o da pros\xF3"
    "dia: fonema errado: ";
const char kBadKey[] =
    "Configura\xE7\xE3o da pros\xF3"
    "dia: chave errada: ";

// A whole decimal integer with an optional sign; false for anything else or out of range.
bool ParseInteger(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') i = 1;
  if (i >= text.size()) return false;
  for (size_t j = i; j < text.size(); ++j) {
    if (text[j] < '0' || text[j] > '9') return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a failure.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The entries of one section: the lines after its header up to a line beginning with "[" or
// the end; empty lines and comments ("*", ";") are left out. False when the header is absent.
bool SectionEntries(const std::vector<std::string>& lines, const char* header,
                    std::vector<std::string>& entries) {
  entries.clear();
  size_t i = 0;
  while (i < lines.size() && TrimText(lines[i]) != header) ++i;
  if (i == lines.size()) return false;
  for (++i; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The raw first character decides here, whereas the header was compared after trimming.
    if (line.empty() || line[0] == '*' || line[0] == ';') continue;
    if (line[0] == '[') break;
    entries.push_back(line);
  }
  return true;
}

bool IsPatternDigit(char c) { return c >= '0' && c <= '9'; }

// Since "?" is allowed only in front, the third character is a digit in every loaded rule;
// AssignPitchPatterns relies on this when it carries that digit forward.
bool IsValidPattern(const std::string& pattern) {
  return pattern.size() == 3 && (IsPatternDigit(pattern[0]) || pattern[0] == '?') &&
         IsPatternDigit(pattern[1]) && IsPatternDigit(pattern[2]);
}

// A line without "=" ends the load with false. A bad or negative number is reported but the entry
// stays with 100 ms, the same value LookUpDuration gives for an unknown name.
bool LoadDurations(const std::vector<std::string>& entries) {
  for (const std::string& line : entries) {
    const size_t p = line.find('=');
    if (p == std::string::npos) {
      ShowProsodyMessage(kBadPhoneme + line);
      return false;
    }
    if (static_cast<int>(g_durations.size()) >= kMaxDurations) {
      ShowProsodyMessage(kBadPhoneme + line);  // the table is full: the line is left out
      continue;
    }
    DurationEntry entry;
    // Trimmed first, then cut, so " abc = 70" is stored under "ab".
    entry.name = TrimText(line.substr(0, p)).substr(0, 2);
    if (!ParseInteger(TrimText(line.substr(p + 1, 999)), entry.ms) || entry.ms < 0) {
      ShowProsodyMessage(kBadPhoneme + line);
      entry.ms = 100;
    }
    g_durations.push_back(entry);
  }
  return true;
}

bool LoadKeyWords(const std::vector<std::string>& entries) {
  for (const std::string& line : entries) {
    const size_t p = line.find('=');
    if (p == std::string::npos) {
      ShowProsodyMessage(kBadKey + line);
      return false;
    }
    KeyWord entry;
    // Stored in upper case because LookUpWordClass puts its key in upper case before comparing.
    entry.word = platform::Cp1252UpperCase(TrimText(line.substr(0, p)));
    entry.word_class = platform::Cp1252UpperCase(TrimText(line.substr(p + 1))).substr(0, 2);
    // The later stages cut token lines at fixed places: a class must have two characters.
    if (entry.word_class.size() != 2 || entry.word.empty() ||
        static_cast<int>(g_key_words.size()) >= kMaxKeyWords) {
      ShowProsodyMessage(kBadKey + line);
      continue;
    }
    g_key_words.push_back(entry);
  }
  SortKeyWords();
  return true;
}

// Handles three kinds of line: HERTZ= sets the base pitch, TABHERTZ= the ten levels, and anything
// else with "=" is a rule. Rules are stored in file order, which is also their priority in
// AssignPitchPatterns.
bool LoadPitchRules(const std::vector<std::string>& entries) {
  for (const std::string& raw : entries) {
    // Upper case makes the setting names case-free and lets rule classes equal the upper-case
    // classes of the key words. Messages still show the raw line.
    const std::string line = platform::Cp1252UpperCase(raw);
    if (line.rfind("HERTZ=", 0) == 0) {
      int32_t value = 0;
      if (ParseInteger(TrimText(line.substr(6)), value) && value > 0) {
        g_hertz = value;
      } else {
        ShowProsodyMessage(kBadKey + raw);
      }
      continue;
    }
    if (line.rfind("TABHERTZ=", 0) == 0) {
      // The added comma closes the last item like the others, so the loop needs no special case
      // for it. A line that already ends in a comma therefore yields an extra empty item and is
      // refused.
      const std::string rest = line.substr(9) + ",";
      int32_t values[10];
      int count = 0;
      bool ok = true;
      size_t start = 0;
      for (size_t comma = rest.find(','); comma != std::string::npos;
           comma = rest.find(',', start)) {
        const std::string item = TrimText(rest.substr(start, comma - start));
        start = comma + 1;
        int32_t value = 0;
        if (count >= 10 || !ParseInteger(item, value) || value < 0) {
          ok = false;
          break;
        }
        values[count++] = value;
      }
      // Values are gathered in a local array and copied only when all ten are good, so a refused
      // line leaves the table as it was.
      if (ok && count == 10) {
        std::copy(values, values + 10, g_tab_hertz);
      } else {
        ShowProsodyMessage(kBadKey + raw);
      }
      continue;
    }
    const size_t p = line.find('=');
    if (p == std::string::npos) {
      ShowProsodyMessage(kBadKey + raw);
      return false;
    }
    PitchPatternRule rule;
    rule.pattern = TrimText(line.substr(p + 1));
    // The added bars guarantee that three are found however few classes are written. "AB|CD=?42"
    // becomes "AB|CD|||": previous "AB", current "CD", next empty, which matches any class.
    const std::string classes = TrimText(line.substr(0, p)) + "|||";
    const size_t bar1 = classes.find('|');
    const size_t bar2 = classes.find('|', bar1 + 1);
    const size_t bar3 = classes.find('|', bar2 + 1);
    rule.previous_class = classes.substr(0, std::min<size_t>(bar1, 3));
    rule.current_class = classes.substr(bar1 + 1, std::min<size_t>(bar2 - bar1 - 1, 3));
    rule.next_class = classes.substr(bar2 + 1, std::min<size_t>(bar3 - bar2 - 1, 3));
    if (!IsValidPattern(rule.pattern) || static_cast<int>(g_pitch_rules.size()) >= kMaxPitchRules) {
      ShowProsodyMessage(kBadKey + raw);
      continue;
    }
    g_pitch_rules.push_back(rule);
  }
  return true;
}

bool IsNameChar(char c) {
  return c == '2' || c == '@' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// --- the phoneme-line generator ---

struct Generator {
  // Duration percentage: 145 from a ">" mark until the stretch-end mark or an empty line,
  // otherwise 100.
  int64_t percent = 100;
  std::string pattern = "555";
  // 0: the word's first point is due; 1: it has been dealt with; 2: the stressed phoneme is at
  // hand; 3: stress is past and the closing point waits for the last phoneme.
  int pitch_state = 0;
  size_t word_length = 0;
  // Starts as silence, so the first phoneme is tested as a pair with "_".
  std::string previous_name = "_";
  double pitch_factor = 1.0;
};

// Trunc of a product of the tables and the factors, clamped to what a phoneme line may say: a
// large duration or pitch in the prosody file with an extreme rate would overflow the
// conversion to an integer (a product that is not a number gives 0).
int64_t ClampedTrunc(double value) {
  constexpr double kLimit = 2147483647.0;
  // The comparisons are negated so that a value that is not a number, for which both are false, is
  // caught here and never reaches the cast.
  if (!(value > -kLimit)) return value != value ? 0 : -static_cast<int64_t>(kLimit);
  if (!(value < kLimit)) return static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(value);
}

// Returns "position hertz" for the current phoneme, or an empty string. The state moves on even
// when no point results, so a zero level does not shift its digit to a later phoneme. With pattern
// "579", level 7 at 120, base 230 and factor 1, the stressed phoneme gets "80 276".
std::string MakePitchPoint(Generator& gen, bool last_of_word) {
  int digit_index = -1;
  int position = 50;
  switch (gen.pitch_state) {
    case 0:
      digit_index = 0;
      gen.pitch_state = 1;
      break;
    case 2:
      digit_index = 1;
      position = 80;
      gen.pitch_state = 3;
      break;
    case 3:
      // Reached only after a stress: a word without a ">" mark stays in state 1 and never uses its
      // third digit. A stressed phoneme that is also the last gets the second digit's point alone.
      if (last_of_word) digit_index = 2;
      break;
    default:
      break;
  }
  if (digit_index < 0 || gen.pattern.size() <= static_cast<size_t>(digit_index)) return "";
  const char digit = gen.pattern[static_cast<size_t>(digit_index)];
  if (!IsPatternDigit(digit)) return "";  // not a pitch level: no point
  const int32_t value = g_tab_hertz[digit - '0'];
  if (value == 0) return "";
  const int64_t hz =
      ClampedTrunc(static_cast<double>(value) * gen.pitch_factor * static_cast<double>(g_hertz)) /
      100;
  if (hz <= 0) return "";  // MBROLA cannot take a pitch of 0 or below
  return std::to_string(position) + " " + std::to_string(hz);
}

// Called before the line is added, so a filler lands between the two phonemes whose pair is not
// listed. The previous name is kept across empty lines, so joins between words are tested as well.
// With an empty diphone list every pair fails and each phoneme gets "_ 50" in front.
void RepairMissingDiphone(Generator& gen, const std::string& line, TextLines& out) {
  if (g_current_name.empty()) return;
  if (!IsDiphoneListed(gen.previous_name + "-" + g_current_name)) {
    if (gen.previous_name == "r2" && IsDiphoneListed("r2-_")) {
      out.push_back("_ 50");
    } else if (IsDiphoneListed(gen.previous_name + "-y")) {
      out.push_back("y 50");
    } else {
      out.push_back("_ 50");
    }
  }
  if (!line.empty()) gen.previous_name = g_current_name;
}

}  // namespace

void SetProsodyMessageHandler(ProsodyMessageHandler handler) { g_message_handler = handler; }

// Text is passed to the handler in code page 1252 and is converted to UTF-8 only for standard
// error.
void ShowProsodyMessage(const std::string& text) {
  if (g_message_handler != nullptr) {
    g_message_handler(text);
  } else {
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(text).c_str());
  }
}

// All three sections are required. A false result can leave the tables partly filled, since they
// are emptied at the start and filled section by section.
bool LoadProsody(const std::string& file_name) {
  g_durations.clear();
  g_key_words.clear();
  g_pitch_rules.clear();
  g_hertz = 230;
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file_name, lines)) {
    ShowProsodyMessage(
        "Configura\xE7\xE3o da pros\xF3"
        "dia n\xE3o foi achada");
    return false;
  }
  std::vector<std::string> entries;
  if (!SectionEntries(lines, kDurationHeader, entries)) {
    ShowProsodyMessage("Dura\xE7\xE3o dos difones errada ou ausente");
    return false;
  }
  if (!LoadDurations(entries)) return false;
  // Each search starts again from the first line, so the sections may stand in any order in the
  // file.
  if (!SectionEntries(lines, kKeysHeader, entries)) {
    ShowProsodyMessage(
        "Pros\xF3"
        "dia: palavras chaves ausentes");
    return false;
  }
  if (!LoadKeyWords(entries)) return false;
  if (!SectionEntries(lines, kProsodyHeader, entries)) {
    ShowProsodyMessage(
        "Pros\xF3"
        "dia: es"
        "pecifica\xE7\xF5"
        "es ausentes");
    return false;
  }
  return LoadPitchRules(entries);
}

// Orders by the same compare() that LookUpWordClass uses; the two must stay alike or words would
// be missed. A full table of 1000 words takes 499,500 comparisons.
void SortKeyWords() {
  const size_t n = g_key_words.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (g_key_words[i].word.compare(g_key_words[j].word) > 0) {
        std::swap(g_key_words[i], g_key_words[j]);
      }
    }
  }
}

// Searches the half-open range from low to high and returns an empty class for an unknown word,
// which TokenizeText turns into "XX".
std::string LookUpWordClass(const std::string& word) {
  const std::string key = platform::Cp1252UpperCase(word);
  size_t low = 0;
  size_t high = g_key_words.size();
  while (low < high) {
    const size_t mid = (low + high) / 2;
    const int c = g_key_words[mid].word.compare(key);
    if (c == 0) return g_key_words[mid].word_class;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return "";
}

// The comparison is exact, so letter case matters here, unlike in IsDiphoneListed.
int32_t LookUpDuration(const std::string& name) {
  for (const auto& entry : g_durations) {
    if (entry.name == name) return entry.ms;
  }
  return 100;
}

bool LoadDiphoneList(const std::string& file_name) {
  g_diphones.clear();
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file_name, lines)) return false;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string line = TrimText(*it);
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
    // Takes the first two runs of name characters and ignores the rest: "a _ 12" is stored as
    // "A-_".
    size_t i = 0;
    while (i < line.size() && IsNameChar(line[i])) ++i;
    const std::string first = line.substr(0, i);
    if (i < line.size()) ++i;
    while (i < line.size() && !IsNameChar(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && IsNameChar(line[i])) ++i;
    g_diphones.push_back(platform::Cp1252UpperCase(first + "-" + line.substr(start, i - start)));
  }
  // IsDiphoneListed uses a binary search, which needs this order.
  std::sort(g_diphones.begin(), g_diphones.end());
  return true;
}

void FreeDiphoneList() {
  g_diphones.clear();
  g_diphones.shrink_to_fit();
}

bool IsDiphoneListed(const std::string& pair) {
  return std::binary_search(g_diphones.begin(), g_diphones.end(), platform::Cp1252UpperCase(pair));
}

int32_t ProsodyHertz() { return g_hertz; }
const int32_t* ProsodyPitchTable() { return g_tab_hertz; }
int DurationCount() { return static_cast<int>(g_durations.size()); }
int KeyWordCount() { return static_cast<int>(g_key_words.size()); }
int PitchRuleCount() { return static_cast<int>(g_pitch_rules.size()); }
const std::vector<PitchPatternRule>& PitchRules() { return g_pitch_rules; }
const std::vector<std::string>& DiphoneList() { return g_diphones; }

// The position is 1-based and must be at least 1; it is left just past the token. A word comes
// back as it is, while a sign comes back as two characters that serve as its class: "," gives
// ",,", a single stop "..", and two or more stops ".-". Only the end of the text gives an empty
// string.
std::string TokenizeNext(const std::string& text, size_t& position, bool& punctuation) {
  punctuation = false;
  const size_t length = text.size();
  while (position <= length && text[position - 1] == ' ') ++position;
  if (position < length && text[position - 1] == '.' && text[position] == '.') {
    punctuation = true;
    while (position <= length && text[position - 1] == '.') ++position;
    return ".-";
  }
  if (position <= length && !IsTtsLetter(text[position - 1])) {
    punctuation = true;
    const char c = text[position - 1];
    ++position;
    return std::string(2, c);
  }
  const size_t start = position;
  while (position <= length && IsTtsLetter(text[position - 1])) ++position;
  return text.substr(start - 1, position - start);
}

TextLines TokenizeText(const std::string& text) {
  // The "[--]" marks stand at the start and after each "!", "." or "?", so that pitch rules can
  // name a sentence edge as a neighbouring class.
  TextLines tokens = {"[--]"};
  size_t position = 1;
  while (position <= text.size()) {
    bool punctuation = false;
    const std::string token = TokenizeNext(text, position, punctuation);
    if (token.empty()) break;
    std::string token_class;
    std::string token_text;
    if (punctuation) {
      token_class = token.substr(0, 2);
      token_text = token.substr(0, 1);
    } else {
      token_class = LookUpWordClass(token);
      if (token_class.empty()) token_class = "XX";
      token_text = token;
    }
    tokens.push_back("[" + token_class + "]" + token_text);
    if (token_text[0] == '!' || token_text[0] == '.' || token_text[0] == '?') {
      tokens.push_back("[--]");
    }
  }
  return tokens;
}

TextLines AssignPitchPatterns(const TextLines& tokens) {
  TextLines patterns;
  std::string previous;
  std::string current;
  std::string next;
  char last_digit = '5';
  auto class_of = [](const std::string& line) {
    return line.size() >= 3 ? line.substr(1, 2) : std::string();
  };
  // Slides a window of three tokens and works on the middle one, so one extra turn with an empty
  // next token is needed to handle the last. Empty tokens are skipped before they can enter the
  // window.
  for (size_t i = 0; i <= tokens.size(); ++i) {
    if (i < tokens.size() && tokens[i].empty()) continue;
    previous = current;
    current = next;
    next = i < tokens.size() ? tokens[i] : std::string();
    if (current.empty()) continue;
    const std::string pc = class_of(previous);
    const std::string cc = class_of(current);
    const std::string nc = class_of(next);
    std::string pattern = "555";
    // The first matching rule wins, so narrow rules must come before general ones in the file.
    for (const auto& rule : g_pitch_rules) {
      if ((rule.previous_class.empty() || rule.previous_class == pc) &&
          (rule.current_class.empty() || rule.current_class == cc) &&
          (rule.next_class.empty() || rule.next_class == nc)) {
        pattern = rule.pattern;
        break;
      }
    }
    // "?" continues from where the token before ended: after "357", "?42" becomes "742". The first
    // token continues from 5.
    if (!pattern.empty() && pattern[0] == '?') pattern[0] = last_digit;
    if (pattern.size() >= 3) last_digit = pattern[2];
    patterns.push_back(pattern + "|" + (current.size() > 4 ? current.substr(4) : ""));
  }
  return patterns;
}

TextLines GeneratePhoLines(const TextLines& phonemes, double duration_factor, double pitch_factor) {
  // Factors at or below zero would give durations below zero and pitches that MBROLA refuses.
  if (!(duration_factor >= 0.05)) duration_factor = 0.05;
  // The negated test also replaces a factor that is not a number.
  if (!(pitch_factor >= 0.05)) pitch_factor = 0.05;
  Generator gen;
  gen.pitch_factor = pitch_factor;
  const char kStretchEnd = '\xA8';  // the end of a stressed stretch
  TextLines out;
  out.reserve(phonemes.size() + phonemes.size() / 4);
  for (size_t i = 0; i < phonemes.size(); ++i) {
    std::string line = phonemes[i];
    const bool last_of_word = i + 1 == phonemes.size() || phonemes[i + 1].empty();
    if (line.empty()) {
      gen.percent = 100;
      // With no current name, RepairMissingDiphone leaves this empty line and a following comment
      // line alone.
      g_current_name.clear();
    } else if (line[0] == ';' && line.size() >= 5 && line[4] == '|') {
      gen.pattern = line.substr(1, 3);
      // ";579|casa" becomes ";casa" once the pattern is taken out. The length is measured before
      // the cut below and counts the semicolon, so this one is 5.
      line.erase(1, 4);
      gen.word_length = line.size();
      gen.pitch_state = 0;
      // A comment says only which token follows; MBROLA dies on a line longer than its buffer.
      if (line.size() > kMaxCommentLine) line.resize(kMaxCommentLine);
    } else {
      if (line[0] == '>') {
        gen.percent = 145;
        line.erase(0, 1);
        // An end mark directly after ">" is dropped without ending the stretch: the percentage
        // stays at 145.
        if (!line.empty() && line[0] == kStretchEnd) line.erase(0, 1);
        gen.pitch_state = 2;
      } else if (line[0] == kStretchEnd) {
        line.erase(0, 1);
        gen.percent = 100;
      }
      if (line.empty()) continue;  // a stress mark without a phoneme
      int64_t duration = 0;
      if (line[0] == '_') {
        if (line == "_") line = "_ 100";
        // "_ 250" is a pause with its own length, a bare "_" lasts 100, and any other name
        // starting with "_" is looked up; all are written as "_".
        if (line.size() >= 2 && line[1] == ' ') {
          int32_t value = 0;
          duration = ParseInteger(TrimText(line.substr(2)), value) && value >= 0 ? value : 100;
        } else {
          duration = LookUpDuration(line);
        }
        line = "_";
      } else {
        duration = LookUpDuration(line);
        // Only phonemes before the stress are shortened in long words, so 100 ms becomes 90 or 80.
        // A word without a stress mark is shortened throughout, apart from its pauses.
        if (gen.pitch_state < 2) {
          if (gen.word_length > 13) {
            duration = duration * 80 / 100;
          } else if (gen.word_length > 9) {
            duration = duration * 90 / 100;
          }
        }
      }
      g_current_name = line;
      // The percentage is divided out after the clamp: 80 ms at 145 percent and factor 1 gives
      // 11600, then 116.
      const int64_t ms = ClampedTrunc(static_cast<double>(duration) *
                                      static_cast<double>(gen.percent) * duration_factor) /
                         100;
      line = g_current_name + " " + std::to_string(std::max<int64_t>(ms, 0));
      const std::string point = MakePitchPoint(gen, last_of_word);
      if (!point.empty()) line += " " + point;
    }
    RepairMissingDiphone(gen, line, out);
    out.push_back(line);
  }
  return out;
}

void InitializeProsody() { g_current_name.clear(); }
