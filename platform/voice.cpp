// The current voice layer and what every backend of it shares: the clamps and the order in
// which voices are numbered.
#include "platform/voice.h"

#include <algorithm>
#include <tuple>

namespace platform {
namespace {

// No speech engine installed: every open of a voice fails, and the family voice speaks.
class NoVoices : public VoiceSystem {
 public:
  bool Start() override { return false; }
  std::vector<VoiceInfo> ListVoices() override { return {}; }
  std::unique_ptr<Voice> CreateVoice(size_t) override { return nullptr; }
};

NoVoices g_no_voices;
VoiceSystem* g_voices = &g_no_voices;

bool IsMbrola(const VoiceInfo& voice) { return voice.identifier.rfind("mb/", 0) == 0; }

int Group(const VoiceInfo& voice) {
  if (voice.language == "pt-br") return IsMbrola(voice) ? 1 : 0;
  if (voice.language == "pt" || voice.language.rfind("pt-", 0) == 0) return 2;
  return 3;
}

}  // namespace

int ClampVoiceRate(int words_per_minute) {
  return std::clamp(words_per_minute, kVoiceRateMinimum, kVoiceRateMaximum);
}

int ClampVoicePitch(int pitch) { return std::clamp(pitch, kVoicePitchMinimum, kVoicePitchMaximum); }

void OrderVoices(std::vector<VoiceInfo>& voices) {
  std::stable_sort(voices.begin(), voices.end(), [](const VoiceInfo& a, const VoiceInfo& b) {
    return std::forward_as_tuple(Group(a), a.identifier) <
           std::forward_as_tuple(Group(b), b.identifier);
  });
}

VoiceSystem& Voices() { return *g_voices; }

void SetVoiceSystem(VoiceSystem* voices) { g_voices = voices != nullptr ? voices : &g_no_voices; }

}  // namespace platform
