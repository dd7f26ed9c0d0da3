// The voice layer over libespeak-ng: the engine started once per process in synchronous mode
// (its samples come back through a callback on the caller's thread, never through its own
// playback), its voices numbered Brazilian Portuguese first, texts spoken without markup or
// phoneme input.
#ifndef ZENTAFLUX_PLATFORM_ESPEAK_ESPEAK_VOICES_H_
#define ZENTAFLUX_PLATFORM_ESPEAK_ESPEAK_VOICES_H_

#include <memory>
#include <vector>

#include "platform/voice.h"

namespace platform {

class EspeakVoiceSystem : public VoiceSystem {
 public:
  bool Start() override;
  std::vector<VoiceInfo> ListVoices() override;
  std::unique_ptr<Voice> CreateVoice(size_t index) override;
};

}  // namespace platform

#endif  // ZENTAFLUX_PLATFORM_ESPEAK_ESPEAK_VOICES_H_
