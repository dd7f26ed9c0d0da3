// The Portuguese text-to-speech engine: opens MBROLA and the engine's data, speaks texts through
// normalisation, tokens, pitch patterns, phonemes and MBROLA lines, and hands the audio
// (16-bit mono at 16000 Hz) to wave output or to a wave file.
#ifndef ZENTAFLUX_TTS_UTTSCORVA_H_
#define ZENTAFLUX_TTS_UTTSCORVA_H_

#include <cstdint>
#include <string>

#include "wave/kxwav.h"  // kWaveHeaderSize, WaveQuickMode, WaveCutMode

void SetTtsOutputFile(const std::string& file_name);
bool OpenTtsEngine(const std::string& database, const std::string& rules_file,
                   const std::string& exceptions_file, const std::string& abbreviations_file,
                   const std::string& prosody_file, const std::string& diphone_list_file);
void SetTtsProsodyFactors(double duration_factor, double pitch_factor);
bool SpeakTtsText(const std::string& text);
void StopTtsSpeech();
bool IsTtsSpeaking();
// False when the output file of a file-mode opening could not be completed (its header would
// not give its sizes).
bool CloseTtsEngine();
void BuildWaveHeader(uint8_t* destination, uint32_t sample_rate, uint16_t bits_per_sample,
                     uint16_t channels, uint32_t data_size);

void InitializeTtsEngine();
void FinalizeTtsEngine();

#endif  // ZENTAFLUX_TTS_UTTSCORVA_H_
