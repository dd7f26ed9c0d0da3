// The SAPI 5 voice over the voice layer. The two units differ only in the class identifiers
// their objects are created under; on this system both pairs name the one voice layer.
#include "speech/kxsapi5.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "console/kxcrt.h"
#include "platform/voice.h"
#include "platform/window.h"
#include "speech/engine_voice.h"
#include "speech/kxsapi.h"

namespace {

// One unit's voice. Its objects' classes: SpVoice {96749377-3391-11D2-9EE3-00C04F797396} and
// SpFileStream {947812B3-2AE1-4644-BA86-9E90DED7EC91} for the first pair, SpVoice
// {D941651C-44E6-4C17-BADF-C36826FC3424} and SpFileStream {3346EF73-0E05-4907-81AC-1F3547DA6FFE}
// for the second.
class Sapi5Voice {
 public:
  bool Open(int32_t voice, int32_t rate, const std::string& output_file) {
    if (voice_.is_open()) voice_.Close();
    // The voice object; without a speech engine it cannot be created.
    platform::VoiceSystem& voices = platform::Voices();
    if (!voices.Start()) return false;
    voice_count_ = static_cast<int32_t>(voices.ListVoices().size());
    if (voice_count_ == 0) return false;
    // A number outside the voices takes the first voice, and its normal rate with it.
    if (voice < 1 || voice > voice_count_) {
      voice = 1;
      rate = 0;
    }
    // What fails from here releases what was made and fails the open.
    std::unique_ptr<platform::Voice> token = voices.CreateVoice(static_cast<size_t>(voice - 1));
    if (token == nullptr) return false;
    token->SetRate(Sapi5RateToVoiceRate(rate));  // a rate the voice refuses is ignored
    voice_.SetDestination(output_file);
    if (!voice_.SetVoice(std::move(token))) return false;
    return true;
  }

  void Speak(const std::string& text) {
    // The caller waits until the voice is idle before it hands over the next text.
    if (!voice_.Speak(text.empty() ? std::string(" ") : text) || voice_.failed()) {
      platform::Windows().MessageBeep();
    }
  }

  // The speak-complete event: set while nothing is queued or playing.
  bool IsSpeaking() {
    voice_.Pump();
    if (!voice_.busy()) return false;
    // Blocks at the sound device wake a caller that waits for the next message when they come
    // back; without them (writing a file) the caller is woken to poll again. Posting while
    // blocks play would turn every such wait into a busy loop.
    if (!voice_.audio_queued()) PostSpeechWakeUp();
    return true;
  }

  // Purge, then one blank spoken in its place.
  void Stop() {
    voice_.Stop();
    voice_.Speak(" ");
    PauseMilliseconds(50);
  }

  void Close() {
    // No key ends this wait: the caller stops speech before it closes.
    while (IsSpeaking()) PauseMilliseconds(300);
    voice_.Close();
  }

  int32_t voice_count() const { return voice_count_; }

 private:
  EngineVoice voice_;
  int32_t voice_count_ = 0;
};

Sapi5Voice g_first;   // kxSapi5
Sapi5Voice g_second;  // KXSAPI54

}  // namespace

int Sapi5RateToVoiceRate(int32_t rate) {
  const double step = std::clamp<int32_t>(rate, -10, 10) / 10.0;
  const double end = step >= 0 ? platform::kVoiceRateMaximum : platform::kVoiceRateMinimum;
  const double words =
      platform::kVoiceRateNormal * std::pow(end / platform::kVoiceRateNormal, std::abs(step));
  return platform::ClampVoiceRate(static_cast<int>(std::lround(words)));
}

bool OpenSapi5Voice(int32_t voice, int32_t rate, int32_t, const std::string& output_file) {
  return g_first.Open(voice, rate, output_file);
}
void SpeakSapi5(const std::string& text) { g_first.Speak(text); }
bool IsSapi5Speaking() { return g_first.IsSpeaking(); }
void StopSapi5() { g_first.Stop(); }
void CloseSapi5Voice() { g_first.Close(); }
int32_t Sapi5VoiceCount() { return g_first.voice_count(); }

bool OpenSapi54Voice(int32_t voice, int32_t rate, int32_t, const std::string& output_file) {
  return g_second.Open(voice, rate, output_file);
}
void SpeakSapi54(const std::string& text) { g_second.Speak(text); }
bool IsSapi54Speaking() { return g_second.IsSpeaking(); }
void StopSapi54() { g_second.Stop(); }
void CloseSapi54Voice() { g_second.Close(); }
int32_t Sapi54VoiceCount() { return g_second.voice_count(); }
