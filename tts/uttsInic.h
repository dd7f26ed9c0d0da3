// Letter-to-phoneme rules: the rules file, parsed into buckets by the first letter of each rule.
#ifndef ZENTAFLUX_TTS_UTTSINIC_H_
#define ZENTAFLUX_TTS_UTTSINIC_H_

#include <string>

struct NrlRule {
  std::string left_context;   // at most 5 characters, read right to left
  std::string match;          // at most 5 characters, upper case
  std::string right_context;  // at most 5 characters
  std::string phonemes;       // at most 20 characters; the first 11 are applied
  NrlRule* next = nullptr;    // the following rule of the same bucket
};

NrlRule ParseNrlRule(const std::string& line);
bool LoadNrlRules(const std::string& file_name);
void FreeNrlRules();
// The first rule of the bucket of a character (codes 32 to 255); null for others or none.
const NrlRule* NrlBucket(char first);

bool LoadPortugueseDatabase(const std::string& rules_file, const std::string& exceptions_file);
void FreePortugueseDatabase();

#endif  // ZENTAFLUX_TTS_UTTSINIC_H_
