// The speech front: speech start-up and shut-down, and the entry points through which the rest
// of the program makes itself heard (texts, characters, recordings, clicks and beeps).
#ifndef ZENTAFLUX_SPEECH_KXFALA_H_
#define ZENTAFLUX_SPEECH_KXFALA_H_

#include <cstddef>
#include <cstdint>
#include <string>

extern std::string SoundFolder;    // recordings of identifiers without a leading "_"
extern std::string LettersFolder;  // recordings of identifiers with a leading "_"
extern bool SpeechEngineOpen;
extern int32_t ConfiguredEngineType;
extern bool EngineUtterancePending;
extern bool SpeechStopRequested;
extern bool TypingEcho;  // the line editor's echo of typed characters

constexpr uint32_t StopWakeUpMessage = 1123;  // WM_USER + 99: only ends a wait

// Start-up and shut-down.
void StartSpeech(int32_t speed, const std::string& sound_folder);
void ShutdownSpeech();
void InitializeSpeech();
void FinalizeSpeech();

// Entry points.
void SpeakText(const std::string& text);
void SpeakChar(uint8_t character);
void SpellText(const std::string& text);
void PlayMessageWave(const std::string& identifier);
bool MessageWaveExists(const std::string& identifier);
bool IsSpeaking();
void StopSpeaking();
void WaitEngineUtterance();
// `image` is a WaveImage of `image_size` bytes.
void PlayWaveImageAndWait(const uint8_t* image, size_t image_size);
void PlayClick();
void PlayBeep();
// Writes the 44-byte header of a WaveImage whose samples follow it in the same block.
void FillWaveHeader(uint8_t* image, uint32_t data_length, uint32_t sample_rate,
                    uint16_t bits_per_sample, uint16_t channels);
uint8_t WaitForKeySpoken();
void WriteAndSpeak(const std::string& text);
void WriteLineAndSpeak(const std::string& text);
void ReadCharEcho(uint8_t& key, uint8_t& extended_code);
std::string UpperCaseLatin(const std::string& text);
std::string UpperCaseNoAccents(const std::string& text);
void SpeakPunctuation(const std::string& text);
void PauseInterruptible(int32_t milliseconds);

// What the entry points are asked to say, for tests and tools that watch the program: each
// call from outside the speech front, in order, as "text:<text>", "char:<character>",
// "spell:<text>", "wave:<identifier>", "click" or "beep" (the calls the front makes to itself
// while it speaks are not reported). Null: nobody watches.
using SpeechTraceProc = void (*)(const std::string& event);
extern SpeechTraceProc SpeechTrace;

// The path of an identifier's recording.
std::string MessageWavePath(const std::string& identifier);

#endif  // ZENTAFLUX_SPEECH_KXFALA_H_
