// The engine's opening, line loop, chunking and file mode, against the fake MBROLA, playing
// through the wave output on the fake sound device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/byteorder.h"
#include "platform/fake/fake_mbrola.h"
#include "platform/fake/fake_system.h"
#include "platform/system.h"
#include "tests/tts/tts_support.h"
#include "tests/wave/wave_fixture.h"
#include "tts/mbrola.h"
#include "tts/uttsCorva.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {

uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class EngineTest : public zf_test::WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    previous_system_ = platform::SetSystem(&system_);
    fake_ = &platform::InstallFakeMbrola();
    tts_test::Messages().clear();
    SetProsodyMessageHandler(tts_test::RecordMessage);
    InitializeTtsEngine();
  }
  void TearDown() override {
    CloseTtsEngine();
    FinalizeTtsEngine();
    platform::RemoveFakeMbrola();
    platform::SetSystem(previous_system_);
    WaveFixture::TearDown();
  }
  void SetVoiceKey(const std::string& voice, const std::string& file) {
    system_.SetRegistryString(platform::RegistryHive::kLocalMachine,
                              "SOFTWARE\\TCTS\\Mbrola\\databases\\" + voice, "", file);
  }
  bool Open(const std::string& database = "br4") {
    const std::string d = tts_test::DataFolder();
    return OpenTtsEngine(database, d + "portug.nrl", d + "portug.exc", d + "portug.abr",
                         d + "portug.pro", d + "portug.dfn");
  }
  platform::FakeMbrolaState* fake_ = nullptr;
  platform::FakeSystem system_;
  platform::System* previous_system_ = nullptr;
};

TEST_F(EngineTest, OpeningNeedsTheLibraryAndAllEntryPoints) {
  fake_->available = false;
  EXPECT_FALSE(Open());
  EXPECT_FALSE(IsMbrolaLoaded());
  fake_->available = true;
  fake_->missing_procs = {"appendf0_Phone"};
  EXPECT_FALSE(Open());
  EXPECT_FALSE(IsMbrolaLoaded());
  EXPECT_EQ(fake_->calls.back(), "free");
  fake_->missing_procs.clear();
  EXPECT_TRUE(Open());
  EXPECT_EQ(fake_->calls, (std::vector<std::string>{"load", "load", "free", "load", "init_MBR",
                                                    "setNoError_MBR"}));
  EXPECT_TRUE(fake_->no_error);
}

TEST_F(EngineTest, DatabaseLocatedThroughTheRegistry) {
  SetVoiceKey("br4", "/usr/share/mbrola/br4/br4");
  SetVoiceKey("vazio", "");
  ASSERT_TRUE(Open(""));
  EXPECT_EQ(fake_->init_database, "/usr/share/mbrola/br4/br4");
  ASSERT_TRUE(Open("/outro/lugar/br4"));
  EXPECT_EQ(fake_->init_database, "/outro/lugar/br4");
  ASSERT_TRUE(Open("vazio"));  // an empty value: the installation's own voice
  EXPECT_EQ(fake_->init_database, platform::InstalledDataFolder() + "/corvatts/br4");
}

TEST_F(EngineTest, FailedInitUnloadsAndMissingDataFails) {
  fake_->database = "only-this";
  EXPECT_FALSE(Open("br4"));
  EXPECT_FALSE(IsMbrolaLoaded());
  fake_->database.clear();
  const std::string d = tts_test::DataFolder();
  EXPECT_FALSE(OpenTtsEngine("br4", d + "portug.nrl", d + "portug.exc", d + "none.abr",
                             d + "portug.pro", d + "portug.dfn"));
  EXPECT_TRUE(IsMbrolaLoaded());  // the library stays; closing releases it
  EXPECT_FALSE(SpeakTtsText("casa"));
  EXPECT_FALSE(OpenTtsEngine("br4", d + "portug.nrl", d + "portug.exc", d + "portug.abr",
                             d + "none.pro", d + "portug.dfn"));
  EXPECT_EQ(tts_test::Messages().size(), 1u);
  CloseTtsEngine();
  EXPECT_FALSE(IsMbrolaLoaded());
  EXPECT_EQ(fake_->calls.back(), "free");
}

