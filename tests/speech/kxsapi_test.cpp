// The engine facade: which engine each type opens (main build), what a failed open leaves, and
// the open's bounded wait.
#include "speech/kxsapi.h"

#include "speech/kxsapi4.h"
#include "speech/kxsapi5.h"
#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

TEST(EngineTableTest, MainBuild) {
  const struct {
    int32_t type;
    SpeechEngineKind kind;
  } cases[] = {{3, SpeechEngineKind::kPortuguese}, {4, SpeechEngineKind::kSapi4},
               {54, SpeechEngineKind::kSapi54},    {5, SpeechEngineKind::kSapi5},
               {0, SpeechEngineKind::kSapi5},      {-1, SpeechEngineKind::kSapi5},
               {45, SpeechEngineKind::kSapi5}};
  for (const auto& c : cases) EXPECT_EQ(EngineKindOf(c.type), c.kind) << c.type;
}

class FacadeTest : public FacadeFixture {
 protected:
  // Which SAPI unit a text handed to the facade reached.
  std::string Spoke() {
    SpeakWithEngine("Oi.");
    std::string units;
    if (IsSapi4Speaking(0)) units += "4";
    if (IsSapi5Speaking()) units += "5";
    if (IsSapi54Speaking()) units += "54";
    PlayOut();
    Pump();
    return units;
  }
};

TEST_F(FacadeTest, EachTypeReachesItsEngine) {
  const struct {
    int32_t type;
    const char* unit;
  } cases[] = {{4, "4"}, {5, "5"}, {0, "5"}, {54, "54"}, {7, "5"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenSpeechEngine(1, 0, 0, c.type, "")) << c.type;
    EXPECT_EQ(SpeechEngineType, c.type);
    EXPECT_EQ(Spoke(), c.unit) << c.type;
    EXPECT_FALSE(IsEngineSpeaking(0));
    CloseSpeechEngine();
  }
}

TEST_F(FacadeTest, AFailedOpenKeepsTheTypeAndDoesNotWait) {
  voices.set_start_fails(true);
  const uint64_t slept = clock.total_slept();
  EXPECT_FALSE(OpenSpeechEngine(1, 0, 0, 54, ""));
  EXPECT_EQ(SpeechEngineType, 54);
  EXPECT_EQ(clock.total_slept(), slept);
}

TEST_F(FacadeTest, ANewVoiceReadsIdleAtOnce) {
  // Sound of the family voice still playing does not hold up a SAPI voice's open, which has
  // no key to end its wait.
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(4000));
  PlayWaveImage(image.data(), image.size());
  ASSERT_TRUE(IsWavePlaying());
  for (int32_t type : {4, 5, 54}) {
    const uint64_t slept = clock.total_slept();
    ASSERT_TRUE(OpenSpeechEngine(1, 0, 0, type, "")) << type;
    EXPECT_EQ(clock.total_slept(), slept) << type;
    CloseSpeechEngine();
  }
}

TEST_F(FacadeTest, TheBusyTestDispatchesMessagesFirst) {
  ASSERT_TRUE(OpenSpeechEngine(1, 0, 0, 5, ""));
  SpeakWithEngine("Bom dia.");
  ASSERT_TRUE(IsEngineSpeaking(0));
  // The device's word that the last block played is in the queue; the busy test takes it in.
  audio.CompleteBlocks();
  EXPECT_FALSE(IsEngineSpeaking(0));
}

}  // namespace
}  // namespace zf_test
