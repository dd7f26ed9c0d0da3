/*
 * Speaks numbers, dates and times in two stages, words first and recordings second. NumberToWords
 * splits a value into five groups of three digits and joins their Portuguese words;
 * NumberWordRecordings reduces those words to file names, and PlayNumberWords gathers the files in
 * one buffer. Dates and times are first laid out as a list of pieces, which PlayPieces then plays
 * in order.
 */
#include "speech/kxnumero.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/kxcrt.h"
#include "platform/system.h"
#include "speech/kxfala.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

namespace {

const char* const kUnitWords[10] = {"zero",  "um",   "dois", "tres", "quatro",
                                    "cinco", "seis", "sete", "oito", "nove"};
const char* const kTeenWords[10] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kTenWords[10] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                   "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kHundredWords[10] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
const char* const kScaleSingular[4] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil "};
// The literals are split after \xF5 because a hex escape takes in every hex digit that follows,
// and the next letter, e, is one.
const char* const kScalePlural[4] = {
    "trilh\xF5"
    "es ",
    "bilh\xF5"
    "es ",
    "milh\xF5"
    "es ",
    "mil "};
const char* const kWeekdayNames[7] = {"Domingo", "Segunda", "Terca", "Quarta",
                                      "Quinta",  "Sexta",   "Sabado"};
const char* const kMonthNames[12] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                     "Maio",     "Junho",     "Julho",    "Agosto",
                                     "Setembro", "Outubro",   "Novembro", "Dezembro"};

void PlayPieces(const std::vector<SpokenPiece>& pieces) {
  for (const SpokenPiece& piece : pieces) {
    if (piece.number_words) {
      PlayNumberWords(piece.text, piece.feminine);
    } else {
      // A family word: from LettersFolder, after any engine utterance has ended.
      PlayMessageWave(piece.text);
    }
  }
}

}  // namespace

// The three characters must be decimal digits, since they index the tables. 115 gives "cento", " e
// " and kTeenWords[5], so "cento e quinze"; a teen word covers both last digits and ends the work.
std::string HundredsToWords(const std::string& digits) {
  if (digits.size() != 3) return "";
  if (digits == "000") return "";
  if (digits == "100") return "cem";
  const int h = digits[0] - '0', t = digits[1] - '0', u = digits[2] - '0';
  std::string out;
  if (h != 0) {
    out += kHundredWords[h];
    if (t == 0 && u == 0) return out;
    out += " e ";
  }
  if (t == 1) return out + kTeenWords[u];
  if (t != 0) {
    out += kTenWords[t];
    if (u == 0) return out;
    out += " e ";
  }
  if (u != 0) out += kUnitWords[u];
  return out;
}

// Group 0 is the trillions and group 4 the units, which take no scale word. The empty result for
// 000 tells NumberToWords that the group is silent.
std::string NumberGroupToWords(const std::string& digits, int group) {
  if (digits.size() != 15 || group < 0 || group > 4) return "";
  std::string part = digits.substr(static_cast<size_t>(3 * group), 3);
  std::string out = HundredsToWords(part);
  if (group < 4 && part != "000") {
    out += ' ';
    out += part == "001" ? kScaleSingular[group] : kScalePlural[group];
  }
  return out;
}

std::string NumberToWords(int32_t n) {
  if (n <= 0) return "zero";
  std::string digits = std::string(14, '0') + std::to_string(n);
  // Keeps the number padded with zeros to 15 digits: 1234 becomes 000000000001234, whose groups 3
  // and 4 are 001 and 234.
  digits = digits.substr(digits.size() - 15);
  std::string groups[5];
  int last = -1;
  for (int i = 0; i < 5; ++i) {
    groups[i] = NumberGroupToWords(digits, i);
    if (!groups[i].empty()) last = i;
  }
  std::string result, joiner;
  // Only the last group with words gets the joiner, and only after an earlier group with words:
  // 1234 gives "um mil ", "e " and "duzentos e trinta e quatro".
  for (int i = 0; i <= last; ++i) {
    if (i == last) {
      result += joiner + groups[i];
    } else {
      result += groups[i];
    }
    if (!groups[i].empty()) joiner = "e ";
  }
  // One thousand is spoken as plain "mil", so the leading "um " goes. The second test spares one
  // million, which begins with the same six characters.
  if (result.rfind("um mil", 0) == 0 && result.rfind("um milh", 0) != 0) result.erase(0, 3);
  return result;
}

std::vector<std::string> NumberWordRecordings(const std::string& words, bool feminine) {
  std::vector<std::string> list;
  std::istringstream in(words);
  std::string word;
  while (in >> word) {
    for (char& c : word) {
      if (c == '\xE3') c = 'a';
      if (c == '\xF5') c = 'o';
    }
    // Cut to eight characters, dezesseis and dezessete would both become _dezesse; the respelling
    // gives 17 its own name, _dezeset.
    if (word == "dezessete") word = "dezeset";
    list.push_back(("_" + word).substr(0, 8));
  }
  if (feminine && !list.empty()) {
    if (list.back() == "_um") list.back() = "_uma";
    if (list.back() == "_dois") list.back() = "_duas";
  }
  return list;
}

