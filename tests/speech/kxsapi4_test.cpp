// The SAPI 4 engine on the fake voice layer: engine modes by number, speed and pitch, the texts
// it sends, the two busy modes as its sinks count them, stopping, and the opens that fail.
#include "speech/kxsapi4.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

class Sapi4Test : public EngineFixture {
 protected:
  void TearDown() override {
    audio.set_complete_at_once(true);
    audio.CompleteBlocks();
    Pump();
    StopSapi4();
    CloseSapi4Engine();
    EngineFixture::TearDown();
  }
};

TEST(Sapi4UnitsTest, SpeedInWordsPerMinuteAndPitchInHertz) {
  const struct {
    int32_t given;
    int rate, pitch;
  } cases[] = {{-5, 80, 0},     {20, 80, 10},    {100, 100, 50},  {175, 175, 87},
               {200, 200, 100}, {450, 450, 100}, {9999, 450, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(Sapi4SpeedToVoiceRate(c.given), c.rate) << c.given;
    EXPECT_EQ(Sapi4PitchToVoicePitch(c.given), c.pitch) << c.given;
  }
}

TEST_F(Sapi4Test, EngineModesByNumber) {
  // Three modes: 0 and a negative number are the first; one past the last opens none.
  const struct {
    int32_t voice;
    bool opens;
    size_t index;
  } cases[] = {{0, true, 0}, {1, true, 0}, {-3, true, 0}, {3, true, 2}, {4, false, 0}};
  for (const auto& c : cases) {
    voices.ClearSpoken();
    EXPECT_EQ(OpenSapi4Engine(c.voice, 0, 0, ""), c.opens) << c.voice;
    if (!c.opens) {
      EXPECT_EQ(voices.live_voices(), 0) << "a failed open keeps nothing";
      continue;
    }
    SpeakSapi4("Oi.");
    ASSERT_EQ(voices.spoken().size(), 1u);
    EXPECT_EQ(voices.spoken()[0].voice, c.index) << c.voice;
    PlayOut();
    CloseSapi4Engine();
  }
}

TEST_F(Sapi4Test, SpeedAndPitchAreSetOnlyWhenGiven) {
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  SpeakSapi4("Oi.");
  EXPECT_EQ(voices.spoken().back().rate, platform::kVoiceRateNormal);
  EXPECT_EQ(voices.spoken().back().pitch, platform::kVoicePitchNormal);
  PlayOut();
  CloseSapi4Engine();
  ASSERT_TRUE(OpenSapi4Engine(1, 250, 160, ""));
  SpeakSapi4("Oi.");
  EXPECT_EQ(voices.spoken().back().rate, 250);
  EXPECT_EQ(voices.spoken().back().pitch, 80);
}

TEST_F(Sapi4Test, WhatIsSent) {
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  SpeakSapi4("7");
  SpeakSapi4(" \t\r\n ");
  SpeakSapi4("  ol\xE1 ");
  ASSERT_EQ(voices.spoken().size(), 2u) << "blanks send nothing";
  EXPECT_EQ(voices.spoken()[0].text, "7.");
  EXPECT_EQ(voices.spoken()[1].text, "ol\xC3\xA1") << "trimmed, as UTF-8";
  // With a key waiting nothing is sent and the key stays.
  PlayOut();
  ws.TypeText("k");
  SpeakSapi4("Nada.");
  EXPECT_EQ(voices.spoken().size(), 2u);
  EXPECT_EQ(KeyQueueCount(), 1);
}

TEST_F(Sapi4Test, ATextOfAnyLengthIsSpokenWhole) {
  // Longer than the engine's 64000-byte text block: spoken in pieces, nothing cut.
  voices.set_samples_per_character(1);
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  const std::string text = Sentences(70000);
  SpeakSapi4(text + " ");
  while (IsSapi4Speaking(0)) {
    audio.CompleteBlocks();
    Pump();
  }
  EXPECT_EQ(voices.AllSpoken(), text);
  for (const auto& piece : voices.spoken()) EXPECT_LE(piece.text.size(), 2048u);
}

TEST_F(Sapi4Test, ModeOneIsTheTextModeZeroAlsoItsAudio) {
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  EXPECT_FALSE(IsSapi4Speaking(1)) << "idle after the open";
  SpeakSapi4("Bom dia.");
  // The whole text went to the device; its end still plays.
  EXPECT_EQ(Sapi4PendingBuffers(), 0);
  EXPECT_FALSE(IsSapi4Speaking(1));
  EXPECT_TRUE(IsSapi4Speaking(0));
  PlayOut();
  EXPECT_FALSE(IsSapi4Speaking(0));
  EXPECT_FALSE(Sapi4AudioPlaying());
  // A long text is pending while its pieces are still to be made.
  SpeakSapi4(Sentences(6000));
  EXPECT_EQ(Sapi4PendingBuffers(), 1);
  EXPECT_TRUE(IsSapi4Speaking(1));
}

TEST_F(Sapi4Test, StopClearsTheCountsAndPausesOnlyWhenAudioPlays) {
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  uint64_t slept = clock.total_slept();
  StopSapi4();
  EXPECT_EQ(clock.total_slept(), slept) << "no audio: only the counts are cleared";
  SpeakSapi4(Sentences(6000));
  ASSERT_TRUE(Sapi4AudioPlaying());
  slept = clock.total_slept();
  StopSapi4();
  EXPECT_EQ(clock.total_slept() - slept, 200u);
  EXPECT_EQ(Sapi4PendingBuffers(), 0);
  EXPECT_FALSE(IsSapi4Speaking(0));
  EXPECT_EQ(audio.pending_count(), 0u);
  EXPECT_EQ(voices.spoken().size(), 1u) << "the rest of the text is dropped";
}

TEST_F(Sapi4Test, AStoppedWaveOutputEndsTheTextAsTheSinksSeeIt) {
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, ""));
  SpeakSapi4(Sentences(6000));
  StopWavePlayback();
  EXPECT_EQ(Sapi4PendingBuffers(), 0);
  EXPECT_FALSE(Sapi4AudioPlaying());
}