TEST_F(EngineTest, SpeakingBeforeOpeningOrEmptyText) {
  EXPECT_FALSE(SpeakTtsText("casa"));
  ASSERT_TRUE(Open());
  fake_->calls.clear();
  EXPECT_TRUE(SpeakTtsText(""));
  EXPECT_TRUE(SpeakTtsText(" \t\r\n "));
  EXPECT_TRUE(fake_->calls.empty());
  EXPECT_TRUE(audio.blocks().empty());
}

TEST_F(EngineTest, LineLoopSendsEveryLineAndFlushesAtTheEnd) {
  ASSERT_TRUE(Open());
  WaveQuickMode = 1;
  WaveCutMode = 1;
  fake_->calls.clear();
  ASSERT_TRUE(SpeakTtsText("Bom dia."));
  EXPECT_EQ(fake_->calls.front(), "reset_MBR");
  EXPECT_EQ(fake_->calls.back(), "flush_MBR");
  ASSERT_FALSE(fake_->lines.empty());
  for (const auto& line : fake_->lines) {
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    EXPECT_NE(line, "\r\n");  // empty lines are skipped (the last one is not empty)
  }
  EXPECT_EQ(fake_->lines.front(), ";\r\n");
  EXPECT_EQ(fake_->lines.back().substr(0, 2), "_ ");
  // Quick and cut modes are off while the engine plays (the device is neither sped up nor cut
  // to 8 bits), and restored afterwards.
  ASSERT_FALSE(audio.blocks().empty());
  for (const auto& block : audio.blocks()) {
    EXPECT_EQ(block.format.rate, 16000u);
    EXPECT_EQ(block.format.bits, 16);
    EXPECT_EQ(block.format.channels, 1);
  }
  EXPECT_EQ(WaveQuickMode, 1);
  EXPECT_EQ(WaveCutMode, 1);
  WaveQuickMode = 0;
  WaveCutMode = 0;
}

TEST_F(EngineTest, ChunksCarryAllSamplesInOrderWhileSynthesisGoesOn) {
  ASSERT_TRUE(Open());
  // How far MBROLA had got when the device received its first block.
  int64_t produced_at_first_block = -1;
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (produced_at_first_block < 0) produced_at_first_block = fake_->produced;
  });
  ASSERT_TRUE(SpeakTtsText("Uma frase um pouco mais longa, para v\xE1rios peda\xE7os de som."));
  audio.set_on_write(nullptr);
  // Sound reaches the device in chunks while later lines are still being synthesized.
  EXPECT_GT(produced_at_first_block, 0);
  EXPECT_LT(produced_at_first_block, fake_->produced);
  const std::vector<uint8_t> all = AllSamples();
  ASSERT_GE(fake_->produced * 2, 256);
  ASSERT_EQ(static_cast<int64_t>(all.size()), fake_->produced * 2);
  for (size_t s = 0; s < all.size() / 2; ++s) {
    int16_t v;
    std::memcpy(&v, all.data() + 2 * s, 2);
    ASSERT_EQ(v, static_cast<int16_t>(s % 30000 + 1)) << "sample " << s;
  }
}

TEST_F(EngineTest, ShortAudioIsPaddedTo256Bytes) {
  ASSERT_TRUE(Open());
  fake_->max_samples_per_line = 10;
  ASSERT_TRUE(SpeakTtsText("a"));
  ASSERT_LT(fake_->produced * 2, 256);
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 1u);
  const std::vector<uint8_t>& samples = plays[0].samples;
  ASSERT_EQ(samples.size(), 256u);
  for (size_t i = 2 * static_cast<size_t>(fake_->produced); i < samples.size(); ++i) {
    EXPECT_EQ(samples[i], 0) << i;
  }
  EXPECT_NE(samples[0], 0);
}

