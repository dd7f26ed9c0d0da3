// Text normalisation: numbers, ordinals, abbreviations, spelled consonant words and symbol names
// become speakable Portuguese words. Texts are Windows-1252.
#ifndef ZENTAFLUX_TTS_UTTSPREPROC_H_
#define ZENTAFLUX_TTS_UTTSPREPROC_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The stages of the engine hand each other lists of text lines.
using TextLines = std::vector<std::string>;

constexpr int kMaxAbbreviations = 2000;

bool LoadAbbreviations(const std::string& file_name);
std::string LookUpAbbreviation(const std::string& word);
int AbbreviationCount();
std::string NameCharacter(char c);
std::string ThreeDigitsToWords(char hundreds, char tens, char units);
std::string GroupToWords(const std::string& digits15, int group);
std::string CardinalToWords(uint64_t value);
std::string MakeOrdinalFeminine(const std::string& word, char gender);
std::string NumberToOrdinal(char gender, uint64_t value);
// Positions are 1-based and move past what was read.
std::string ReadNumberToken(const std::string& text, size_t& position);
std::string ReadWordToken(const std::string& text, size_t& position);
std::string NormalizeText(const std::string& text);

// Text helpers the engine's units share.
// Whether c, upper-cased by the locale, is one of the given letters (a NUL never is).
bool IsInCharClass(char c, std::string_view upper_letters);
bool IsTtsLetter(char c);
// B to Z but the vowels, Ç and Ñ, either case (W and Y count as consonants).
bool IsTtsConsonant(char c);
// The punctuation that normalised text keeps: blank ! ( ) , . : ; ?
bool IsKeptPunctuation(char c);
// Removes every character below 33 at both ends.
std::string TrimText(std::string_view text);
// Reads a text file (its name a program text) as lines (LF, CR LF or CR end a line); false
// when it cannot be read.
bool ReadTextFileLines(const std::string& file_name, std::vector<std::string>& lines);

#endif  // ZENTAFLUX_TTS_UTTSPREPROC_H_
