// What the SAPI 4 engine and the SAPI 5 voices share: a voice of the voice layer speaking
// asynchronously from its callers' view on the one program thread. A text is queued and spoken
// in pieces of one or two kilobytes cut at a sentence end or a blank; a piece is synthesized
// only when the one before it has gone to its destination, so a long text never has its whole
// audio in memory. The destination is the wave output (fed as it gives blocks back, so speech
// goes on while the program waits for a key, and a waiting key or a stop of the wave output
// stops it at once) or a wave file (the whole text, keys or not, a piece at each poll).
#ifndef ZENTAFLUX_SPEECH_ENGINE_VOICE_H_
#define ZENTAFLUX_SPEECH_ENGINE_VOICE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/riff.h"
#include "platform/voice.h"

// Where a text's piece ends: the whole rest when it is at most kMaxPiece bytes; else after the
// last sentence end (".", "!", "?", ";" or ":" before a blank, or a line end) in the piece's
// second kilobyte, else after its last blank there, else after the last sentence end or blank
// before, else at kMaxPiece bytes.
inline constexpr size_t kMinPiece = 1024;
inline constexpr size_t kMaxPiece = 2048;
size_t NextPieceEnd(const std::string& text, size_t from);

// What happens to the texts a voice speaks: the SAPI 4 engine's notification sinks.
class EngineVoiceEvents {
 public:
  virtual ~EngineVoiceEvents() = default;
  virtual void TextStarted() = 0;   // a text's first piece is being synthesized
  virtual void TextDone() = 0;      // its last samples went to the destination (or it was dropped)
  virtual void AudioStarted() = 0;  // the first samples went to the destination
  virtual void AudioStopped() = 0;  // the destination has played (or written) them all
};

class EngineVoice {
 public:
  EngineVoice() = default;
  EngineVoice(const EngineVoice&) = delete;
  EngineVoice& operator=(const EngineVoice&) = delete;
  ~EngineVoice();

  // The destination: the wave output when the name is empty, else a wave file of that name
  // (the system's bytes), made by SetVoice once the voice's sample rate is known.
  void SetDestination(const std::string& output_file);
  // The voice that speaks (owned until Close). False, with nothing kept, when the wave file
  // cannot be created.
  bool SetVoice(std::unique_ptr<platform::Voice> voice);
  platform::Voice* voice() const { return voice_.get(); }
  bool is_open() const { return voice_ != nullptr; }
  void set_events(EngineVoiceEvents* events) { events_ = events; }

  // Queues a Windows-1252 text behind the ones still speaking and speaks what it can at once.
  // False (and nothing queued) when no voice is open.
  bool Speak(const std::string& text);
  // Speaks what comes next: queues samples while the wave output has free blocks, synthesizes
  // the next piece when the last one is gone. Called by the busy tests and after each block the
  // wave output gives back.
  void Pump();
  // A text is waiting or being spoken, or its sound is still at the wave output.
  bool busy() const;
  // Blocks of this voice are at the wave output (their return wakes a waiting caller).
  bool audio_queued() const;
  // Drops every text and sample and stops the sound at the wave output.
  void Stop();
  // Stops the sound and releases the voice; a wave file first gets the rest of what was handed
  // to it, then its sizes.
  void Close();
  // The last text or file write failed (the voice said so, or the file could not be written).
  bool failed() const { return failed_; }

 private:
  bool ToFile() const { return !output_file_.empty(); }
  bool Deliver();  // false while samples are left that the destination cannot take yet
  void SynthesizePiece();
  void DropEverything();
  void EndAudio();
  static void PumpOpenVoices();
  static void StopOpenVoices();

  std::unique_ptr<platform::Voice> voice_;
  EngineVoiceEvents* events_ = nullptr;
  std::string output_file_;
  platform::WaveFileWriter file_;
  uint32_t sample_rate_ = 0;

  std::deque<std::string> texts_;  // the first one is being spoken
  size_t offset_ = 0;              // where its next piece begins
  bool text_started_ = false;      // TextStarted told for the first one
  std::vector<int16_t> samples_;   // the current piece's, from `sent_` on not yet delivered
  size_t sent_ = 0;
  bool audio_started_ = false;
  bool pumping_ = false;
  bool stop_requested_ = false;  // the wave output was stopped while this voice fed it
  bool failed_ = false;
};

#endif  // ZENTAFLUX_SPEECH_ENGINE_VOICE_H_
