// Prosody: the prosody and diphone-list files, the tokenizer, the pitch patterns and the
// phoneme lines that MBROLA reads.
#ifndef ZENTAFLUX_TTS_UTTSPROSODIA_H_
#define ZENTAFLUX_TTS_UTTSPROSODIA_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tts/uttsPreproc.h"

constexpr int kMaxDurations = 100;
constexpr int kMaxKeyWords = 1000;
constexpr int kMaxPitchRules = 300;
// The longest comment line ("; " and the token) given to MBROLA, whose input lines must stay
// well within its line buffer of 1,024 bytes.
constexpr size_t kMaxCommentLine = 256;

struct PitchPatternRule {
  std::string previous_class;  // each at most 3 characters; empty: any class
  std::string current_class;
  std::string next_class;
  std::string pattern;  // three digits, the first possibly "?"
};

// The prosody loader's messages go to the user through this handler (a modal message box in
// the program); without one they are written to standard error.
using ProsodyMessageHandler = void (*)(const std::string& text);
void SetProsodyMessageHandler(ProsodyMessageHandler handler);
void ShowProsodyMessage(const std::string& text);

bool LoadProsody(const std::string& file_name);
void SortKeyWords();
std::string LookUpWordClass(const std::string& word);
int32_t LookUpDuration(const std::string& name);
bool LoadDiphoneList(const std::string& file_name);
void FreeDiphoneList();
bool IsDiphoneListed(const std::string& pair);

// Loaded values, for the generator and for tests.
int32_t ProsodyHertz();
const int32_t* ProsodyPitchTable();  // ten values
int DurationCount();
int KeyWordCount();
int PitchRuleCount();
const std::vector<PitchPatternRule>& PitchRules();
const std::vector<std::string>& DiphoneList();

std::string TokenizeNext(const std::string& text, size_t& position, bool& punctuation);
TextLines TokenizeText(const std::string& text);
TextLines AssignPitchPatterns(const TextLines& tokens);
TextLines GeneratePhoLines(const TextLines& phonemes, double duration_factor, double pitch_factor);

// Unit start: the generator's remembered phoneme name is cleared.
void InitializeProsody();

#endif  // ZENTAFLUX_TTS_UTTSPROSODIA_H_
