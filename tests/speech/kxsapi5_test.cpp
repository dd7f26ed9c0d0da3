// The SAPI 5 voice on the fake voice layer: which voice and rate an open gives, the rate table,
// what the busy test answers and posts, stopping, closing, and the opens that fail.
#include "speech/kxsapi5.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

class Sapi5Test : public EngineFixture {
 protected:
  void TearDown() override {
    audio.set_complete_at_once(true);
    audio.CompleteBlocks();
    CloseSapi5Voice();
    CloseSapi54Voice();
    EngineFixture::TearDown();
  }
};

TEST(Sapi5RateTest, MinusTenToTenSpanTheEnginesWordsPerMinute) {
  const struct {
    int32_t rate;
    int words;
  } cases[] = {{-30, 80}, {-10, 80}, {-5, 118}, {-1, 162}, {0, 175},
               {1, 192},  {5, 281},  {10, 450}, {11, 450}, {1000, 450}};
  for (const auto& c : cases) EXPECT_EQ(Sapi5RateToVoiceRate(c.rate), c.words) << c.rate;
  for (int32_t rate = -10; rate < 10; ++rate) {
    EXPECT_LT(Sapi5RateToVoiceRate(rate), Sapi5RateToVoiceRate(rate + 1)) << rate;
  }
}

TEST_F(Sapi5Test, VoiceNumberAndRateOfAnOpen) {
  // Three voices; a number outside them takes the first at its normal rate.
  const struct {
    int32_t voice, rate;
    size_t index;
    int words;
  } cases[] = {{1, 5, 0, 281}, {2, -5, 1, 118}, {3, 0, 2, 175},
               {0, 5, 0, 175}, {4, 5, 0, 175},  {-1, 10, 0, 175}};
  for (const auto& c : cases) {
    voices.ClearSpoken();
    ASSERT_TRUE(OpenSapi5Voice(c.voice, c.rate, 7, "")) << c.voice;
    EXPECT_EQ(Sapi5VoiceCount(), 3);
    SpeakSapi5("Oi.");
    ASSERT_EQ(voices.spoken().size(), 1u);
    EXPECT_EQ(voices.spoken()[0].voice, c.index) << c.voice;
    EXPECT_EQ(voices.spoken()[0].rate, c.words) << c.voice;
    EXPECT_EQ(voices.spoken()[0].pitch, platform::kVoicePitchNormal) << "the pitch is not used";
    audio.CompleteBlocks();
    Pump();
    CloseSapi5Voice();
  }
}

TEST_F(Sapi5Test, IdleAfterTheOpenAndBusyWithoutSpinning) {
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ""));
  EXPECT_FALSE(IsSapi5Speaking()) << "the speak-complete event is set after the open";
  EXPECT_EQ(WakeUpsPosted(), 0);
  SpeakSapi5(Sentences(3000));
  // Blocks are at the device: their return wakes a waiting caller, so no wake-up is posted.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsSapi5Speaking());
  EXPECT_EQ(WakeUpsPosted(), 0);
  PlayOut();
  EXPECT_FALSE(IsSapi5Speaking()) << "set again once everything has played";
  EXPECT_EQ(WakeUpsPosted(), 0);
}

TEST_F(Sapi5Test, AnEmptyTextSpeaksOneBlank) {
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ""));
  SpeakSapi5("");
  ASSERT_EQ(voices.spoken().size(), 1u);
  EXPECT_EQ(voices.spoken()[0].text, " ");
}

TEST_F(Sapi5Test, StopPurgesThenSpeaksOneBlankAndPauses) {
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ""));
  SpeakSapi5(Sentences(6000));
  const uint64_t slept = clock.total_slept();
  StopSapi5();
  EXPECT_EQ(clock.total_slept() - slept, 50u);
  EXPECT_EQ(voices.spoken().back().text, " ");
  PlayOut();
  EXPECT_EQ(voices.spoken().size(), 2u) << "the long text's other pieces were dropped";
  EXPECT_FALSE(IsSapi5Speaking());
  // Idle, the stop still sends its blank.
  StopSapi5();
  EXPECT_EQ(voices.spoken().size(), 3u);
}

TEST_F(Sapi5Test, AFailedSpeakBeepsAndDropsTheText) {
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ""));
  voices.set_synthesis_fails(true);
  SpeakSapi5("Bom dia.");
  EXPECT_EQ(ws.beeps(), 1);
  EXPECT_FALSE(IsSapi5Speaking());
}

