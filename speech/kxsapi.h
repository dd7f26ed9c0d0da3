// The speech engine facade: one external speech engine at a time, chosen by its type.
#ifndef ZENTAFLUX_SPEECH_KXSAPI_H_
#define ZENTAFLUX_SPEECH_KXSAPI_H_

#include <cstdint>
#include <string>

// 3 the Portuguese engine, 4 SAPI 4, 54 SAPI 5 (second pair), other SAPI 5 (classic: other SAPI
// 4, 5 SAPI 5).
extern int32_t SpeechEngineType;
constexpr uint32_t SpeechWakeUpMessage = 2980;  // only ends a wait

// Which engine a type opens (the two builds' tables differ).
enum class SpeechEngineKind { kPortuguese, kSapi4, kSapi5, kSapi54 };
SpeechEngineKind EngineKindOf(int32_t engine_type);

// Opens the engine the type chooses and waits until it reads idle (10 s at most: an engine
// busy longer is closed and the open fails).
bool OpenSpeechEngine(int32_t voice, int32_t rate, int32_t pitch, int32_t engine_type,
                      const std::string& output_file);
void CloseSpeechEngine();
void SpeakWithEngine(const std::string& text);
bool IsEngineSpeaking(uint8_t mode);
void StopEngine();
// Posts SpeechWakeUpMessage to the console window, so that a caller waiting for the next
// message polls the engine again.
void PostSpeechWakeUp();
// Whether the open engine failed to speak a text (the Portuguese engine's synthesizer stalled or
// died): it is not to be waited for again.
bool EngineFailed();
void InitializeSpeechEngines();

#endif  // ZENTAFLUX_SPEECH_KXSAPI_H_
