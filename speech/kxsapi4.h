// The SAPI 4 engine: the n-th engine mode of the voice layer, speaking to the sound device or
// into a wave file, its progress counted by two notification sinks.
#ifndef ZENTAFLUX_SPEECH_KXSAPI4_H_
#define ZENTAFLUX_SPEECH_KXSAPI4_H_

#include <cstdint>
#include <string>

bool OpenSapi4Engine(int32_t voice, int32_t speed, int32_t pitch, const std::string& output_file);
void SpeakSapi4(const std::string& text);
// Mode 1: a text is still waiting or being spoken; any other mode: or its audio still plays.
bool IsSapi4Speaking(uint8_t mode);
void StopSapi4();
void CloseSapi4Engine();

// What the sinks count: text buffers started and not yet done, and whether audio plays.
int32_t Sapi4PendingBuffers();
bool Sapi4AudioPlaying();

// SAPI 4 engines take the speed in words per minute and the pitch in hertz; the voice layer's
// rate is in words per minute (80..450) and its pitch 0..100 with 50 the voice's own, which
// 100 Hz stands for (2 Hz a step).
int Sapi4SpeedToVoiceRate(int32_t words_per_minute);
int Sapi4PitchToVoicePitch(int32_t hertz);

#endif  // ZENTAFLUX_SPEECH_KXSAPI4_H_
