#include "speech/engine_voice.h"

#include <algorithm>

#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "wave/kxwav.h"

namespace {

constexpr size_t kSamplesPerBlock = 4096;  // one 8192-byte block of the wave output

// The voices that may be feeding the wave output (one engine is open at a time, but each
// engine unit has its own).
// Kept for the whole run: the engine units' voices are closed by their destructors at exit.
std::vector<EngineVoice*>& OpenVoices() {
  static auto* voices = new std::vector<EngineVoice*>;
  return *voices;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool EndsSentence(const std::string& text, size_t i) {
  if (IsLineEnd(text[i])) return true;
  const char c = text[i];
  const bool stop = c == '.' || c == '!' || c == '?' || c == ';' || c == ':';
  return stop && i + 1 < text.size() && (IsBlank(text[i + 1]) || IsLineEnd(text[i + 1]));
}

// A key stops speech to the sound device at once (the wave output's own rule); the queue is
// looked at without pumping, since this may run inside a dispatched message.
bool KeyStopsSpeech() { return WaveStopOnKey != 0 && KeyQueueCount() > 0; }

}  // namespace

size_t NextPieceEnd(const std::string& text, size_t from) {
  if (from >= text.size() || text.size() - from <= kMaxPiece) return text.size();
  const size_t limit = from + kMaxPiece;
  const size_t second_kilobyte = from + kMinPiece;
  for (size_t i = limit; i-- > second_kilobyte;) {
    if (EndsSentence(text, i)) return i + 1;
  }
  for (size_t i = limit; i-- > second_kilobyte;) {
    if (IsBlank(text[i])) return i + 1;
  }
  for (size_t i = second_kilobyte; i-- > from;) {
    if (EndsSentence(text, i) || IsBlank(text[i])) return i + 1;
  }
  return limit;
}

EngineVoice::~EngineVoice() { Close(); }

void EngineVoice::SetDestination(const std::string& output_file) { output_file_ = output_file; }

bool EngineVoice::SetVoice(std::unique_ptr<platform::Voice> voice) {
  const uint32_t rate = voice != nullptr ? voice->SampleRate() : 0;
  if (ToFile() && voice != nullptr &&
      !file_.Create(output_file_, platform::WaveFormat{rate, 16, 1})) {
    output_file_.clear();
    return false;
  }
  voice_ = std::move(voice);
  sample_rate_ = rate;
  failed_ = false;
  auto& open = OpenVoices();
  if (voice_ != nullptr && std::find(open.begin(), open.end(), this) == open.end()) {
    open.push_back(this);
    WaveFeederHook.block_done = &EngineVoice::PumpOpenVoices;
    WaveFeederHook.stopped = &EngineVoice::StopOpenVoices;
  }
  return true;
}

bool EngineVoice::Speak(const std::string& text) {
  if (voice_ == nullptr) return false;
  failed_ = false;
  texts_.push_back(text);
  Pump();
  return true;
}

void EngineVoice::Pump() {
  if (pumping_ || voice_ == nullptr) return;
  pumping_ = true;
  bool synthesized = false;
  for (;;) {
    if (stop_requested_ || (!ToFile() && KeyStopsSpeech())) {
      DropEverything();
      break;
    }
    if (!Deliver()) {
      if (stop_requested_) continue;  // the wave output stopped while it was being fed
      break;
    }
    if (texts_.empty()) break;
    if (offset_ < texts_.front().size()) {
      // One piece a call once sound is on its way: the blocks' return (or the caller's next
      // poll) brings the next call, so a long text never holds the program for long.
      if (synthesized && (ToFile() || QueuedWaveBlocks() > 0)) break;
      SynthesizePiece();
      synthesized = true;
      continue;
    }
    texts_.pop_front();
    offset_ = 0;
    if (text_started_) {
      text_started_ = false;
      if (events_ != nullptr) events_->TextDone();
    }
  }
  if (texts_.empty() && sent_ == samples_.size() && (ToFile() || QueuedWaveBlocks() == 0)) {
    EndAudio();
  }
  pumping_ = false;
}

void EngineVoice::SynthesizePiece() {
  const std::string& text = texts_.front();
  if (!text_started_) {
    text_started_ = true;
    if (events_ != nullptr) events_->TextStarted();
  }
  const size_t end = NextPieceEnd(text, offset_);
  const std::string piece =
      platform::Cp1252ToUtf8(std::string_view(text).substr(offset_, end - offset_));
  offset_ = end;
  samples_.clear();
  sent_ = 0;
  const platform::VoiceSampleSink keep = [this](const int16_t* samples, size_t count) {
    samples_.insert(samples_.end(), samples, samples + count);
  };
  if (!voice_->Synthesize(piece, keep)) {
    // The rest of a text the voice cannot say is dropped with it.
    failed_ = true;
    offset_ = text.size();
  }
}

bool EngineVoice::Deliver() {
  if (sent_ >= samples_.size()) {
    samples_.clear();
    sent_ = 0;
    return true;
  }
  if (ToFile()) {
    if (!audio_started_) {
      audio_started_ = true;
      if (events_ != nullptr) events_->AudioStarted();
    }
    if (!file_.Append(samples_.data() + sent_, (samples_.size() - sent_) * sizeof(int16_t))) {
      failed_ = true;
    }
    sent_ = samples_.size();
    return true;
  }
  // The voice's own speed: the wave output's speed modes are for the family's sounds.
  const uint8_t quick = WaveQuickMode, cut = WaveCutMode;
  WaveQuickMode = WaveCutMode = 0;
  while (sent_ < samples_.size() && QueuedWaveBlocks() < WaveBlockLimit() && !stop_requested_) {
    if (!audio_started_) {
      audio_started_ = true;
      if (events_ != nullptr) events_->AudioStarted();
    }
    const size_t count = std::min(kSamplesPerBlock, samples_.size() - sent_);
    const uint16_t result =
        PlayPcmData(reinterpret_cast<const uint8_t*>(samples_.data() + sent_),
                    static_cast<uint32_t>(count * sizeof(int16_t)), sample_rate_, 16, 1);
    sent_ += count;
    if (result != 0) {
      // No device: the text cannot be heard, and must not keep anyone waiting.
      failed_ = true;
      stop_requested_ = true;
    }
  }
  WaveQuickMode = quick;
  WaveCutMode = cut;
  return sent_ >= samples_.size();
}

void EngineVoice::EndAudio() {
  if (!audio_started_) return;
  audio_started_ = false;
  if (events_ != nullptr) events_->AudioStopped();
}

void EngineVoice::DropEverything() {
  const bool had_sound = audio_started_ && !ToFile();
  samples_.clear();
  sent_ = 0;
  texts_.clear();
  offset_ = 0;
  if (text_started_) {
    text_started_ = false;
    if (events_ != nullptr) events_->TextDone();
  }
  EndAudio();
  // Dropped first: the blocks given back must find nothing more to queue.
  if (had_sound && QueuedWaveBlocks() > 0) StopWavePlayback();
  stop_requested_ = false;  // this stop's own notice
}

bool EngineVoice::busy() const {
  return !texts_.empty() || sent_ < samples_.size() || audio_started_;
}

bool EngineVoice::audio_queued() const {
  return !ToFile() && audio_started_ && QueuedWaveBlocks() > 0;
}

void EngineVoice::Stop() {
  if (pumping_) {
    stop_requested_ = true;
    return;
  }
  pumping_ = true;
  DropEverything();
  pumping_ = false;
}

void EngineVoice::Close() {
  // Nothing handed to a file is lost: what is still queued is written first.
  while (ToFile() && voice_ != nullptr && busy() && !pumping_) Pump();
  if (voice_ != nullptr) Stop();
  if (file_.is_open() && !file_.Complete()) failed_ = true;
  output_file_.clear();
  voice_.reset();
  auto& open = OpenVoices();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  if (open.empty()) WaveFeederHook = WaveFeeder{};
}

void EngineVoice::PumpOpenVoices() {
  for (EngineVoice* voice : std::vector<EngineVoice*>(OpenVoices())) voice->Pump();
}

void EngineVoice::StopOpenVoices() {
  for (EngineVoice* voice : std::vector<EngineVoice*>(OpenVoices())) {
    if (!voice->ToFile()) voice->Stop();
  }
}