TEST_F(Sapi5Test, CloseWaitsUntilTheVoiceHasFinished) {
  audio.set_complete_at_once(true);
  voices.set_samples_per_character(4);
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, ""));
  const std::string text = Sentences(8000);
  SpeakSapi5(text);
  CloseSapi5Voice();
  EXPECT_EQ(voices.AllSpoken(), text);
  EXPECT_EQ(voices.live_voices(), 0);
}

TEST_F(Sapi5Test, FailedOpensReleaseWhatTheyMade) {
  voices.set_start_fails(true);
  EXPECT_FALSE(OpenSapi5Voice(1, 0, 0, "")) << "no speech engine";
  voices.set_start_fails(false);
  voices.set_voices({});
  EXPECT_FALSE(OpenSapi5Voice(1, 0, 0, "")) << "no voice installed";
  EXPECT_EQ(Sapi5VoiceCount(), 0);
  voices = platform::FakeVoiceSystem();
  voices.set_create_fails(true);
  EXPECT_FALSE(OpenSapi5Voice(1, 0, 0, "")) << "the voice cannot be loaded";
  voices.set_create_fails(false);
  EXPECT_FALSE(OpenSapi5Voice(1, 0, 0, (dir_ / "no-such-folder" / "out.wav").string()))
      << "the file cannot be made";
  EXPECT_EQ(voices.live_voices(), 0);
  EXPECT_FALSE(IsSapi5Speaking());
  // A refused rate is ignored.
  voices.set_rate_fails(true);
  EXPECT_TRUE(OpenSapi5Voice(1, 5, 0, ""));
}

TEST_F(Sapi5Test, TheTwoUnitsKeepTheirOwnVoice) {
  ASSERT_TRUE(OpenSapi54Voice(2, 0, 0, ""));
  SpeakSapi54("Oi.");
  EXPECT_TRUE(IsSapi54Speaking());
  EXPECT_FALSE(IsSapi5Speaking());
  EXPECT_EQ(voices.spoken().back().voice, 1u);
  StopSapi54();
  PlayOut();
  EXPECT_FALSE(IsSapi54Speaking());
}

// Into a wave file the whole text goes, a piece at each poll, whatever key is waiting; the
// header gets the voice's format and the sizes, and nothing reaches the sound device.
TEST_F(Sapi5Test, AWaveFileGetsTheWholeTextWithItsSizes) {
  const std::string file = (dir_ / "saida.wav").string();
  const std::string text = Sentences(10000);
  ASSERT_TRUE(OpenSapi5Voice(1, 0, 0, file));
  ws.TypeText("k");
  SpeakSapi5(text);
  int polls = 0;
  while (IsSapi5Speaking() && polls < 1000) ++polls;
  EXPECT_GE(polls, 3) << "one piece a poll";
  EXPECT_GE(WakeUpsPosted(), polls) << "no block comes back to wake a waiting caller";
  EXPECT_GE(voices.spoken().size(), 5u);
  EXPECT_TRUE(audio.blocks().empty());
  CloseSapi5Voice();
  platform::WaveFileLayout layout;
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadWaveFile(file, layout, samples));
  EXPECT_EQ(layout.format.rate, 22050u);
  EXPECT_EQ(layout.format.bits, 16);
  EXPECT_EQ(layout.format.channels, 1);
  ASSERT_EQ(samples.size(), text.size() * 100);
  EXPECT_EQ(samples.front(), platform::FakeVoiceSystem::SampleOf(text.front()));
  EXPECT_EQ(samples.back(), platform::FakeVoiceSystem::SampleOf(text.back()));
  EXPECT_EQ(std::filesystem::file_size(file), platform::kWaveHeaderSize + text.size() * 200);
}

// Closing right after a text still writes all of it: nothing handed to a file is lost.
TEST_F(Sapi5Test, ClosingCompletesTheWaveFileFirst) {
  const std::string file = (dir_ / "saida.wav").string();
  ASSERT_TRUE(OpenSapi54Voice(2, 0, 0, file));
  SpeakSapi54(Sentences(4000));
  CloseSapi54Voice();
  platform::WaveFileLayout layout;
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadWaveFile(file, layout, samples));
  EXPECT_EQ(samples.size(), 4000u * 100);
}

}  // namespace
}  // namespace zf_test
