// libespeak-ng is one engine per process with one current voice: each voice object makes its own
// voice, rate and pitch the engine's before it speaks, sending only what differs from what the
// engine has (whoever else in the process set it).
#include "platform/espeak/espeak_voices.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace platform {
namespace {

struct EngineState {
  bool tried = false;
  bool started = false;
  bool listed = false;
  std::vector<VoiceInfo> voices;
  const VoiceSampleSink* sink = nullptr;  // during Synthesize only
};

EngineState& Engine() {
  static EngineState state;
  return state;
}

// The synchronous mode's callback: only keeps the samples.
int CollectSamples(short* samples, int count, espeak_EVENT*) {
  const VoiceSampleSink* sink = Engine().sink;
  if (samples != nullptr && count > 0 && sink != nullptr) (*sink)(samples, count);
  return 0;
}

bool IsMbrolaVoice(const std::string& identifier) { return identifier.rfind("mb/", 0) == 0; }

// An MBROLA voice of espeak-ng speaks only when its database is installed where espeak-ng looks
// for it ("mb/mb-br4" needs the database br4).
bool MbrolaDatabaseInstalled(const std::string& identifier) {
  const std::string prefix = "mb/mb-";
  if (identifier.rfind(prefix, 0) != 0) return false;
  const std::string name = identifier.substr(prefix.size());
  std::error_code ec;
  for (const std::string& path :
       {"/usr/share/mbrola/" + name, "/usr/share/mbrola/" + name + "/" + name,
        "/usr/share/mbrola/voices/" + name}) {
    if (std::filesystem::is_regular_file(path, ec)) return true;
  }
  return false;
}

VoiceInfo Describe(const espeak_VOICE* voice) {
  VoiceInfo info;
  info.identifier = voice->identifier != nullptr ? voice->identifier : "";
  info.name = voice->name != nullptr ? voice->name : "";
  // The languages are a list of (priority byte, name); the first is the voice's own.
  if (voice->languages != nullptr && voice->languages[0] != 0) info.language = voice->languages + 1;
  std::transform(info.language.begin(), info.language.end(), info.language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return info;
}

class EspeakVoice : public Voice {
 public:
  explicit EspeakVoice(std::string identifier) : identifier_(std::move(identifier)) {}

  bool SetRate(int words_per_minute) override {
    rate_ = ClampVoiceRate(words_per_minute);
    return true;
  }
  bool SetPitch(int pitch) override {
    pitch_ = ClampVoicePitch(pitch);
    return true;
  }
  uint32_t SampleRate() override {
    if (!Apply()) return 0;
    const int rate = espeak_ng_GetSampleRate();
    return rate > 0 ? static_cast<uint32_t>(rate) : 0;
  }
  bool Synthesize(std::string_view text_utf8, const VoiceSampleSink& sink) override {
    if (!Apply()) return false;
    std::string text(text_utf8);
    std::replace(text.begin(), text.end(), '\0', ' ');  // a NUL would end the text early
    EngineState& engine = Engine();
    engine.sink = &sink;
    espeak_SetSynthCallback(&CollectSamples);
    // No espeakSSML, no espeakPHONEMES: the text is read as written.
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
    engine.sink = nullptr;
    return result == EE_OK;
  }

  // Makes this voice's voice, rate and pitch the engine's.
  bool Apply() {
    const espeak_VOICE* current = espeak_GetCurrentVoice();
    if (current == nullptr || current->identifier == nullptr ||
        identifier_ != current->identifier) {
      if (espeak_SetVoiceByName(identifier_.c_str()) != EE_OK) return false;
    }
    if (espeak_GetParameter(espeakRATE, 1) != rate_ &&
        espeak_SetParameter(espeakRATE, rate_, 0) != EE_OK) {
      return false;
    }
    return espeak_GetParameter(espeakPITCH, 1) == pitch_ ||
           espeak_SetParameter(espeakPITCH, pitch_, 0) == EE_OK;
  }

 private:
  std::string identifier_;
  int rate_ = kVoiceRateNormal;
  int pitch_ = kVoicePitchNormal;
};

}  // namespace

bool EspeakVoiceSystem::Start() {
  EngineState& engine = Engine();
  if (!engine.tried) {
    engine.tried = true;
    // Missing data makes the call fail instead of ending the program.
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    engine.started = rate > 0;
  }
  return engine.started;
}

std::vector<VoiceInfo> EspeakVoiceSystem::ListVoices() {
  EngineState& engine = Engine();
  if (!Start()) return {};
  if (!engine.listed) {
    engine.listed = true;
    // The plain list leaves out the MBROLA voices; the Portuguese ones come from a list by
    // language, when their database is installed.
    if (const espeak_VOICE** all = espeak_ListVoices(nullptr)) {
      for (const espeak_VOICE** v = all; *v != nullptr; ++v) {
        VoiceInfo info = Describe(*v);
        if (!IsMbrolaVoice(info.identifier)) engine.voices.push_back(std::move(info));
      }
    }
    espeak_VOICE portuguese{};
    portuguese.languages = "pt";
    if (const espeak_VOICE** found = espeak_ListVoices(&portuguese)) {
      for (const espeak_VOICE** v = found; *v != nullptr; ++v) {
        VoiceInfo info = Describe(*v);
        if (IsMbrolaVoice(info.identifier) && MbrolaDatabaseInstalled(info.identifier)) {
          engine.voices.push_back(std::move(info));
        }
      }
    }
    OrderVoices(engine.voices);
  }
  return engine.voices;
}

std::unique_ptr<Voice> EspeakVoiceSystem::CreateVoice(size_t index) {
  const std::vector<VoiceInfo> voices = ListVoices();
  if (index >= voices.size()) return nullptr;
  auto voice = std::make_unique<EspeakVoice>(voices[index].identifier);
  if (!voice->Apply()) return nullptr;
  return voice;
}

}  // namespace platform
