/*
 * Rewrites free text as words that can be spoken. NormalizeText walks the text with a 1-based
 * position and chooses a branch by the current character; ReadNumberToken and ReadWordToken take
 * that position by reference and leave it after what they consumed. Numbers go through the
 * cardinal and ordinal builders, words may be spelled letter by letter with NameCharacter, and a
 * word before a dot may be replaced from the abbreviation table. That table is shared state, so
 * LoadAbbreviations has to run before the first text for abbreviations to be expanded.
 */
#include "tts/uttsPreproc.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/cp1252.h"
#include "platform/system.h"

namespace {

// The key is stored in capitals, as LookUpAbbreviation compares it with an upper-cased word. An
// entry with an empty key never matches.
struct Abbreviation {
  std::string key;
  std::string expansion;
};

// Kept in file order; each load replaces the whole table.
std::vector<Abbreviation> g_abbreviations;

// Indexed by the digit itself, for numbers and for telephone digits read one by one.
const char* const kUnits[10] = {"zero",  "um",   "dois", "tr\xEAs", "quatro",
                                "cinco", "seis", "sete", "oito",    "nove"};
const char* const kTeens[10] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Entries 0 and 1 stay blank: a tens digit of 0 says nothing, and 1 is served by kTeens. Some
// literals here and below are split because a hex escape takes in every hex digit that follows, so
// the "e" of "enta" would otherwise become part of \xFC.
const char* const kTens[10] = {"",
                               "",
                               "vinte",
                               "trinta",
                               "quarenta",
                               "cinq\xFC"
                               "enta",
                               "sessenta",
                               "setenta",
                               "oitenta",
                               "noventa"};
// Entry 0 is not for zero but for exactly 100 ("cem"); entry 1 ("cento") serves 101 to 199.
const char* const kHundreds[10] = {"cem",          "cento",      "duzentos",   "trezentos",
                                   "quatrocentos", "quinhentos", "seiscentos", "setecentos",
                                   "oitocentos",   "novecentos"};
// Indexed by the group number of GroupToWords, from trillions at 0 to thousands at 3. The blank at
// the end separates the scale word from the group after it.
const char* const kScaleOne[4] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil "};
const char* const kScaleMany[4] = {
    "trilh\xF5"
    "es ",
    "bilh\xF5"
    "es ",
    "milh\xF5"
    "es ",
    "mil "};
// Entry 0 of the three ordinal tables is a placeholder, since NumberToOrdinal skips digits that
// are zero.
const char* const kOrdinalUnits[10] = {"",       "primeiro", "segundo",   "terceiro", "quarto",
                                       "quinto", "sexto",    "s\xE9timo", "oitavo",   "nono"};
const char* const kOrdinalTens[10] = {"",
                                      "d\xE9"
                                      "cimo",
                                      "vig\xE9simo",
                                      "trig\xE9simo",
                                      "quadrag\xE9simo",
                                      "quinquag\xE9simo",
                                      "sexag\xE9simo",
                                      "septuag\xE9simo",
                                      "octag\xE9simo",
                                      "nonag\xE9simo"};
const char* const kOrdinalHundreds[10] = {"",
                                          "cent\xE9simo",
                                          "ducent\xE9simo",
                                          "tricent\xE9simo",
                                          "quadrigent\xE9simo",
                                          "quingent\xE9simo",
                                          "seiscent\xE9simo",
                                          "septigent\xE9simo",
                                          "octigent\xE9simo",
                                          "nongent\xE9simo"};

// Names of the codes 32 to 96 and 123 to 126 (the small letters are named as the capitals, but
// for j and n), and of 161 to 220; the others have none.
const char* const kNames32[69] = {"espa\xE7o",
                                  "exclama\xE7\xE3o",
                                  "aspas",
                                  "sustenido",
                                  "cifr\xE3o",
                                  "porcento",
                                  "\xE9 comercial",
                                  "ap\xF3strofo",
                                  "abre par\xEAnteses",
                                  "fecha par\xEAnteses",
                                  "asterisco",
                                  "mais",
                                  "v\xEDrgula",
                                  "tra\xE7o",
                                  "ponto",
                                  "barra",
                                  "z\xE9ro",
                                  "um",
                                  "dois",
                                  "tr\xEAs",
                                  "quatro",
                                  "cinco",
                                  "seis",
                                  "s\xE9te",
                                  "oito",
                                  "n\xF3ve",
                                  "dois pontos",
                                  "ponto e v\xEDrgula",
                                  "menor que",
                                  "igual",
                                  "maior que",
                                  "interroga\xE7\xE3o",
                                  "arr\xF4"
                                  "ba",
                                  "a",
                                  "b\xEA",
                                  " s\xEA",
                                  " d\xEA",
                                  "\xE9",
                                  "\xE9"
                                  "fe",
                                  "j\xEA",
                                  "ag\xE1",
                                  "i",
                                  "j\xF3ta",
                                  "c\xE1",
                                  "\xE9le",
                                  "\xEAme",
                                  "\xEAne",
                                  "\xF3",
                                  "p\xEA",
                                  "qu\xEA",
                                  "\xE9rre",
                                  "\xE9sse",
                                  "t\xEA",
                                  "u",
                                  "v\xEA",
                                  "d\xE1"
                                  "bliu",
                                  "xis",
                                  "\xEDpsilon",
                                  "z\xEA",
                                  "abre colchete",
                                  "barra invertida",
                                  "fecha colchete",
                                  "circunflexo",
                                  "sublinhado",
                                  "crase",
                                  "abre chave",
                                  "barra vertical",
                                  "fecha chave",
                                  "til"};
const char* const kNames161[60] = {"exclama\xE7\xE3o reversa",
                                   "centavos de d\xF3lar",
                                   "libras",
                                   "s\xEDmbolo de moeda",
                                   "iene",
                                   "barra interrompida",
                                   "par\xE1grafo",
                                   "trema",
                                   "copyright",
                                   "ordinal feminino",
                                   "Aspas esquerdas",
                                   "nega\xE7\xE3o",
                                   "h\xED"
                                   "fen",
                                   "Marca registrada",
                                   "m\xE1"
                                   "cron",
                                   "grau",
                                   "mais ou menos",
                                   "elevado ao quadrado",
                                   "elevado ao cubo",
                                   "acento agudo",
                                   "mi",
                                   "pi",
                                   "ponto no meio",
                                   "cedilha",
                                   "expoente um",
                                   "ordinal masculino",
                                   "aspas direitas",
                                   "um quarto",
                                   "um meio",
                                   "tr\xEAs quartos",
                                   "interroga\xE7\xE3o reversa",
                                   "A grave",
                                   "A agudo",
                                   "A circunflexo",
                                   "A com til",
                                   "A com trema",
                                   "A bola",
                                   "A \xC9",
                                   "C\xEA cedilha",
                                   "\xC9 grave",
                                   "\xC9 agudo",
                                   "\xC9 circunflexo",
                                   "\xC9 com trema",
                                   "I grave",
                                   "I agudo",
                                   "I circunflexo",
                                   "I com trema",
                                   "D\xEA cortado",
                                   "N com til",
                                   "\xD3 grave",
                                   "\xD3 agudo",
                                   "\xD3 circunflexo",
                                   "\xD3 com til",
                                   "\xD3 tremado",
                                   "vezes",
                                   "\xD3 cortado",
                                   "U grave",
                                   "U agudo",
                                   "U circunflexo",
                                   "U com trema"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 1-based character of the text; 0 outside it.
char At(const std::string& text, size_t position) {
  return position >= 1 && position <= text.size() ? text[position - 1] : '\0';
}

// Tests the character as it is, without folding case, because one small letter is enough to keep a
// word from being an acronym.
bool IsCapitalLetter(char c) {
  return std::string_view(
             "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9"
             "\xDA\xDC")
             .find(c) != std::string_view::npos;
}

// The consonant clusters of Portuguese words: those that begin a syllable, those that end one,
// and the learned pairs that stand between two vowels (apto, ritmo, advogado).
bool IsOnset(std::string_view c) {
  static constexpr std::string_view kPairs[] = {
      "BL", "BR", "CL", "CR", "DR", "FL", "FR", "GL", "GR", "PL", "PR", "TR", "TL",
      "VR", "CH", "LH", "NH", "PH", "TH", "SH", "KR", "KL", "PS", "PN", "GN"};
  // No consonant at all, or a single one, can begin a syllable.
  if (c.size() <= 1) return true;
  return std::find(std::begin(kPairs), std::end(kPairs), c) != std::end(kPairs);
}
bool IsCoda(std::string_view c) {
  static constexpr std::string_view kCodas[] = {"",  "L", "R",  "S",  "M", "N",
                                                "X", "Z", "NS", "RS", "BS"};
  return std::find(std::begin(kCodas), std::end(kCodas), c) != std::end(kCodas);
}
bool IsLearnedPair(std::string_view c) {
  static constexpr std::string_view kPairs[] = {
      "PT", "CT", "C\xC7", "P\xC7", "BT", "BJ", "BV", "BM", "BN", "BD", "DV",
      "DM", "DJ", "TM",    "TN",    "GN", "GM", "CN", "FT", "MN", "PN", "PS"};
  return std::find(std::begin(kPairs), std::end(kPairs), c) != std::end(kPairs);
}

// Whether a word in capitals could be read as a Portuguese word: every run of consonants is one
// that Portuguese has at the start of a word, between two vowels or at its end. The ones that
// fail are acronyms to spell (IBGE, INSS, USP); ONU, FIFA and DETRAN are read as words.
bool IsPronounceable(const std::string& word) {
  // Holds at least one run at all times, so front() and back() are valid even for an empty word.
  std::vector<std::string> runs(1);  // consonant runs: before the first vowel, between, after
  bool has_vowel = false;
  for (char c : word) {
    // Y is taken as a vowel here although IsTtsConsonant counts it as a consonant.
    if (IsTtsConsonant(c) && c != 'Y') {
      runs.back() += c;
    } else {
      has_vowel = true;
      // Neighbouring vowels share one break, but the first vowel opens a new run even when nothing
      // came before it. ONU gives "", "N", "", and USP gives "", "SP", which fails because "SP"
      // cannot end a word.
      if (!runs.back().empty() || runs.size() == 1) runs.emplace_back();
    }
  }
  if (!has_vowel) return false;
  if (!IsOnset(runs.front())) return false;
  if (!IsCoda(runs.back())) return false;
  // Only the runs between two vowels are tested here; the first and last were checked above.
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    const std::string_view run = runs[i];
    bool splits = IsLearnedPair(run);
    // Tries each cut into the end of one syllable and the start of the next. "NSTR" passes at cut
    // 2, as "NS" and "TR"; the TR of DETRAN passes at cut 0, with an empty first part.
    for (size_t cut = 0; cut <= run.size() && !splits; ++cut) {
      splits = IsCoda(run.substr(0, cut)) && IsOnset(run.substr(cut));
    }
    if (!splits) return false;
  }
  return true;
}

}  // namespace

