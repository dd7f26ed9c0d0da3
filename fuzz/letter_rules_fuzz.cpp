// The family voice's letter rules and exceptions, then a text transcribed with them. The input:
// rules, "#~#", exceptions, "#~#", text.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "speech/kxinter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  const std::vector<std::string> parts = zffuzz::SplitInput(data, size, 3);
  FreeLetterRules();
  LoadLetterRules(zffuzz::WriteFile("regras.rgr", parts[0]));
  LoadLetterExceptions(zffuzz::WriteFile("portug.exc", parts[1]));
  std::string phonetic;
  TranscribeLetterText(parts[2].substr(0, 999), phonetic);
  FreeLetterRules();
  return 0;
}
