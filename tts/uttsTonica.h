// Stress position: the stressed vowel of a word from its written accents or its ending.
#ifndef ZENTAFLUX_TTS_UTTSTONICA_H_
#define ZENTAFLUX_TTS_UTTSTONICA_H_

#include <cstdint>
#include <string>

// 1-based position of the stressed vowel; 0 when the word has none.
int32_t FindStressedVowel(const std::string& word);

#endif  // ZENTAFLUX_TTS_UTTSTONICA_H_
