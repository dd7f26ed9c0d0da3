// The phoneme list builder: pattern lines become one line per phoneme, through the exceptions,
// the stress position and the letter-to-phoneme rules, with final r2 and s2 linked to a
// following vowel.
#ifndef ZENTAFLUX_TTS_UTTSPORTUG_H_
#define ZENTAFLUX_TTS_UTTSPORTUG_H_

#include <cstdint>
#include <string>

#include "tts/uttsPreproc.h"

TextLines BuildPhonemeList(const TextLines& patterns);
bool IsUnstressedWord(const std::string& word);
void ApplyNrlRules(const std::string& word, int32_t stress, TextLines& list);
void AddPauseSymbol(char c, TextLines& list);
void ApplyWordLinking(TextLines& list);

#endif  // ZENTAFLUX_TTS_UTTSPORTUG_H_
