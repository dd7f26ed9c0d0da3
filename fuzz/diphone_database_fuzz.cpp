// The family voice's diphone database (index and samples) and a phonetic text synthesized from
// it on the fake sound device. The input: index, "#~#", samples, "#~#", phonetic text.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "speech/kxtradut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  static const bool settings = [] {
    const std::string& work = zffuzz::WorkFolder();
    zffuzz::WriteFile("Quilar/Quilar.ini", "[TRADUTOR]\nDIRDIFONES=" + work +
                                               "/difones\ndirLetras=" + work + "/letras\n");
    zffuzz::WriteFile("difones/regras.rgr", "");
    zffuzz::WriteFile("difones/portug.exc", "");
    return true;
  }();
  (void)settings;
  const std::vector<std::string> parts = zffuzz::SplitInput(data, size, 3);
  zffuzz::WriteFile("difones/DIFONES2.IND", parts[0]);
  zffuzz::WriteFile("difones/DIFONES2.DIF", parts[1]);
  if (OpenDiphoneSynthesizer() == 0) SynthesizePhonetic(parts[2]);
  CloseDiphoneSynthesizer();
  return 0;
}