// A wave file as the destination: the sinks see the text and its audio start and stop as the
// busy tests write it, and the file holds it all.
TEST_F(Sapi4Test, IntoAWaveFileTheSinksCountAsForTheDevice) {
  const std::string file = (dir_ / "saida.wav").string();
  ASSERT_TRUE(OpenSapi4Engine(1, 0, 0, file));
  SpeakSapi4(Sentences(3000));
  EXPECT_EQ(Sapi4PendingBuffers(), 1);
  EXPECT_TRUE(Sapi4AudioPlaying());
  while (IsSapi4Speaking(0)) {
  }
  EXPECT_EQ(Sapi4PendingBuffers(), 0);
  EXPECT_FALSE(Sapi4AudioPlaying());
  EXPECT_TRUE(audio.blocks().empty());
  CloseSapi4Engine();
  platform::WaveFileLayout layout;
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadWaveFile(file, layout, samples));
  EXPECT_EQ(samples.size(), 3000u * 100);
}

TEST_F(Sapi4Test, FailedOpensReleaseWhatTheyMade) {
  const std::string file = (dir_ / "saida.wav").string();
  voices.set_start_fails(true);
  EXPECT_FALSE(OpenSapi4Engine(1, 0, 0, file)) << "no enumerator";
  voices.set_start_fails(false);
  voices.set_create_fails(true);
  EXPECT_FALSE(OpenSapi4Engine(1, 0, 0, file)) << "the mode cannot be selected";
  EXPECT_FALSE(std::filesystem::exists(file)) << "no file is left behind";
  voices.set_create_fails(false);
  EXPECT_FALSE(OpenSapi4Engine(1, 0, 0, (dir_ / "nada" / "saida.wav").string()))
      << "the file cannot be made";
  EXPECT_EQ(voices.live_voices(), 0);
  SpeakSapi4("Nada.");
  EXPECT_TRUE(voices.spoken().empty()) << "no engine open";
  EXPECT_FALSE(IsSapi4Speaking(0));
}

}  // namespace
}  // namespace zf_test
