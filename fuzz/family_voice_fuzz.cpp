// Text to speech through the family voice with its built recordings, rules and diphones, on
// the fake sound device: numbers, letter runs, punctuation and symbols as SpeakText takes them.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "speech/kxfala.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zffuzz::SetUpFakeProgram();
  static const bool started = [] {
    zffuzz::WriteFile("Quilar/Quilar.ini",
                      "[TRADUTOR]\nDIRDIFONES=" + zffuzz::StagedData("difones") +
                          "\ndirLetras=" + zffuzz::StagedData("letras") +
                          "\nDIRLETRAS=" + zffuzz::StagedData("letras") + "\nSAPI=N\n");
    InitializeSpeech();
    StartSpeech(3, zffuzz::StagedData("som"));
    return true;
  }();
  (void)started;
  SpeakText(std::string(reinterpret_cast<const char*>(data), size));
  StopSpeaking();
  return 0;
}
