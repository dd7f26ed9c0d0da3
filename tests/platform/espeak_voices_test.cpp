// The voice layer over the real libespeak-ng: how its voices are numbered, and what it says.
#include "platform/espeak/espeak_voices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace platform {
namespace {

// Samples of a text, and how many of them are not near silence.
struct Heard {
  size_t samples = 0, loud = 0;
};
Heard Say(Voice& voice, const std::string& text) {
  Heard heard;
  EXPECT_TRUE(voice.Synthesize(text, [&](const int16_t* samples, size_t count) {
    heard.samples += count;
    for (size_t i = 0; i < count; ++i) heard.loud += std::abs(samples[i]) > 1000;
  }));
  return heard;
}

class EspeakVoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // libespeak-ng's audio output looks for a sound server; without a session's runtime folder
    // it would leave a pulse-* folder in the temporary folder.
    env.Set("XDG_RUNTIME_DIR", runtime_home.path());
    if (!voices.Start()) GTEST_SKIP() << "espeak-ng cannot start (package espeak-ng-data)";
  }
  zftest::TempFolder runtime_home{"zf-run-"};
  zftest::ScopedEnv env;
  EspeakVoiceSystem voices;
};

TEST_F(EspeakVoicesTest, BrazilianPortugueseIsVoiceOne) {
  const std::vector<VoiceInfo> list = voices.ListVoices();
  ASSERT_GT(list.size(), 10u);
  EXPECT_EQ(list[0].identifier, "roa/pt-BR");
  EXPECT_EQ(list[0].language, "pt-br");
  // The installed MBROLA Brazilian voice comes next, then the other Portuguese voices.
  size_t next = 1;
  if (std::filesystem::exists("/usr/share/mbrola/br4/br4")) {
    EXPECT_EQ(list[next++].identifier, "mb/mb-br4");
  }
  EXPECT_EQ(list[next].identifier, "roa/pt");
  for (const VoiceInfo& v : list) EXPECT_NE(v.identifier, "mb/mb-br1") << "not installed";
  // The same numbering every time.
  EXPECT_EQ(voices.ListVoices().size(), list.size());
  EXPECT_EQ(voices.ListVoices().back().identifier, list.back().identifier);
}

TEST_F(EspeakVoicesTest, ASentenceIsSpokenAndMarkupIsReadAsWritten) {
  std::unique_ptr<Voice> voice = voices.CreateVoice(0);
  ASSERT_NE(voice, nullptr);
  ASSERT_GT(voice->SampleRate(), 8000u);
  const Heard sentence = Say(*voice, "Bem-vindo ao Zentaflux.");
  // About a second and a half at the normal rate, most of it voiced.
  EXPECT_GT(sentence.samples, voice->SampleRate());
  EXPECT_LT(sentence.samples, 4 * voice->SampleRate());
  EXPECT_GT(sentence.loud, sentence.samples / 4);
  // Markup and phoneme brackets are text: they are spoken, and take longer than the word.
  const Heard word = Say(*voice, "negrito");
  EXPECT_GT(Say(*voice, "<b>negrito</b>").samples, word.samples * 3 / 2);
  EXPECT_GT(Say(*voice, "[[negrito]]").samples, word.samples);
  // A faster voice says it in less time.
  ASSERT_TRUE(voice->SetRate(kVoiceRateMaximum));
  EXPECT_LT(Say(*voice, "Bem-vindo ao Zentaflux.").samples, sentence.samples * 2 / 3);
}

TEST_F(EspeakVoicesTest, VoicesKeepTheirOwnSettings) {
  std::unique_ptr<Voice> slow = voices.CreateVoice(0);
  std::unique_ptr<Voice> fast = voices.CreateVoice(0);
  ASSERT_TRUE(slow && fast);
  slow->SetRate(kVoiceRateMinimum);
  fast->SetRate(kVoiceRateMaximum);
  const size_t slow_samples = Say(*slow, "Um dois tres quatro.").samples;
  const size_t fast_samples = Say(*fast, "Um dois tres quatro.").samples;
  EXPECT_GT(slow_samples, fast_samples * 2);
  EXPECT_EQ(voices.CreateVoice(voices.ListVoices().size()), nullptr);
}

}  // namespace
}  // namespace platform
