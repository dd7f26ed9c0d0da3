// Letter-to-sound rules and exceptions: turns written Portuguese (Windows-1252) into the
// phonetic text that the diphone synthesizer speaks. Rules come from "regras.rgr", exceptions
// from "portug.exc"; the synthesizer loads both when it opens.
#ifndef ZENTAFLUX_SPEECH_KXINTER_H_
#define ZENTAFLUX_SPEECH_KXINTER_H_

#include <cstddef>
#include <string>

// The marker that stands for a character without a spoken form; it forms a spelled word.
#if ZF_CLASSIC
constexpr char kLetterMarker = '\x01';
#else
constexpr char kLetterMarker = '\x00';
#endif

constexpr size_t kLetterWordMax = 256;
constexpr size_t kLetterExceptionMax = 15000;

// Unit start (classes built, no rules, no exceptions) and end (everything released).
void InitializeLetterRules();
void FinalizeLetterRules();

// The whole conversion; `phonetic` receives a new string.
void TranscribeLetterText(const std::string& text, std::string& phonetic);

// Rebuilds the character classes, empties the chains and the exception count, reads the rules.
// False only when the file cannot be opened.
bool LoadLetterRules(const std::string& file_name);
// Reads and sorts the exceptions; false only when the file cannot be opened.
bool LoadLetterExceptions(const std::string& file_name);
void FreeLetterRules();

// The steps of the conversion, over the unit's work word.
void PrepareLetterText(const std::string& text, std::string& prepared);
// `position` is 1-based into `prepared`; it ends after the word read.
bool NextLetterWord(const std::string& prepared, size_t& position);
void LookUpLetterException();
void MarkLetterStress();
bool IsSpellOnlyWord();
void SpellLetterWord(std::string& phonetic);
void TranscribeLetterWord(std::string& phonetic);

// The work word as it stands (for the callers that show or check it).
const std::string& LetterWorkWord();
size_t LetterRuleCount();
size_t LetterExceptionCount();

#endif  // ZENTAFLUX_SPEECH_KXINTER_H_
