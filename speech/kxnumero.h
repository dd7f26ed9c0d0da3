// Numbers, the date and the time spoken by joining recordings of single Portuguese words from
// the family letters folder, so they sound the same whichever voice is configured.
#ifndef ZENTAFLUX_SPEECH_KXNUMERO_H_
#define ZENTAFLUX_SPEECH_KXNUMERO_H_

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kNumberWordBatch = 30000;

// Portuguese words separated by single blanks, possibly with one trailing blank.
std::string NumberToWords(int32_t n);
std::string HundredsToWords(const std::string& digits);
std::string NumberGroupToWords(const std::string& digits, int group);

// The recording base names (without folder and ".wav") that PlayNumberWords plays for `words`.
std::vector<std::string> NumberWordRecordings(const std::string& words, bool feminine);
// Plays the words' recordings as one continuous sound; returns when they have been heard.
void PlayNumberWords(const std::string& words, bool feminine);

// One piece of a spoken date or time: number words (played joined) or a family word.
struct SpokenPiece {
  bool number_words;
  std::string text;  // the words, or the recording's identifier
  bool feminine = false;
  bool operator==(const SpokenPiece&) const = default;
};
std::vector<SpokenPiece> DatePieces(uint16_t day, uint16_t month, uint16_t year);
std::vector<SpokenPiece> TimePieces(uint16_t hour, uint16_t minute);

void SpeakDate(uint16_t day, uint16_t month, uint16_t year);
void SpeakTime(uint16_t hour, uint16_t minute);
void SpeakCurrentDate();
void SpeakCurrentTime();
// Sunday 0 .. Saturday 6, Gregorian.
int WeekdayOfDate(uint16_t day, uint16_t month, uint16_t year);

#endif  // ZENTAFLUX_SPEECH_KXNUMERO_H_
