// Text to speech through the Portuguese engine with its built data, on the fake MBROLA and the
// fake sound device; the first byte chooses the speed and pitch factors.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/fake/fake_mbrola.h"
#include "tts/uttsCorva.h"
#include "tts/uttsProsodia.h"

namespace {
void Quiet(const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  static const bool opened = [] {
    platform::InstallFakeMbrola();
    SetProsodyMessageHandler(&Quiet);
    InitializeTtsEngine();
    const std::string d = zffuzz::StagedData("corvatts/");
    if (OpenTtsEngine("br4", d + "portug.nrl", d + "portug.exc", d + "portug.abr", d + "portug.pro",
                      d + "portug.dfn")) {
      return true;
    }
    std::fprintf(stderr, "the engine's data are missing in %s: build them first\n", d.c_str());
    std::exit(1);
  }();
  if (!opened || size == 0) return 0;
  platform::FakeMbrola().lines.clear();
  platform::FakeMbrola().calls.clear();
  const double rate = (data[0] & 15) - 5;  // the adapter's rates and pitches
  const double pitch = (data[0] >> 4) - 8;
  SetTtsProsodyFactors(0.8 - rate / 15.0, (pitch + 11) / 11.0);
  SpeakTtsText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  StopTtsSpeech();
  return 0;
}
