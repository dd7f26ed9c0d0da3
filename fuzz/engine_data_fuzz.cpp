// The Portuguese engine's five data files (rules, exceptions, abbreviations, prosody, diphone
// list), then a text through the whole pipeline to MBROLA's lines. The input: the five files
// and the text, each part ended by a line "#~#".
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {
void Quiet(const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  SetProsodyMessageHandler(&Quiet);
  const std::vector<std::string> parts = zffuzz::SplitInput(data, size, 6);
  FreePortugueseDatabase();
  FreeDiphoneList();
  const bool loaded = LoadPortugueseDatabase(zffuzz::WriteFile("f.nrl", parts[0]),
                                             zffuzz::WriteFile("f.exc", parts[1])) &&
                      LoadAbbreviations(zffuzz::WriteFile("f.abr", parts[2])) &&
                      LoadProsody(zffuzz::WriteFile("f.pro", parts[3])) &&
                      LoadDiphoneList(zffuzz::WriteFile("f.dfn", parts[4]));
  if (loaded) {
    const TextLines patterns = AssignPitchPatterns(TokenizeText(NormalizeText(parts[5])));
    GeneratePhoLines(BuildPhonemeList(patterns), 1.0, 1.0);
  }
  return 0;
}
