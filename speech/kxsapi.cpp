// The engine facade: the engine type chooses the Portuguese engine, the SAPI 4 engine or the
// SAPI 5 voice under one of its two pairs of class identifiers.
#include "speech/kxsapi.h"

#include "console/kxcrt.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/window.h"
#include "speech/kxcorva.h"
#include "speech/kxsapi4.h"
#include "speech/kxsapi5.h"

#if ZF_CLASSIC
int32_t SpeechEngineType = 4;
#else
int32_t SpeechEngineType = 5;
#endif

namespace {

// An engine still busy this long after it opened is taken for broken: the open fails and the
// family voice speaks.
constexpr uint32_t kOpenWaitLimit = 10000;

// The five operations of one engine.
struct EngineOperations {
  bool (*open)(int32_t voice, int32_t rate, int32_t pitch, const std::string& output_file);
  void (*close)();
  void (*speak)(const std::string& text);
  // Only SAPI 4 tells modes apart; the other tables wrap their test in a lambda that drops the
  // argument, so one signature fits all.
  bool (*is_speaking)(uint8_t mode);
  void (*stop)();
};

const EngineOperations& OperationsOf(int32_t engine_type) {
  static const EngineOperations kPortuguese = {&OpenCorvaEngine, &CloseCorvaEngine, &SpeakCorva,
                                               [](uint8_t) { return IsCorvaSpeaking(); },
                                               &StopCorva};
  static const EngineOperations kSapi4 = {&OpenSapi4Engine, &CloseSapi4Engine, &SpeakSapi4,
                                          &IsSapi4Speaking, &StopSapi4};
  static const EngineOperations kSapi5 = {&OpenSapi5Voice, &CloseSapi5Voice, &SpeakSapi5,
                                          [](uint8_t) { return IsSapi5Speaking(); }, &StopSapi5};
  static const EngineOperations kSapi54 = {&OpenSapi54Voice, &CloseSapi54Voice, &SpeakSapi54,
                                           [](uint8_t) { return IsSapi54Speaking(); }, &StopSapi54};
  switch (EngineKindOf(engine_type)) {
    case SpeechEngineKind::kPortuguese:
      return kPortuguese;
    case SpeechEngineKind::kSapi4:
      return kSapi4;
    case SpeechEngineKind::kSapi54:
      return kSapi54;
    case SpeechEngineKind::kSapi5:
      break;
  }
  return kSapi5;
}

}  // namespace

// Types 3 and 54 mean the same in both builds; the build decides where an unlisted number goes.
// Type 7 opens SAPI 4 in the classic build and SAPI 5 otherwise.
SpeechEngineKind EngineKindOf(int32_t engine_type) {
  if (engine_type == 3) return SpeechEngineKind::kPortuguese;
  if (engine_type == 54) return SpeechEngineKind::kSapi54;
#if ZF_CLASSIC
  return engine_type == 5 ? SpeechEngineKind::kSapi5 : SpeechEngineKind::kSapi4;
#else
  return engine_type == 4 ? SpeechEngineKind::kSapi4 : SpeechEngineKind::kSapi5;
#endif
}

bool OpenSpeechEngine(int32_t voice, int32_t rate, int32_t pitch, int32_t engine_type,
                      const std::string& output_file) {
  // Set before the open because the polling, stop and close below find their engine through it; it
  // keeps the new type even when the open fails. An engine of another type has to be closed
  // beforehand, as CloseSpeechEngine then reaches only the new one.
  SpeechEngineType = engine_type;
  const bool result = OperationsOf(engine_type).open(voice, rate, pitch, output_file);
  if (result) {
    const uint32_t start = platform::GetTickCount();
    while (IsEngineSpeaking(1)) {
      if (platform::GetTickCount() - start >= kOpenWaitLimit) {
        // Stopping comes first because the SAPI 5 close waits without a time limit until the voice
        // is idle.
        StopEngine();
        CloseSpeechEngine();
        return false;
      }
      PauseMilliseconds(50);
    }
  }
  return result;
}

void CloseSpeechEngine() { OperationsOf(SpeechEngineType).close(); }

void SpeakWithEngine(const std::string& text) { OperationsOf(SpeechEngineType).speak(text); }

// Messages are pumped before the engine is asked, so a loop that polls here also keeps them
// handled.
bool IsEngineSpeaking(uint8_t mode) {
  PumpAllMessages();
  return OperationsOf(SpeechEngineType).is_speaking(mode);
}

void StopEngine() { OperationsOf(SpeechEngineType).stop(); }

void PostSpeechWakeUp() {
  if (ConsoleWindow != 0) {
    platform::Windows().PostMessage(ConsoleWindow, SpeechWakeUpMessage, 0, 0);
  }
}

// For types other than 3 the answer is false without asking the engine.
bool EngineFailed() { return SpeechEngineType == 3 && CorvaEngineFailed(); }

// Besides loading the Corva settings, this returns to the build's default type, so a type set by
// an earlier open no longer counts.
void InitializeSpeechEngines() {
  LoadCorvaSettings();
#if ZF_CLASSIC
  SpeechEngineType = 4;
#else
  SpeechEngineType = 5;
#endif
}
