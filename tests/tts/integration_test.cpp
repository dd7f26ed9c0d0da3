// The engine with the real mbrola program and the br4 voice, writing a wave file and playing
// through the wave output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp1252.h"
#include "platform/posix/mbrola_program.h"
#include "tests/tts/tts_stubs.h"
#include "tts/uttsCorva.h"
#include "tts/uttsProsodia.h"

namespace {

class IntegrationTest : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/mbrola", X_OK) != 0 || access("/usr/share/mbrola/br4/br4", R_OK) != 0) {
      GTEST_SKIP() << "MBROLA or its br4 voice is missing: install the Debian packages "
                      "mbrola mbrola-br4";
    }
    tts_test::ResetRecorder();
    tts_test::Registry()["SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\"] = "/usr/share/mbrola/br4/br4";
    SetProsodyMessageHandler(tts_test::RecordMessage);
    InitializeTtsEngine();
  }
  void TearDown() override {
    CloseTtsEngine();
    SetTtsOutputFile("");
  }
  bool Open() {
    const std::string d = tts_test::DataFolder();
    return OpenTtsEngine("br4", d + "portug.nrl", d + "portug.exc", d + "portug.abr",
                         d + "portug.pro", d + "portug.dfn");
  }
};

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
  const auto& images = tts_test::Recorder().images;
  ASSERT_GT(images.size(), 2u);
  size_t total = 0;
  for (const auto& image : images) total += image.size() - 44;
  EXPECT_GT(total / 32000.0, 2.5);
  // Several texts in a row, each with its own process.
  ASSERT_TRUE(SpeakTtsText("Sim."));
  ASSERT_TRUE(SpeakTtsText("Obrigado!"));
}

}  // namespace
