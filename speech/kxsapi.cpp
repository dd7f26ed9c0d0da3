// The engine facade. Of the external engines, the Portuguese engine (type 3) is built; the
// Speech API voices are not, and opening them fails, so that speech goes through the family's
// own synthesizer and recordings.
#include "speech/kxsapi.h"

#include "console/kxcrt.h"
#include "speech/kxcorva.h"

#if ZF_CLASSIC
int32_t SpeechEngineType = 4;
#else
int32_t SpeechEngineType = 5;
#endif

namespace {
constexpr int32_t kPortugueseEngine = 3;
bool IsPortuguese() { return SpeechEngineType == kPortugueseEngine; }
}  // namespace

bool OpenSpeechEngine(int32_t voice, int32_t rate, int32_t pitch, int32_t engine_type,
                      const std::string& output_file) {
  SpeechEngineType = engine_type;
  if (!IsPortuguese()) return false;
  const bool result = OpenCorvaEngine(voice, rate, pitch, output_file);
  if (result) {
    while (IsEngineSpeaking(1)) PauseMilliseconds(50);
  }
  return result;
}

void CloseSpeechEngine() {
  if (IsPortuguese()) CloseCorvaEngine();
}

void SpeakWithEngine(const std::string& text) {
  if (IsPortuguese()) SpeakCorva(text);
}

bool IsEngineSpeaking(uint8_t) {
  PumpAllMessages();
  return IsPortuguese() && IsCorvaSpeaking();
}

void StopEngine() {
  if (IsPortuguese()) StopCorva();
}

bool EngineFailed() { return SpeechEngineType == 3 && CorvaEngineFailed(); }

void InitializeSpeechEngines() {
  LoadCorvaSettings();
#if ZF_CLASSIC
  SpeechEngineType = 4;
#else
  SpeechEngineType = 5;
#endif
}
