// Exceptions: whole words that the rules would get wrong, with their respellings.
#ifndef ZENTAFLUX_TTS_UTTSEXCESSOES_H_
#define ZENTAFLUX_TTS_UTTSEXCESSOES_H_

#include <string>

constexpr int kMaxExceptions = 15000;

bool LoadExceptions(const std::string& file_name);
void SortExceptions(int first, int last);
void SortAllExceptions();
// Replaces the word (upper case, not empty) by its respelling, found directly or through its
// stem without final S and M letters.
void LookUpException(std::string& word);
void ClearExceptions();
int ExceptionCount();

#endif  // ZENTAFLUX_TTS_UTTSEXCESSOES_H_