TEST_F(EngineTest, ErrorsMakeTheResultFalseButTheRestIsSent) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText("casa"));
  const auto sent = fake_->lines;
  ASSERT_GT(sent.size(), 3u);
  std::string failing = sent[2];
  failing.resize(failing.size() - 2);
  fake_->lines.clear();
  fake_->failing_line = failing;
  EXPECT_FALSE(SpeakTtsText("casa"));
  EXPECT_EQ(fake_->lines, sent);  // the remaining lines were still sent
  fake_->failing_line.clear();
  fake_->fail_read_after_flush = true;
  EXPECT_FALSE(SpeakTtsText("casa"));
  EXPECT_TRUE(SpeakTtsText("casa"));
}

// A read that fails while MBROLA reports no error is no failure of the text.
TEST_F(EngineTest, AFailedReadWithoutAnErrorIsNoFailure) {
  ASSERT_TRUE(Open());
  fake_->fail_read_after_flush = true;
  fake_->read_failure_error = 0;
  EXPECT_TRUE(SpeakTtsText("casa"));
  fake_->fail_read_after_flush = true;
  fake_->read_failure_error = 2;
  EXPECT_FALSE(SpeakTtsText("casa"));
}

TEST_F(EngineTest, NothingPendingMeansNoPlay) {
  ASSERT_TRUE(Open());
  // Every sample waits for the flush, and the read after it fails: nothing is pending.
  fake_->fail_read_after_flush = true;
  fake_->hold_until_flush = true;
  EXPECT_FALSE(SpeakTtsText("."));
  EXPECT_TRUE(audio.blocks().empty());
}

TEST_F(EngineTest, StopAndBusyFollowWaveOutputInSoundMode) {
  ASSERT_TRUE(Open());
  audio.set_complete_at_once(false);  // the blocks stay queued until the device is reset
  ASSERT_TRUE(SpeakTtsText("casa"));
  ASSERT_GT(audio.pending_count(), 0u);
  EXPECT_TRUE(IsTtsSpeaking());
  StopTtsSpeech();
  EXPECT_EQ(audio.reset_count(), 1);
  EXPECT_EQ(audio.pending_count(), 0u);
  EXPECT_FALSE(IsTtsSpeaking());
}

TEST_F(EngineTest, FileModeHeaderAndSizes) {
  const std::string path = tts_test::TempPath("tts_out.wav");
  SetTtsOutputFile(path);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText("Bom dia."));
  EXPECT_FALSE(IsTtsSpeaking());
  StopTtsSpeech();
  EXPECT_EQ(audio.reset_count(), 0);
  EXPECT_TRUE(audio.blocks().empty());
  std::string data = ReadFile(path);
  ASSERT_GE(data.size(), 44u);
  const auto* h = reinterpret_cast<const uint8_t*>(data.data());
  EXPECT_EQ(Get32(h + 40), 0u);  // data size 0 until closing
  EXPECT_EQ(Get32(h + 4), 36u);
  ASSERT_TRUE(SpeakTtsText("Outra frase."));
  EXPECT_TRUE(CloseTtsEngine());
  data = ReadFile(path);
  h = reinterpret_cast<const uint8_t*>(data.data());
  EXPECT_EQ(data.size(), 44u + 2 * static_cast<size_t>(fake_->produced));
  EXPECT_EQ(Get32(h + 40), data.size() - 44);
  EXPECT_EQ(Get32(h + 4), data.size() - 8);
  EXPECT_EQ(Get32(h + 28), 32000u);
  EXPECT_EQ(h[32], 2);
  EXPECT_EQ(h[34], 16);
}

