// The SAPI 4 engine over the voice layer. The engine's notifications reach the two sinks as the
// voice speaks: a text started and done (the buffer sink), its audio started and stopped (the
// engine sink); the busy tests read what they counted.
#include "speech/kxsapi4.h"

#include <algorithm>
#include <memory>

#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/voice.h"
#include "speech/engine_voice.h"
#include "speech/kxsapi.h"
#include "wave/kxwav.h"

namespace {

int32_t g_pending_buffers = 0;
uint8_t g_audio_playing = 0;

// The buffer sink, passed with every text.
class TTSBufNotifySink {
 public:
  void TextDataDone() {
    if (--g_pending_buffers < 0) g_pending_buffers = 0;
  }
  void TextDataStarted() { ++g_pending_buffers; }
};

// The engine sink, registered with the engine.
class TTSNotifySink {
 public:
  void AudioStart() { g_audio_playing = 1; }
  void AudioStop() { g_audio_playing = 0; }
};

// The engine's side of the two sinks: what the voice reports, told to the sink it concerns.
class Sapi4Notifications : public EngineVoiceEvents {
 public:
  Sapi4Notifications(TTSBufNotifySink& buffer_sink, TTSNotifySink& engine_sink)
      : buffer_sink_(buffer_sink), engine_sink_(engine_sink) {}
  void TextStarted() override { buffer_sink_.TextDataStarted(); }
  void TextDone() override { buffer_sink_.TextDataDone(); }
  void AudioStarted() override { engine_sink_.AudioStart(); }
  void AudioStopped() override { engine_sink_.AudioStop(); }

 private:
  TTSBufNotifySink& buffer_sink_;
  TTSNotifySink& engine_sink_;
};

EngineVoice g_engine;
std::unique_ptr<TTSBufNotifySink> g_buffer_sink;
std::unique_ptr<TTSNotifySink> g_engine_sink;
std::unique_ptr<Sapi4Notifications> g_notifications;

// Whatever an open made so far, released: a failed open leaves nothing behind.
void ReleaseEngine() {
  g_engine.set_events(nullptr);
  g_engine.Close();
  g_notifications.reset();
  g_engine_sink.reset();
  g_buffer_sink.reset();
}

}  // namespace

int Sapi4SpeedToVoiceRate(int32_t words_per_minute) {
  return platform::ClampVoiceRate(words_per_minute);
}

int Sapi4PitchToVoicePitch(int32_t hertz) {
  const int32_t bounded = std::clamp<int32_t>(hertz, 0, 2 * platform::kVoicePitchMaximum);
  return platform::ClampVoicePitch(static_cast<int>(bounded / 2));
}

bool OpenSapi4Engine(int32_t voice, int32_t speed, int32_t pitch, const std::string& output_file) {
  if (g_engine.is_open()) ReleaseEngine();
  // Voice 0 is the first engine mode, and so is a negative number (which would select none).
  if (voice < 1) voice = 1;
  // The audio destination: the wave output, or the wave file (made with the voice, whose sample
  // rate its header gives).
  g_engine.SetDestination(output_file);
  // The enumerator and the voice-th mode of it; a number past the last mode selects none.
  platform::VoiceSystem& voices = platform::Voices();
  if (!voices.Start()) {
    ReleaseEngine();
    return false;
  }
  const size_t modes = voices.ListVoices().size();
  if (static_cast<size_t>(voice) > modes) {
    ReleaseEngine();
    return false;
  }
  std::unique_ptr<platform::Voice> engine = voices.CreateVoice(static_cast<size_t>(voice - 1));
  if (engine == nullptr) {
    ReleaseEngine();
    return false;
  }
  // The sinks, registered; then the attributes (their results are not looked at).
  g_buffer_sink = std::make_unique<TTSBufNotifySink>();
  g_engine_sink = std::make_unique<TTSNotifySink>();
  g_notifications = std::make_unique<Sapi4Notifications>(*g_buffer_sink, *g_engine_sink);
  if (speed != 0) engine->SetRate(Sapi4SpeedToVoiceRate(speed));
  if (pitch != 0) engine->SetPitch(Sapi4PitchToVoicePitch(pitch));
  if (!g_engine.SetVoice(std::move(engine))) {
    ReleaseEngine();
    return false;
  }
  g_engine.set_events(g_notifications.get());
  return true;
}

void SpeakSapi4(const std::string& text) {
  std::string spoken(platform::TrimBelow33(text));
  if (spoken.empty()) return;
  if (spoken.size() == 1 && spoken[0] >= '0' && spoken[0] <= '9') spoken += '.';
  if (!g_engine.is_open()) return;
  if (WaveStopOnKey != 0 && IsKeyWaiting()) return;
  // No fixed text block here: a text of any length is spoken whole, in pieces.
  if (g_pending_buffers > 0) PauseMilliseconds(20);
  if (!g_engine.Speak(spoken) || g_engine.failed()) StopSapi4();
}

bool IsSapi4Speaking(uint8_t mode) {
  g_engine.Pump();
  const bool busy = g_pending_buffers > 0 || (mode != 1 && g_audio_playing != 0);
  // Writing a file, nothing comes back from the device to wake a caller that waits for the
  // next message: it is woken to poll again (each poll writes a piece).
  if (busy && !g_engine.audio_queued()) PostSpeechWakeUp();
  return busy;
}

void StopSapi4() {
  if (g_audio_playing != 0 && g_engine.is_open()) {
    PauseMilliseconds(50);
    g_engine.Stop();
    PauseMilliseconds(150);
  }
  g_audio_playing = 0;
  g_pending_buffers = 0;
}

void CloseSapi4Engine() { ReleaseEngine(); }

int32_t Sapi4PendingBuffers() { return g_pending_buffers; }

bool Sapi4AudioPlaying() { return g_audio_playing != 0; }
