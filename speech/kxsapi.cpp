// The engine facade. No engine is available yet: every open fails, and speech goes through
// the family's own synthesizer and recordings.
#include "speech/kxsapi.h"

#include "console/kxcrt.h"

#if ZF_CLASSIC
int32_t SpeechEngineType = 4;
#else
int32_t SpeechEngineType = 5;
#endif

bool OpenSpeechEngine(int32_t, int32_t, int32_t, int32_t engine_type, const std::string&) {
  SpeechEngineType = engine_type;
  return false;
}

void CloseSpeechEngine() {}

void SpeakWithEngine(const std::string&) {}

bool IsEngineSpeaking(uint8_t) {
  PumpAllMessages();
  return false;
}

void StopEngine() {}

void InitializeSpeechEngines() {
#if ZF_CLASSIC
  SpeechEngineType = 4;
#else
  SpeechEngineType = 5;
#endif
}
