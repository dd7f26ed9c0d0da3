// A voice layer for tests: voices of the test's choosing, each text "spoken" as a fixed number
// of samples per character (of a value taken from the character, blanks silent), every text
// recorded with the voice, rate and pitch it was spoken with, and failures on request.
#ifndef ZENTAFLUX_PLATFORM_FAKE_FAKE_VOICE_H_
#define ZENTAFLUX_PLATFORM_FAKE_FAKE_VOICE_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/voice.h"

namespace platform {

class FakeVoiceSystem : public VoiceSystem {
 public:
  struct Spoken {
    size_t voice;      // index in the list
    int rate, pitch;   // as the voice held them
    std::string text;  // UTF-8, as given
  };

  FakeVoiceSystem();

  // VoiceSystem.
  bool Start() override;
  std::vector<VoiceInfo> ListVoices() override;
  std::unique_ptr<Voice> CreateVoice(size_t index) override;

  // Scripting. By default: pt-BR, mb-br4 and en-us, 22050 samples a second, 100 a character.
  void set_voices(std::vector<VoiceInfo> voices) { voices_ = std::move(voices); }
  void set_start_fails(bool fails) { start_fails_ = fails; }
  void set_create_fails(bool fails) { create_fails_ = fails; }
  void set_rate_fails(bool fails) { rate_fails_ = fails; }
  void set_synthesis_fails(bool fails) { synthesis_fails_ = fails; }
  void set_sample_rate(uint32_t rate) { sample_rate_ = rate; }
  void set_samples_per_character(size_t count) { samples_per_character_ = count; }
  // The sample value a character is spoken as (0 for blanks).
  static int16_t SampleOf(unsigned char c) { return c <= ' ' ? 0 : static_cast<int16_t>(c * 64); }

  // Observation.
  int starts() const { return starts_; }
  int live_voices() const { return live_voices_; }
  const std::vector<Spoken>& spoken() const { return spoken_; }
  std::string AllSpoken() const;  // every text, joined
  void ClearSpoken() { spoken_.clear(); }

 private:
  friend class FakeVoice;
  std::vector<VoiceInfo> voices_;
  bool start_fails_ = false;
  bool create_fails_ = false;
  bool rate_fails_ = false;
  bool synthesis_fails_ = false;
  uint32_t sample_rate_ = 22050;
  size_t samples_per_character_ = 100;
  int starts_ = 0;
  int live_voices_ = 0;
  std::vector<Spoken> spoken_;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_FAKE_FAKE_VOICE_H_
