// The voice behind the SAPI stand-ins, on the fake voice layer and sound device: how texts are
// cut into pieces, that a piece is made only when the one before it has gone to the device,
// that speech goes on while the program waits elsewhere, and what stops it.
#include "speech/engine_voice.h"

#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

// A run of letters has no blank and no sentence end, so a case can be cut only where it adds one,
// or at the limit.
std::string A(size_t n) { return std::string(n, 'a'); }

TEST(PieceTest, CutAtASentenceEndOrABlankWithinTwoKilobytes) {
  // The full stops stand at offsets 1500 and 1900, both in the second kilobyte. The later one
  // wins, so the piece ends at 1901, just after it, and the blank that follows begins the next
  // piece.
  const std::string two_sentences = A(1500) + ". " + A(398) + ". " + A(1100);
  const struct {
    std::string text;
    size_t from, want;
    const char* why;
  } cases[] = {
      {"Curto.", 0, 6, "a short text is one piece"},
      {A(2047) + " b", 0, 2048, "a blank as the limit's last byte"},
      {A(1000) + " " + A(1047), 0, 2048, "2048 bytes are one piece"},
      {two_sentences, 0, 1901, "the last sentence end in the second kilobyte"},
      {A(1100) + ". " + A(500) + " " + A(1500), 0, 1101, "a sentence end before a later blank"},
      {A(999) + " " + A(699) + " " + A(1300), 0, 1700, "else the last blank there"},
      {A(1200) + "3.5" + A(300) + " " + A(1600), 0, 1504, "a point inside a number ends nothing"},
      {A(1600) + "\n" + A(1500), 0, 1601, "a line end ends a sentence"},
      {A(499) + ". " + A(2500), 0, 501, "else the last end or blank in the first kilobyte"},
      {A(3000), 0, 2048, "no place to cut: the limit"},
      {A(1000) + " " + two_sentences, 1001, 1001 + 1901, "counted from where the piece begins"},
      {A(10), 10, 10, "nothing left"},
  };
  for (const auto& c : cases) EXPECT_EQ(NextPieceEnd(c.text, c.from), c.want) << c.why;
}

// What the voice reports, in order.
class EventLog : public EngineVoiceEvents {
 public:
  void TextStarted() override { events.push_back("text"); }
  void TextDone() override { events.push_back("done"); }
  void AudioStarted() override { events.push_back("audio"); }
  void AudioStopped() override { events.push_back("silent"); }
  std::vector<std::string> events;
};

class EngineVoiceTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    voice.SetDestination("");
    ASSERT_TRUE(voice.SetVoice(voices.CreateVoice(0)));
    voice.set_events(&log);
  }
  void TearDown() override {
    // The voice closes first, while the fake voice layer is still installed and the log it reports
    // to still exists; log is declared after voice and so is destroyed before it.
    voice.Close();
    EngineFixture::TearDown();
  }

  EngineVoice voice;
  EventLog log;
};

TEST_F(EngineVoiceTest, ALongTextIsMadeOnePieceAtATimeAsTheDeviceTakesIt) {
  const std::string text = Sentences(6000);
  voice.Speak(text);
  // The first piece's sound fills the device (16 blocks of 4096 samples); nothing more is made.
  ASSERT_EQ(voices.spoken().size(), 1u);
  EXPECT_LE(voices.spoken()[0].text.size(), kMaxPiece);
  EXPECT_EQ(audio.blocks().size(), 16u);
  // At 100 samples a character the first piece, 62 sentences of 33 bytes less the last blank,
  // makes 204500 samples, or 50 blocks. With 16 blocks returned the device has taken 32 at most,
  // so the second piece must not exist yet.
  PlayOut(16);
  EXPECT_EQ(voices.spoken().size(), 1u) << "a piece is made only when the last one has gone";
  PlayOut();
  EXPECT_FALSE(voice.busy());
  EXPECT_GE(voices.spoken().size(), 3u);
  for (const auto& piece : voices.spoken()) EXPECT_LE(piece.text.size(), kMaxPiece);
  EXPECT_EQ(voices.AllSpoken(), text) << "every byte spoken once, in order";
  // Every sample, each piece's last block padded to 128 samples at most.
  EXPECT_GE(SamplesAtDevice(), text.size() * 100);
  EXPECT_LE(SamplesAtDevice(), text.size() * 100 + 128 * voices.spoken().size());
  // However many pieces are made, the text is reported once, and its done comes before the
  // silence.
  EXPECT_EQ(log.events, (std::vector<std::string>{"text", "audio", "done", "silent"}));
}

TEST_F(EngineVoiceTest, SpeechGoesOnWhileTheProgramOnlyWaitsForAKey) {
  // Nobody asks whether the voice is busy: the blocks' return alone keeps it going.
  voices.set_samples_per_character(4);
  const std::string text = Sentences(9000);
  voice.Speak(text);
  PlayOut();
  EXPECT_EQ(voices.AllSpoken(), text);
  EXPECT_FALSE(voice.busy());
}