TEST_F(EngineTest, FileModeOpenTwiceAndCloseAfterFailedOpen) {
  const std::string first = tts_test::TempPath("tts_first.wav");
  const std::string second = tts_test::TempPath("tts_second.wav");
  SetTtsOutputFile(first);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText("casa"));
  const int64_t first_samples = fake_->produced;
  SetTtsOutputFile(second);
  ASSERT_TRUE(Open());  // the first file is completed, the second created
  std::string data = ReadFile(first);
  EXPECT_EQ(Get32(reinterpret_cast<const uint8_t*>(data.data()) + 40),
            2 * static_cast<uint64_t>(first_samples));
  // An opening that cannot create its file leaves the completed files alone.
  SetTtsOutputFile(tts_test::TempPath("no/such/folder/x.wav"));
  EXPECT_FALSE(Open());
  CloseTtsEngine();
  data = ReadFile(second);
  ASSERT_EQ(data.size(), 44u);
  EXPECT_EQ(Get32(reinterpret_cast<const uint8_t*>(data.data()) + 40), 0u);
  EXPECT_EQ(Get32(reinterpret_cast<const uint8_t*>(ReadFile(first).data()) + 40),
            2 * static_cast<uint64_t>(first_samples));
  SetTtsOutputFile("");
}

TEST_F(EngineTest, ASecondOpeningReplacesRulesAndDiphoneList) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText("casa"));
  bool spoke_k = false;
  for (const auto& line : fake_->lines) spoke_k = spoke_k || line.rfind("k ", 0) == 0;
  EXPECT_TRUE(spoke_k);
  const std::string rules = tts_test::TempPath("only_a.nrl");
  std::ofstream(rules) << "; only a\n(A)=a|\n";
  const std::string pairs = tts_test::TempPath("none.dfn");
  std::ofstream(pairs) << "; no pairs\n";
  const std::string d = tts_test::DataFolder();
  ASSERT_TRUE(
      OpenTtsEngine("br4", rules, d + "portug.exc", d + "portug.abr", d + "portug.pro", pairs));
  fake_->lines.clear();
  ASSERT_TRUE(SpeakTtsText("casa"));
  TextLines names;
  for (const auto& line : fake_->lines) {
    if (line[0] != ';') names.push_back(line.substr(0, line.find(' ')));
  }
  // Only the a's are left, and every pair is bridged now (the first marker checks the pause
  // that the previous text ended with against the one it starts with).
  EXPECT_EQ(names, (TextLines{"_", "_", "_", "_", "a", "_", "a", "_", "_"}));
}

TEST(WaveHeaderTest, BuiltHeaderIsReadBackAndOnlyTheDestinationIsWritten) {
  // Guard bytes around a destination of its own: only its 44 bytes change.
  std::vector<uint8_t> buffer(4 + kWaveHeaderSize + 1000 + 4, 0xEE);
  uint8_t* const image = buffer.data() + 4;
  BuildWaveHeader(image, 16000, 16, 1, 1000);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4),
            std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(std::vector<uint8_t>(image + kWaveHeaderSize, buffer.data() + buffer.size()),
            std::vector<uint8_t>(1000 + 4, 0xEE));
  // The wave output reads it as written: the engine's format, its block align computed.
  uint32_t total = 0, size = 0;
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  ASSERT_TRUE(ParseWaveImage(image, kWaveHeaderSize + 1000, total, format, data, size));
  EXPECT_EQ(size, 1000u);
  EXPECT_EQ(data, image + kWaveHeaderSize);
  EXPECT_EQ(platform::LoadLe16(format + 2), 1);
  EXPECT_EQ(platform::LoadLe32(format + 4), 16000u);
  EXPECT_EQ(platform::LoadLe32(format + 8), 32000u);
  EXPECT_EQ(platform::LoadLe16(format + 12), 2);
  EXPECT_EQ(platform::LoadLe16(format + 14), 16);
}

TEST_F(EngineTest, AFileThatCannotBeCompletedIsReported) {
  // The file gone before closing: its sizes cannot be written, and closing says so.
  const std::string path = tts_test::TempPath("tts_gone.wav");
  SetTtsOutputFile(path);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText("casa"));
  std::filesystem::remove(path);
  EXPECT_FALSE(CloseTtsEngine());
  // A full disk: the header cannot be written, so the opening fails.
  if (access("/dev/full", W_OK) == 0) {
    SetTtsOutputFile("/dev/full");
    EXPECT_FALSE(Open());
  }
  SetTtsOutputFile("");
}

}  // namespace
