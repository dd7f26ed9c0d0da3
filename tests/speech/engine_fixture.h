// Shared by the engines' tests: the wave output on the fake sound device (blocks come back only
// when the test says) and the fake voice layer installed, with helpers that read what the
// device and the voice were given.
#ifndef ZENTAFLUX_TESTS_SPEECH_ENGINE_FIXTURE_H_
#define ZENTAFLUX_TESTS_SPEECH_ENGINE_FIXTURE_H_

#include <fstream>
#include <string>
#include <vector>

#include "platform/fake/fake_voice.h"
#include "platform/riff.h"
#include "speech/kxsapi.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {

// A wave file's format and samples as its header gives them; false when it is no wave file or
// holds fewer samples than its header says.
inline bool ReadWaveFile(const std::string& path, platform::WaveFileLayout& layout,
                         std::vector<int16_t>& samples) {
  std::ifstream file(path, std::ios::binary);
  if (!platform::ReadWaveFileLayout(file, layout)) return false;
  samples.resize(layout.data_size / 2);
  file.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
  return file.gcount() == static_cast<std::streamsize>(samples.size() * 2);
}

class EngineFixture : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    audio.set_complete_at_once(false);
    platform::SetVoiceSystem(&voices);
  }
  void TearDown() override {
    platform::SetVoiceSystem(nullptr);
    WaveFixture::TearDown();
  }

  // A text of `length` bytes: sentences of a few words.
  static std::string Sentences(size_t length) {
    static const std::string kSentence = "Uma frase de teste com palavras. ";
    std::string text;
    while (text.size() < length) text += kSentence;
    text.resize(length);
    return text;
  }

  // Gives back the device's blocks one at a time, each followed by the pump of a wait, until
  // nothing is queued (or `limit` blocks).
  void PlayOut(int limit = 1000000) {
    for (int i = 0; i < limit && audio.pending_count() > 0; ++i) {
      audio.CompleteBlocks(1);
      Pump();
    }
  }

  // The 16-bit samples written to the device, block after block.
  size_t SamplesAtDevice() const {
    size_t bytes = 0;
    for (const auto& block : audio.blocks()) {
      if (block.format.bits == 16) bytes += block.bytes.size();
    }
    return bytes / 2;
  }

  int WakeUpsPosted() const {
    int count = 0;
    for (const auto& m : ws.posted()) count += m.message == SpeechWakeUpMessage;
    return count;
  }

  platform::FakeVoiceSystem voices;
};

// For the facade's tests: whatever engine a test opened is played out and closed after it.
class FacadeFixture : public EngineFixture {
 protected:
  void TearDown() override {
    audio.set_complete_at_once(true);
    audio.CompleteBlocks();
    Pump();
    CloseSpeechEngine();
    EngineFixture::TearDown();
  }
};

}  // namespace zf_test

#endif  // ZENTAFLUX_TESTS_SPEECH_ENGINE_FIXTURE_H_
