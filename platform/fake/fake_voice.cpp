/*
 * Stands in for a speech engine. Each voice keeps its own rate and pitch but reads the failure
 * switches, sample rate and samples per character from the system at every call, so a test can
 * change them while a voice lives. Synthesis adds to the system's record and hands made-up samples
 * to the sink. A voice refers back to the system, which must outlive it.
 */
#include "platform/fake/fake_voice.h"

#include <algorithm>

namespace platform {

class FakeVoice : public Voice {
 public:
  FakeVoice(FakeVoiceSystem& system, size_t index) : system_(system), index_(index) {
    ++system_.live_voices_;
  }
  ~FakeVoice() override { --system_.live_voices_; }

  bool SetRate(int words_per_minute) override {
    if (system_.rate_fails_) return false;
    rate_ = ClampVoiceRate(words_per_minute);
    return true;
  }
  bool SetPitch(int pitch) override {
    pitch_ = ClampVoicePitch(pitch);
    return true;
  }
  uint32_t SampleRate() override { return system_.sample_rate_; }
  bool Synthesize(std::string_view text_utf8, const VoiceSampleSink& sink) override {
    // Recorded before the failure check, so a text whose synthesis fails still shows up in the
    // record.
    system_.spoken_.push_back({index_, rate_, pitch_, std::string(text_utf8)});
    if (system_.synthesis_fails_) return false;
    // Handed over in runs of a few characters, as an engine's callback would be.
    std::vector<int16_t> run;
    for (size_t i = 0; i < text_utf8.size(); ++i) {
      run.insert(run.end(), system_.samples_per_character_,
                 FakeVoiceSystem::SampleOf(static_cast<unsigned char>(text_utf8[i])));
      // At the default 100 samples a character, a run goes out after 40 characters; the last
      // character sends the rest, and an empty text never reaches the sink.
      if (run.size() >= 4000 || i + 1 == text_utf8.size()) {
        sink(run.data(), run.size());
        run.clear();
      }
    }
    return true;
  }

 private:
  FakeVoiceSystem& system_;
  size_t index_;
  int rate_ = kVoiceRateNormal;
  int pitch_ = kVoicePitchNormal;
};

FakeVoiceSystem::FakeVoiceSystem()
    : voices_({{"roa/pt-BR", "Portuguese (Brazil)", "pt-br"},
               {"mb/mb-br4", "brazil-mbrola-4", "pt-br"},
               {"gmw/en-US", "English (America)", "en-us"}}) {}

bool FakeVoiceSystem::Start() {
  ++starts_;
  return !start_fails_;
}

std::vector<VoiceInfo> FakeVoiceSystem::ListVoices() {
  return start_fails_ ? std::vector<VoiceInfo>{} : voices_;
}

std::unique_ptr<Voice> FakeVoiceSystem::CreateVoice(size_t index) {
  if (start_fails_ || create_fails_ || index >= voices_.size()) return nullptr;
  return std::make_unique<FakeVoice>(*this, index);
}

std::string FakeVoiceSystem::AllSpoken() const {
  std::string all;
  for (const Spoken& s : spoken_) all += s.text;
  return all;
}

}  // namespace platform
