// The SAPI 5 voice, in its two units: kxSapi5 (the first pair of class identifiers) and
// KXSAPI54 (the second pair). Both behave alike over the voice layer, each with its own state.
#ifndef ZENTAFLUX_SPEECH_KXSAPI5_H_
#define ZENTAFLUX_SPEECH_KXSAPI5_H_

#include <cstdint>
#include <string>

// The pitch is not used.
bool OpenSapi5Voice(int32_t voice, int32_t rate, int32_t pitch, const std::string& output_file);
void SpeakSapi5(const std::string& text);
bool IsSapi5Speaking();
void StopSapi5();
void CloseSapi5Voice();

bool OpenSapi54Voice(int32_t voice, int32_t rate, int32_t pitch, const std::string& output_file);
void SpeakSapi54(const std::string& text);
bool IsSapi54Speaking();
void StopSapi54();
void CloseSapi54Voice();

// The number of installed voices found by the unit's last open.
int32_t Sapi5VoiceCount();
int32_t Sapi54VoiceCount();

// A SAPI 5 rate (-10..10, 0 normal; beyond, the nearest end) as the voice layer's words per
// minute: 80 at -10, 175 at 0, 450 at 10, each step the same ratio on either side of 0.
int Sapi5RateToVoiceRate(int32_t rate);

#endif  // ZENTAFLUX_SPEECH_KXSAPI5_H_