// Only c is folded, so the list must be given in capitals.
bool IsInCharClass(char c, std::string_view upper_letters) {
  return upper_letters.find(platform::Cp1252ToUpper(c)) != std::string_view::npos;
}

bool IsTtsLetter(char c) {
  return IsInCharClass(
      c,
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9\xDA\xDC");
}

bool IsTtsConsonant(char c) { return IsInCharClass(c, "BCDFGHJKLMNPQRSTVWXYZ\xC7\xD1"); }

bool IsKeptPunctuation(char c) {
  return std::string_view(" !(),.:;?").find(c) != std::string_view::npos;
}

std::string TrimText(std::string_view text) { return std::string(platform::TrimBelow33(text)); }

bool ReadTextFileLines(const std::string& file_name, std::vector<std::string>& lines) {
  // Cleared before the file is opened, so a failed read leaves no old lines behind.
  lines.clear();
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end; a file that ends in a line break gets no extra empty
  // line.
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool LoadAbbreviations(const std::string& file_name) {
  // Emptied first, so when the file cannot be read the table is left empty, not with its former
  // entries.
  g_abbreviations.clear();
  std::vector<std::string> lines;
  if (!ReadTextFileLines(file_name, lines)) return false;
  for (const std::string& raw : lines) {
    const std::string line = TrimText(raw);
    // Blank lines and lines starting with ';' are skipped and do not count towards the limit.
    if (line.empty() || line[0] == ';') continue;
    // The table holds 2000 entries; further lines are ignored.
    if (static_cast<int>(g_abbreviations.size()) >= kMaxAbbreviations) break;
    // Splits at the first '=', so the expansion may contain further ones. A line without '=' is
    // still stored with an empty key: it uses up a place and is counted, but is never found.
    const size_t p = line.find('=');
    Abbreviation entry;
    if (p != std::string::npos) {
      entry.key = platform::Cp1252UpperCase(TrimText(line.substr(0, p)));
      entry.expansion = TrimText(line.substr(p + 1, 999));
    }
    g_abbreviations.push_back(entry);
  }
  return true;
}

// Counts stored entries, including those without a key.
int AbbreviationCount() { return static_cast<int>(g_abbreviations.size()); }

// Searches from the start, so the first of two equal keys wins. The empty result means not found,
// which callers cannot tell from an entry whose expansion is empty.
std::string LookUpAbbreviation(const std::string& word) {
  const std::string key = platform::Cp1252UpperCase(word);
  for (const auto& entry : g_abbreviations) {
    if (!entry.key.empty() && entry.key == key) return entry.expansion;
  }
  return "";
}

std::string NameCharacter(char c) {
  auto code = static_cast<uint8_t>(c);
  // Folds small accented letters onto their capitals, 32 codes lower: \xE7 (231) becomes 199 and
  // is named by entry 38 of kNames161.
  if (code >= 225) code = static_cast<uint8_t>(code - 32);
  // These two have to be tested before the fold below, which would give them the names of the
  // capitals.
  if (code == 'j') return "jota";
  if (code == 'n') return "ene";
  if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 32);
  if (code >= 32 && code <= 96) return kNames32[code - 32];
  // The table has no entries for the small letters, so code 123 follows directly after 96, at
  // index 65.
  if (code >= 123 && code <= 126) return kNames32[code - 123 + 65];
  if (code >= 161 && code <= 220) return kNames161[code - 161];
  // The empty string stands for a code without a name, such as the control characters below 32.
  return "";
}

// Expects three characters from '0' to '9', since the differences index the word tables unchecked.
// '1', '2', '5' gives "cento", "vinte" and "cinco" joined by " e "; three zeros give an empty
// string, which CardinalToWords uses to recognise a silent group.
std::string ThreeDigitsToWords(char hundreds, char tens, char units) {
  const int h = hundreds - '0';
  const int t = tens - '0';
  const int u = units - '0';
  if (h == 0 && t == 0 && u == 0) return "";
  if (h == 1 && t == 0 && u == 0) return kHundreds[0];
  std::string text;
  if (h != 0) {
    text = kHundreds[h];
    if (t == 0 && u == 0) return text;
    text += " e ";
  }
  // 10 to 19 are single words, so the units digit is used up here.
  if (t == 1) return text + kTeens[u];
  if (t >= 2) {
    text += kTens[t];
    if (u == 0) return text;
    text += " e ";
  }
  if (u >= 1) text += kUnits[u];
  return text;
}

// Group 0 holds the trillions and group 4 the last three digits. Groups 0 to 3 get a scale word
// and end in a blank; group 4 gets neither, and "000" gives an empty string in any group.
std::string GroupToWords(const std::string& digits15, int group) {
  const size_t first = static_cast<size_t>(3 * group);
  // The test of group also covers a negative one, whose offset has wrapped to a huge value by then
  // but is not used.
  if (group < 0 || group > 4 || digits15.size() < first + 3) return "";
  const std::string digits = digits15.substr(first, 3);
  std::string words = ThreeDigitsToWords(digits[0], digits[1], digits[2]);
  if (group <= 3 && digits != "000") {
    words += " ";
    // Only exactly one takes the singular: "001" in group 2 gives "um milhão ", "002" gives "dois
    // milhões ".
    words += digits == "001" ? kScaleOne[group] : kScaleMany[group];
  }
  return words;
}

std::string CardinalToWords(uint64_t value) {
  if (value == 0) return "zero";
  std::string s = std::to_string(value);
  // Zeros on the left bring the number to 15 digits, so each group sits at a fixed place.
  // ReadNumberToken takes no more than 15 digits, so nothing it passes is cut by the next step.
  if (s.size() < 15) s.insert(0, 15 - s.size(), '0');
  s = s.substr(s.size() - 15);
  std::string words[5];
  int last = 0;
  for (int g = 0; g <= 4; ++g) {
    words[g] = GroupToWords(s, g);
    // Remembers the last group that says something, because the joining "e " belongs in front of
    // that one only.
    if (!words[g].empty()) last = g;
  }
  std::string result;
  std::string joiner;
  // For 1002003 the parts are "um milhão ", "dois mil " and "três", and the joiner goes before the
  // last: "um milhão dois mil e três". With a single spoken group the joiner is still empty.
  for (int g = 0; g <= last; ++g) {
    if (g == last) result += joiner;
    result += words[g];
    if (!words[g].empty()) joiner = "e ";
  }
  // One thousand is said without "um": 1234 becomes "mil e duzentos e trinta e quatro". The second
  // test is needed because "um milhão" begins with the same six letters.
  if (result.rfind("um mil", 0) == 0 && result.rfind("um milh", 0) != 0) result.erase(0, 3);
  return result;
}

// Replaces the last letter, which works for the ordinal words here since they end in a one-byte
// "o": "primeiro" becomes "primeira". A gender other than 'f' leaves the word alone.
std::string MakeOrdinalFeminine(const std::string& word, char gender) {
  if (gender != 'f' || word.empty()) return word;
  return word.substr(0, word.size() - 1) + "a";
}

std::string NumberToOrdinal(char gender, uint64_t value) {
  // From 2000 on the plain number is read, so the thousands digit below can only be 0 or 1.
  if (value >= 2000) return CardinalToWords(value);
  if (value == 0) return "zero";
  const int u = static_cast<int>(value % 10);
  const int t = static_cast<int>(value / 10 % 10);
  const int h = static_cast<int>(value / 100 % 10);
  const int m = static_cast<int>(value / 1000 % 10);
  std::string text;
  // Digits are handled from the units up, so each word goes in front of the text so far. 121 with
  // 'f' grows from "primeira" to "centésima vigésima primeira"; the blank left at the end is
  // trimmed on return.
  auto prepend = [&](const char* word) { text = MakeOrdinalFeminine(word, gender) + " " + text; };
  if (u != 0) prepend(kOrdinalUnits[u]);
  if (t != 0) prepend(kOrdinalTens[t]);
  if (h != 0) prepend(kOrdinalHundreds[h]);
  if (m != 0) prepend("mil\xE9simo");
  return TrimText(text);
}

std::string ReadNumberToken(const std::string& text, size_t& position) {
  const size_t length = text.size();
  // A run of digits with hyphens (a telephone number) is read digit by digit.
  size_t end = position;
  bool has_hyphen = false;
  // Only looks ahead: position stays put unless a hyphen turns up. One hyphen anywhere in the run
  // is enough, even at its end.
  while (end <= length && (IsDigit(At(text, end)) || At(text, end) == '-')) {
    if (At(text, end) == '-') has_hyphen = true;
    ++end;
  }
  if (has_hyphen) {
    std::string result;
    for (size_t p = position; p < end; ++p) {
      const char c = At(text, p);
      // Each part brings its own blank in front: "12-3" gives " um dois traço três".
      result += c == '-' ? " tra\xE7o" : std::string(" ") + kUnits[c - '0'];
    }
    position = end;
    return result;
  }
  std::string zeros;
  // Speaks leading zeros but leaves the last digit for the value: "007" gives "zero zero sete",
  // and a lone "0" is read as the value 0. This also keeps decimals right, as the "05" of "3,05"
  // must not sound like 5.
  while (position < length && At(text, position) == '0' && IsDigit(At(text, position + 1))) {
    zeros += "zero ";
    ++position;
  }
  uint64_t value = 0;
  int digits = 0;
  while (position <= length) {
    const char c = At(text, position);
    if (IsDigit(c)) {
      // Fifteen digits fit the value easily and match the five groups of CardinalToWords. Further
      // digits stay in the text, and the caller reads them as another number.
      if (digits == 15) break;
      value = value * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      ++position;
    } else if (c == '.' && IsDigit(At(text, position + 1)) && IsDigit(At(text, position + 2)) &&
               IsDigit(At(text, position + 3)) && !IsDigit(At(text, position + 4))) {
      // A dot is a separator only with exactly three digits after it: "1.234" is 1234, while in
      // "3.14" the dot stays for NormalizeText to read as "ponto".
      ++position;  // a thousands separator
    } else {
      break;
    }
  }
  // At gives NUL past the end, so these three need no length check.
  const char next = At(text, position);
  const char after = At(text, position + 1);
  const char third = At(text, position + 2);
  if (position > length || next == ' ') return zeros + CardinalToWords(value);
  // The ordinal sign is consumed with the number, and leading zeros are not spoken: "01º" is read
  // as "primeiro".
  if (next == '\xBA') {
    position += 1;
    return NumberToOrdinal('m', value);
  }
  if (next == '\xAA') {
    position += 1;
    return NumberToOrdinal('f', value);
  }
  // The dot is required and consumed: "2a." is "segunda", while in "2a" the letter is left for the
  // caller to read as a word.
  if ((next == 'o' || next == 'a') && after == '.') {
    position += 2;
    return NumberToOrdinal(next == 'o' ? 'm' : 'f', value);
  }
  // The plural form "1os." gives "primeiros".
  if ((next == 'o' || next == 'a') && after == 's' && third == '.') {
    position += 3;
    return NumberToOrdinal(next == 'o' ? 'm' : 'f', value) + "s";
  }
  // Whatever follows the number, such as a letter or a comma, stays unread for the caller.
  return zeros + CardinalToWords(value);
}

// The caller must stand on a letter. Returns the word unchanged, or the names of its letters when
// it has no vowel or is an acronym.
std::string ReadWordToken(const std::string& text, size_t& position) {
  const size_t start = position;
  bool all_consonants = true;
  while (position <= text.size() && IsTtsLetter(At(text, position))) {
    if (!IsTtsConsonant(At(text, position))) all_consonants = false;
    ++position;
    // A hyphen after a letter belongs to the word, so compounds stay in one piece. In "A-4" it is
    // consumed here too, so the digit is not read as a negative number.
    if (At(text, position) == '-') ++position;
  }
  // The position counts from 1 and substr from 0, hence the subtraction.
  const std::string word = text.substr(start - 1, position - start);
  // A word in capitals that no Portuguese word could sound like is an acronym: spelled too.
  const bool acronym = !all_consonants && word.size() >= 2 &&
                       std::all_of(word.begin(), word.end(), IsCapitalLetter) &&
                       !IsPronounceable(word);
  if (!all_consonants && !acronym) return word;
  // A word such as "dr" has no vowel and would be spelled. Before a dot, with a known
  // abbreviation, it is returned as written so that NormalizeText can look it up again; the dot is
  // left unread.
  if (At(text, position) == '.' && !LookUpAbbreviation(word).empty()) return word;
  std::string spelled;
  for (char c : word) spelled += NameCharacter(c);
  return spelled;
}

std::string NormalizeText(const std::string& input) {
  std::string text = input;
  // A text of one character is named, even if it is punctuation that would otherwise be kept: ","
  // becomes "vírgula". The name then runs through the loop like any other text.
  if (text.size() == 1) text = NameCharacter(text[0]);
  const size_t length = text.size();
  std::string result;
  size_t position = 1;
  // Each branch must move the position forward, or the loop would not end. The order of the
  // branches matters, as several of them accept the same character.
  while (position <= length) {
    const char c = At(text, position);
    if (c == '-' && At(text, position - 1) == ' ' && At(text, position + 1) == ' ') {
      // A dash between blanks is heard as a pause, so it becomes a comma.
      result += ",";
      ++position;
    } else if (c == '-' && position < length && IsDigit(At(text, position + 1))) {
      // Reached only by a hyphen that neither a number nor a word before it has consumed, so
      // "12-3" does not arrive here.
      result += "menos ";
      ++position;
    } else if (IsDigit(c)) {
      result += ReadNumberToken(text, position);
      result += " ";
      // Decimals are read as a number of their own: "3,14" gives "três vírgula quatorze ". The
      // loop carries on for chains such as "1.2.3", and a comma or dot without a digit after it is
      // left as punctuation.
      while (position < length && (At(text, position) == ',' || At(text, position) == '.') &&
             IsDigit(At(text, position + 1))) {
        result += At(text, position) == ',' ? "v\xEDrgula " : "ponto ";
        ++position;
        result += ReadNumberToken(text, position);
        result += " ";
      }
    } else if (IsTtsLetter(c)) {
      const std::string word = ReadWordToken(text, position);
      std::string expansion;
      // Needs a dot and then a blank, so an abbreviation at the very end of the text is not
      // expanded.
      if (At(text, position) == '.' && At(text, position + 1) == ' ') {
        expansion = LookUpAbbreviation(word);
      }
      if (!expansion.empty()) {
        result += expansion;
        // The dot belongs to the abbreviation and is dropped; without an expansion it stays for
        // the next pass.
        ++position;
      } else {
        result += word;
      }
    } else if (c == '.' && At(text, position + 1) == '.' && At(text, position + 2) == '.') {
      // Tested before the single dot, whose branch would read the first dot aloud because the next
      // character is not a blank.
      result += "... ";
      position += 3;
    } else if (c == '.' && position < length && At(text, position + 1) != ' ') {
      // A dot inside something like "a.b" is spoken as "ponto". One before a blank or at the end
      // of the text falls through to the kept punctuation.
      result += " " + NameCharacter('.') + " ";
      ++position;
    } else if (IsKeptPunctuation(c)) {
      result += c;
      ++position;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      ++position;
    } else {
      // Other symbols are replaced by their names, with blanks around them so they do not run into
      // their neighbours: "%" gives " porcento ".
      result += " " + NameCharacter(c) + " ";
      ++position;
    }
  }
  return result;
}
