// The engine with the real mbrola program and the br4 voice, writing a wave file and playing
// through the wave output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp1252.h"
#include "platform/fake/fake_system.h"
#include "platform/posix/mbrola_program.h"
#include "tests/tts/tts_support.h"
#include "tests/wave/wave_fixture.h"
#include "tts/uttsCorva.h"
#include "tts/uttsProsodia.h"

namespace {

class IntegrationTest : public zf_test::WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    previous_system_ = platform::SetSystem(&system_);
    platform::SetMbrola(&platform::MbrolaProgram());
    if (access("/usr/bin/mbrola", X_OK) != 0 || access("/usr/share/mbrola/br4/br4", R_OK) != 0) {
      GTEST_SKIP() << "MBROLA or its br4 voice is missing: install the Debian packages "
                      "mbrola mbrola-br4";
    }
    system_.SetRegistryString(platform::RegistryHive::kLocalMachine,
                              "SOFTWARE\\TCTS\\Mbrola\\databases\\br4", "",
                              "/usr/share/mbrola/br4/br4");
    SetProsodyMessageHandler(tts_test::RecordMessage);
    InitializeTtsEngine();
  }
  void TearDown() override {
    CloseTtsEngine();
    SetTtsOutputFile("");
    platform::SetMbrola(nullptr);
    platform::SetSystem(previous_system_);
    WaveFixture::TearDown();
  }
  bool Open() {
    const std::string d = tts_test::DataFolder();
    return OpenTtsEngine("br4", d + "portug.nrl", d + "portug.exc", d + "portug.abr",
                         d + "portug.pro", d + "portug.dfn");
  }
  platform::FakeSystem system_;
  platform::System* previous_system_ = nullptr;
};

// A synthesizer that stalls, with the real mbrola bridge: a key ends the wait at once, the text
// is abandoned quietly, and that is no failure of the engine.
class StalledMbrolaTest : public zf_test::WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    previous_system_ = platform::SetSystem(&system_);
    platform::SetMbrolaProgramPath(ZF_MISBEHAVING_MBROLA);
    platform::SetMbrolaProgramTimeout(60000);  // only a key can end the wait in time
    platform::SetMbrola(&platform::MbrolaProgram());
    SetProsodyMessageHandler(tts_test::RecordMessage);
    InitializeTtsEngine();
  }
  void TearDown() override {
    unsetenv("ZF_FAKE_MBROLA_MODE");
    CloseTtsEngine();
    platform::SetMbrola(nullptr);
    platform::SetMbrolaProgramTimeout(20000);
    platform::SetMbrolaProgramPath("/usr/bin/mbrola");
    platform::SetSystem(previous_system_);
    WaveFixture::TearDown();
  }
  platform::FakeSystem system_;
  platform::System* previous_system_ = nullptr;
};

TEST_F(StalledMbrolaTest, AKeyEndsTheWaitAtOnce) {
  const std::string voice = tts_test::TempPath("stalled-voice");
  std::ofstream(voice, std::ios::binary) << "VOICE!";
  const std::string d = tts_test::DataFolder();
  ASSERT_TRUE(OpenTtsEngine(voice, d + "portug.nrl", d + "portug.exc", d + "portug.abr",
                            d + "portug.pro", d + "portug.dfn"));
  setenv("ZF_FAKE_MBROLA_MODE", "hang", 1);
  ws.TypeText("k");
  EXPECT_TRUE(SpeakTtsText("Bom dia a todos."));
  EXPECT_TRUE(audio.blocks().empty());
  EXPECT_EQ(KeyQueueCount(), 1);  // the key stays for whoever asked
}

const char kSentence[] =
    "O engenheiro chegou \xE0s tr\xEAs horas da tarde, e todos ficaram contentes com a not\xED"
    "cia.";

TEST_F(IntegrationTest, SentenceBecomesAWaveFile) {
  const std::string path = tts_test::TempPath("tts_integration.wav");
  SetTtsOutputFile(path);
  ASSERT_TRUE(Open());
  SetTtsProsodyFactors(0.8, 1.0);  // what the adapter gives at rate 0, pitch 0
  ASSERT_TRUE(SpeakTtsText(platform::Utf8ToCp1252(kSentence)));
  EXPECT_EQ(platform::MbrolaProgramMessages().find("unknown"), std::string::npos)
      << platform::MbrolaProgramMessages();
  CloseTtsEngine();
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(data.size(), 44u);
  uint32_t size;
  std::memcpy(&size, data.data() + 40, 4);
  EXPECT_EQ(size, data.size() - 44);
  const double seconds = size / 32000.0;
  // About 35 syllables: between 2.5 and 9 seconds of speech.
  EXPECT_GT(seconds, 2.5);
  EXPECT_LT(seconds, 9.0);
  // Not silence.
  int peak = 0;
  for (size_t i = 44; i + 1 < data.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, data.data() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  EXPECT_GT(peak, 3000);
}

TEST_F(IntegrationTest, SoundModeHandsChunksToWaveOutput) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(SpeakTtsText(platform::Utf8ToCp1252(kSentence)));
  EXPECT_EQ(platform::MbrolaProgramMessages().find("unknown"), std::string::npos)
      << platform::MbrolaProgramMessages();
  ASSERT_GT(audio.blocks().size(), 2u);
  EXPECT_GT(AllSamples().size() / 32000.0, 2.5);
  // Several texts in a row, each with its own process.
  ASSERT_TRUE(SpeakTtsText("Sim."));
  ASSERT_TRUE(SpeakTtsText("Obrigado!"));
}

}  // namespace
