// The Portuguese engine's adapter: its settings, and the engine's calls in the facade's terms.
#ifndef ZENTAFLUX_SPEECH_KXCORVA_H_
#define ZENTAFLUX_SPEECH_KXCORVA_H_

#include <cstdint>
#include <string>

struct CorvaPaths {
  std::string database, rules, exceptions, abbreviations, prosody, diphone_list;
};
extern CorvaPaths CorvaSettings;

void LoadCorvaSettings();
bool OpenCorvaEngine(int32_t voice, int32_t rate, int32_t pitch, const std::string& output_file);
void SpeakCorva(const std::string& text);
bool IsCorvaSpeaking();
void StopCorva();
void CloseCorvaEngine();
// Whether a text failed in the synthesizer since the engine opened (a stalled or dying
// mbrola): the speech front then speaks with the family voice instead of waiting again.
bool CorvaEngineFailed();

#endif  // ZENTAFLUX_SPEECH_KXCORVA_H_
