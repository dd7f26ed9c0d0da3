// The engine facade of the classic build: SAPI 4 unless the type names another engine.
#include "speech/kxsapi.h"
#include "speech/kxsapi4.h"
#include "tests/speech/engine_fixture.h"

namespace zf_test {
namespace {

TEST(ClassicEngineTableTest, Sapi4UnlessAnotherIsNamed) {
  // This reads the global's starting value, so nothing may open an engine with another type before
  // it.
  EXPECT_EQ(SpeechEngineType, 4) << "the classic build starts with SAPI 4";
  const struct {
    int32_t type;
    SpeechEngineKind kind;
  } cases[] = {{3, SpeechEngineKind::kPortuguese}, {5, SpeechEngineKind::kSapi5},
               {54, SpeechEngineKind::kSapi54},    {4, SpeechEngineKind::kSapi4},
               {0, SpeechEngineKind::kSapi4},      {-1, SpeechEngineKind::kSapi4},
               {7, SpeechEngineKind::kSapi4}};
  // Types 0, -1 and 7 name no engine and fall back to SAPI 4.
  for (const auto& c : cases) EXPECT_EQ(EngineKindOf(c.type), c.kind) << c.type;
}

using ClassicFacadeTest = FacadeFixture;

TEST_F(ClassicFacadeTest, TypeZeroSpeaksThroughTheSapi4Engine) {
  ASSERT_TRUE(OpenSpeechEngine(1, 0, 0, 0, ""));
  // The added full stop shows which engine got the text. All of this short text is already at the
  // device, so mode 0, which counts sound, is busy while mode 1, which counts text still to be
  // sent, is not.
  SpeakWithEngine("7");
  ASSERT_EQ(voices.spoken().size(), 1u);
  EXPECT_EQ(voices.spoken()[0].text, "7.") << "as the SAPI 4 engine sends a digit";
  EXPECT_TRUE(Sapi4AudioPlaying());
  EXPECT_TRUE(IsEngineSpeaking(0));
  EXPECT_FALSE(IsEngineSpeaking(1));
}

}  // namespace
}  // namespace zf_test