void PlayNumberWords(const std::string& words, bool feminine) {
  std::vector<uint8_t> buffer(kWaveHeaderSize + kNumberWordBatch);
  uint32_t total = 0;
  // Playback must have ended before total returns to zero, since the next batch overwrites the
  // same buffer.
  auto play = [&] {
    if (total == 0) return;
    FillWaveHeader(buffer.data(), total, kFamilySampleRate, 8, 1);
    PlayWaveImageAndWait(buffer.data(), kWaveHeaderSize + total);
    total = 0;
  };
  for (const std::string& base : NumberWordRecordings(words, feminine)) {
    std::ifstream file(
        std::filesystem::path(platform::MatchFileCase(SynthLettersFolder + base + ".wav")),
        std::ios::binary);
    if (!file) continue;
    file.seekg(0, std::ios::end);
    std::streamoff file_size = file.tellg();
    // A file shorter than its header holds nothing; one longer than a batch is cut to it.
    if (file_size <= kWaveHeaderSize) continue;
    uint32_t size = static_cast<uint32_t>(
        std::min<std::streamoff>(file_size - kWaveHeaderSize, kNumberWordBatch));
    // No recording is larger than a batch, so it fits after this flush. With 20000 bytes gathered
    // and 12000 to come, the 20000 are played first.
    if (total + size > kNumberWordBatch) play();
    file.seekg(kWaveHeaderSize);
    file.read(reinterpret_cast<char*>(buffer.data() + kWaveHeaderSize + total), size);
    total += static_cast<uint32_t>(file.gcount());
  }
  play();
}

int WeekdayOfDate(uint16_t day, uint16_t month, uint16_t year) {
  static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  int y = year;
  // January and February count with the previous year, so a leap day shifts only the dates after
  // it. For 1 January 2000 the sum is 1999 + 499 - 19 + 4 + 0 + 1 = 2484, which leaves 6,
  // Saturday.
  if (month < 3) y -= 1;
  // Kept in 0..6 also for day 0 of a year-0 date, whose sum is negative.
  const int sum = y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day;
  return (sum % 7 + 7) % 7;
}

// 1 March 2024 gives _Sexta, _primeir, _de, _Marco, _de, the words for 2000, _e and the words for
// 24. A month outside 1 to 12 is left out, while both _de pieces stay.
std::vector<SpokenPiece> DatePieces(uint16_t day, uint16_t month, uint16_t year) {
  std::vector<SpokenPiece> pieces;
  pieces.push_back({false, std::string("_") + kWeekdayNames[WeekdayOfDate(day, month, year)]});
  if (day == 1) {
    pieces.push_back({false, "_primeir"});
  } else {
    pieces.push_back({true, NumberToWords(day)});
  }
  pieces.push_back({false, "_de"});
  if (month >= 1 && month <= 12) {
    pieces.push_back({false, ("_" + std::string(kMonthNames[month - 1])).substr(0, 8)});
  }
  pieces.push_back({false, "_de"});
  if (year >= 2000 && year <= 2099) {
    pieces.push_back({true, NumberToWords(2000)});
    if (year > 2000) pieces.push_back({false, "_e"});
    if (year % 100 != 0) pieces.push_back({true, NumberToWords(year % 100)});
  } else {
    // Outside this century the whole year is spoken.
    pieces.push_back({true, NumberToWords(year)});
  }
  return pieces;
}

// The hour is feminine and the minute masculine: 2:01 gives the recordings _duas, _horas, _um and
// _minuto. Hour 0 takes the singular, and minute 0 adds nothing.
std::vector<SpokenPiece> TimePieces(uint16_t hour, uint16_t minute) {
  std::vector<SpokenPiece> pieces;
  pieces.push_back({true, NumberToWords(hour), true});
  pieces.push_back({false, hour <= 1 ? "_hora" : "_horas"});
  if (minute != 0) {
    pieces.push_back({true, NumberToWords(minute)});
    pieces.push_back({false, minute == 1 ? "_minuto" : "_minutos"});
  }
  return pieces;
}

void SpeakDate(uint16_t day, uint16_t month, uint16_t year) {
  PlayPieces(DatePieces(day, month, year));
}

void SpeakTime(uint16_t hour, uint16_t minute) { PlayPieces(TimePieces(hour, minute)); }

void SpeakCurrentDate() {
  uint16_t year, month, day, day_of_week;
  GetDateParts(year, month, day, day_of_week);
  SpeakDate(day, month, year);
}

void SpeakCurrentTime() {
  uint16_t hour, minute, second, hundredths;
  GetTimeParts(hour, minute, second, hundredths);
  SpeakTime(hour, minute);
}
