// The family's own synthesizer: turns a phonetic text (from the letter rules) into sound by
// joining recorded units of a diphone database (.IND index, .DIF samples, 8-bit 11025 Hz mono),
// letter recordings, noise bursts and silences, and plays it through the wave output.
#ifndef ZENTAFLUX_SPEECH_KXTRADUT_H_
#define ZENTAFLUX_SPEECH_KXTRADUT_H_

#include <cstdint>
#include <istream>
#include <string>

#include "wave/kxwav.h"

constexpr int32_t kSynthesisBufferSize = 64000;
constexpr uint32_t kFamilySampleRate = 11025;
constexpr size_t kDiphoneIndexRecordSize = 15;

extern std::string DiphoneDatabaseName;  // at most 8 characters
extern std::string SynthLettersFolder;   // ends in the path separator once opened
extern std::string DiphoneFolder;        // ends in the path separator once opened

// 0 open; 1 letters folder, diphone folder, .IND or .DIF missing; 2 rules or exceptions missing.
int OpenDiphoneSynthesizer();
// Closes whatever is open (also after a failed or partial opening); the exceptions stay.
void CloseDiphoneSynthesizer();
void SetDiphoneTrim(int32_t cut, int32_t minimum, int32_t word_gap);

// Synthesizes the whole text and plays it; returns when the last part has been heard.
void SynthesizePhonetic(const std::string& phonetic);
void SynthesizeWord(const std::string& word, double factor);
void SynthesizeSyllable(const std::string& group, double factor);
void SynthesizeDiphone(const std::string& name, int stress_kind, double factor);
bool AppendDiphone(const std::string& name, int stress_kind, double factor);
bool AppendLetterWave(const std::string& name);
// Walks the RIFF chunks of an open .wav file up to its data chunk: its size, or 0.
uint32_t FindWaveDataSize(std::istream& file);
void AppendSilence(int32_t samples);
void AppendNoise();
void EnsureDiphoneRoom(int32_t bytes);
void FlushDiphoneBuffer();
// Reads the next token of the text being synthesized (at most 40 characters).
std::string NextPhoneticToken();

void InitializeDiphoneSynthesizer();
void FinalizeDiphoneSynthesizer();

// Told of every unit the synthesizer asks for and whether it was found (tools measure the
// database's coverage with it); null: nobody.
using DiphoneRequestHook = void (*)(const std::string& name, bool found);
void SetDiphoneRequestHook(DiphoneRequestHook hook);

#endif  // ZENTAFLUX_SPEECH_KXTRADUT_H_
