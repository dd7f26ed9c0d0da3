// The voice layer: the speech engine behind the SAPI 4 and SAPI 5 stand-ins. It lists the
// installed voices in the order the program numbers them and synthesizes a text with one of
// them, at a rate and pitch, into 16-bit mono samples handed to a sink, on the caller's thread.
// The engine units of speech/ make that asynchronous from their callers' view: they speak long
// texts in pieces and send the samples to the wave output or into a wave file.
// Backends: espeak-ng (what users run), a fake (what tests run).
#ifndef ZENTAFLUX_PLATFORM_VOICE_H_
#define ZENTAFLUX_PLATFORM_VOICE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Rates in words per minute and pitches (0..100, 50 the voice's own), as the engine takes
// them; values outside are clamped, since the engine would store them as given.
inline constexpr int kVoiceRateMinimum = 80;
inline constexpr int kVoiceRateNormal = 175;
inline constexpr int kVoiceRateMaximum = 450;
inline constexpr int kVoicePitchMinimum = 0;
inline constexpr int kVoicePitchNormal = 50;
inline constexpr int kVoicePitchMaximum = 100;
int ClampVoiceRate(int words_per_minute);
int ClampVoicePitch(int pitch);

struct VoiceInfo {
  std::string identifier;  // the engine's name for it ("roa/pt-BR", "mb/mb-br4")
  std::string name;        // as the engine shows it ("Portuguese (Brazil)")
  std::string language;    // lower case ("pt-br")
};

// The stable order in which the program numbers voices: Brazilian Portuguese first (the
// engine's own pt-BR voice, then the installed MBROLA Brazilian voices), then the other
// Portuguese voices, then the rest; by identifier within each group.
void OrderVoices(std::vector<VoiceInfo>& voices);

// Receives a voice's samples as they are made: 16-bit signed mono at the voice's rate. It only
// keeps them; it must not call back into the program.
using VoiceSampleSink = std::function<void(const int16_t* samples, size_t count)>;

// One voice in use, with its own rate and pitch.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual bool SetRate(int words_per_minute) = 0;
  virtual bool SetPitch(int pitch) = 0;
  virtual uint32_t SampleRate() = 0;
  // Speaks a UTF-8 text whole into the sink and returns when it is done. Markup and phoneme
  // input are off: "<b>" and "[[a]]" are spoken as written. False when the engine failed.
  virtual bool Synthesize(std::string_view text_utf8, const VoiceSampleSink& sink) = 0;
};

class VoiceSystem {
 public:
  virtual ~VoiceSystem() = default;
  // Starts the engine, once for the whole process (later calls answer at once); false when
  // the engine or its data is missing.
  virtual bool Start() = 0;
  // The installed voices, in the order of OrderVoices.
  virtual std::vector<VoiceInfo> ListVoices() = 0;
  // Voice `index` of ListVoices (from 0) at the normal rate and pitch; null when it cannot be
  // loaded.
  virtual std::unique_ptr<Voice> CreateVoice(size_t index) = 0;
};

// The current voice layer; with none installed, Start fails (no voices).
VoiceSystem& Voices();
void SetVoiceSystem(VoiceSystem* voices);

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_VOICE_H_
