// The SAPI 5 voice over the real libespeak-ng writing a wave file: a sentence is heard in it
// (not silence) and lasts about as long as espeak-ng's own command makes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/espeak/espeak_voices.h"
#include "speech/kxsapi5.h"
#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

const char kSentence[] = "Bem-vindo ao Zentaflux. Digite um texto e tecle ENTER para ouvi-lo.";

class EspeakEngineTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (!espeak.Start()) GTEST_SKIP() << "espeak-ng cannot start (package espeak-ng-data)";
    platform::SetVoiceSystem(&espeak);
  }
  platform::EspeakVoiceSystem espeak;
};

// Seconds of sound in a wave file, and the share of its samples that are not near silence.
struct Heard {
  double seconds = 0, loud_share = 0;
};
Heard Hear(const std::string& path) {
  platform::WaveFileLayout layout;
  std::vector<int16_t> samples;
  Heard heard;
  if (!ReadWaveFile(path, layout, samples) || layout.format.rate == 0 || samples.empty()) {
    return heard;
  }
  size_t loud = 0;
  for (int16_t s : samples) loud += std::abs(s) > 1000;
  heard.seconds = static_cast<double>(samples.size()) / layout.format.rate;
  heard.loud_share = static_cast<double>(loud) / samples.size();
  return heard;
}

TEST_F(EspeakEngineTest, ASentenceIntoAWaveFileIsAsLongAsEspeakNgsOwn) {
  const std::string ours = (dir_ / "voz.wav").string();
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ours));
  SpeakSapi5(kSentence);
  while (IsSapi5Speaking()) {
  }
  CloseSapi5Voice();
  const Heard heard = Hear(ours);
  EXPECT_GT(heard.seconds, 2.0);
  EXPECT_GT(heard.loud_share, 0.25);

  // The same sentence, voice and rate through espeak-ng's command (a line of the test's own).
  const std::string theirs = (dir_ / "espeak.wav").string();
  const std::string command =
      "espeak-ng -v roa/pt-BR -s 175 -w '" + theirs + "' '" + kSentence + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no espeak-ng command";
  const Heard reference = Hear(theirs);
  ASSERT_GT(reference.seconds, 0);
  EXPECT_NEAR(heard.seconds, reference.seconds, 0.1 * reference.seconds);
}

}  // namespace
}  // namespace zf_test