TEST_F(EngineVoiceTest, AKeyStopsItBetweenPiecesAndStaysQueued) {
  voices.set_samples_per_character(4);  // a piece is two blocks
  // 40000 bytes are about 20 pieces. The device's 16 blocks hold eight of them, so after three
  // returned blocks much of the text is still unmade and the key has something to stop.
  voice.Speak(Sentences(40000));
  PlayOut(3);
  const size_t made = voices.spoken().size();
  const int resets = audio.reset_count();
  ws.TypeText("x");
  audio.CompleteBlocks(1);
  Pump();
  EXPECT_FALSE(voice.busy());
  EXPECT_EQ(voices.spoken().size(), made) << "no piece after the key";
  EXPECT_GT(audio.reset_count(), resets) << "the sound at the device stops at once";
  EXPECT_EQ(audio.pending_count(), 0u);
  // The key is noticed but not taken: it stays for the program to read as its own input.
  EXPECT_EQ(KeyQueueCount(), 1);
  EXPECT_EQ(log.events.back(), "silent");
}

TEST_F(EngineVoiceTest, StoppingTheWaveOutputDropsTheRestOfTheText) {
  voice.Speak(Sentences(6000));
  // The stop goes to the wave output and not to the voice, which must notice it and give up the
  // pieces not yet made.
  StopWavePlayback();
  EXPECT_FALSE(voice.busy());
  PlayOut();
  EXPECT_EQ(voices.spoken().size(), 1u);
  // The next text speaks normally.
  voice.Speak("Outra.");
  EXPECT_TRUE(voice.busy());
  PlayOut();
  EXPECT_EQ(voices.spoken().back().text, "Outra.");
  EXPECT_FALSE(voice.busy());
}

TEST_F(EngineVoiceTest, StopDropsQueuedTextsAndTheDevicesSound) {
  voice.Speak(Sentences(6000));
  voice.Speak("Segundo texto.");
  voice.Stop();
  EXPECT_FALSE(voice.busy());
  EXPECT_EQ(audio.pending_count(), 0u);
  PlayOut();
  EXPECT_EQ(voices.spoken().size(), 1u);
  // A text cut short still gets its done, while the second, never begun, is reported neither as
  // started nor as done.
  EXPECT_EQ(log.events, (std::vector<std::string>{"text", "audio", "done", "silent"}));
}

TEST_F(EngineVoiceTest, TextsQueueBehindEachOther) {
  voice.Speak("Um.");
  voice.Speak("Dois.");
  EXPECT_EQ(voices.spoken().size(), 2u) << "short texts whose sound fits are made at once";
  PlayOut();
  EXPECT_EQ(voices.AllSpoken(), "Um.Dois.");
  // The sound does not stop between the two texts, so audio and silent come once each around both.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"text", "audio", "done", "text", "done", "silent"}));
}

TEST_F(EngineVoiceTest, WindowsTextReachesTheVoiceAsUtf8AndMarkupAsText) {
  // The bytes are Windows-1252: E7 becomes C3 A7, E3 becomes C3 A3, and 80, the euro sign, becomes
  // three bytes. Tags and double brackets must arrive unchanged.
  voice.Speak("A\xE7\xE3o <b>negrito</b> [[a]] \x80");
  ASSERT_EQ(voices.spoken().size(), 1u);
  EXPECT_EQ(voices.spoken()[0].text, "A\xC3\xA7\xC3\xA3o <b>negrito</b> [[a]] \xE2\x82\xAC");
}

TEST_F(EngineVoiceTest, TheVoicesOwnSpeedIgnoresTheWaveOutputsSpeedModes) {
  WaveQuickMode = 1;
  WaveCutMode = 1;
  voice.Speak("Bom dia.");
  ASSERT_FALSE(audio.opens().empty());
  EXPECT_EQ(audio.opens().back().format.rate, 22050u);
  EXPECT_EQ(audio.opens().back().format.bits, 16);
  EXPECT_GE(SamplesAtDevice(), 8u * 100);
  EXPECT_EQ(WaveQuickMode, 1);
  EXPECT_EQ(WaveCutMode, 1);
  // The modes are globals that outlive the test, so they are cleared for those after it.
  WaveQuickMode = WaveCutMode = 0;
}

TEST_F(EngineVoiceTest, NoSoundDeviceKeepsNobodyWaiting) {
  audio.FailNextOpen(platform::MMSYSERR_NODRIVER);
  voice.Speak(Sentences(6000));
  // With the open failed no block will come back, so a voice left busy would hang a caller that
  // loops until it is not.
  EXPECT_FALSE(voice.busy());
  EXPECT_TRUE(voice.failed());
}

TEST_F(EngineVoiceTest, AFailedSynthesisIsReported) {
  voices.set_synthesis_fails(true);
  voice.Speak("Bom dia.");
  EXPECT_TRUE(voice.failed());
  EXPECT_FALSE(voice.busy());
  voices.set_synthesis_fails(false);
  voice.Speak("Bom dia.");
  EXPECT_FALSE(voice.failed()) << "each text is judged by itself";
}

}  // namespace
}  // namespace zf_test
