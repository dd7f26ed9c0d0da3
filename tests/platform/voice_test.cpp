// The voice layer's shared rules: the order in which voices are numbered, and the clamps.
#include "platform/voice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<std::string> Ordered(std::vector<VoiceInfo> voices) {
  OrderVoices(voices);
  std::vector<std::string> identifiers;
  for (const VoiceInfo& v : voices) identifiers.push_back(v.identifier);
  return identifiers;
}

TEST(VoiceOrderTest, BrazilianFirstThenItsMbrolaVoicesThenPortugueseThenTheRest) {
  // As an engine may list them: by language family, MBROLA voices last.
  const std::vector<VoiceInfo> listed = {
      {"gmw/en-US", "English (America)", "en-us"},
      {"roa/pt", "Portuguese (Portugal)", "pt"},
      {"art/eo", "Esperanto", "eo"},
      {"roa/pt-BR", "Portuguese (Brazil)", "pt-br"},
      {"mb/mb-pt1", "portugal-mbrola-1", "pt-pt"},
      {"mb/mb-br4", "brazil-mbrola-4", "pt-br"},
      {"mb/mb-br3", "brazil-mbrola-3", "pt-br"},
      {"roa/es", "Spanish (Spain)", "es"},
  };
  const std::vector<std::string> want = {"roa/pt-BR", "mb/mb-br3", "mb/mb-br4", "mb/mb-pt1",
                                         "roa/pt",    "art/eo",    "gmw/en-US", "roa/es"};
  EXPECT_EQ(Ordered(listed), want);
  // The same voices listed in any other order are numbered alike.
  std::vector<VoiceInfo> reversed(listed.rbegin(), listed.rend());
  EXPECT_EQ(Ordered(reversed), want);
}

TEST(VoiceOrderTest, ClampsKeepTheEnginesRanges) {
  const struct {
    int given, rate, pitch;
  } cases[] = {{-5, 80, 0},     {0, 80, 0},      {50, 80, 50},      {175, 175, 100},
               {450, 450, 100}, {451, 450, 100}, {100000, 450, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(ClampVoiceRate(c.given), c.rate) << c.given;
    EXPECT_EQ(ClampVoicePitch(c.given), c.pitch) << c.given;
  }
}

TEST(VoiceOrderTest, WithoutABackendNoVoiceOpens) {
  SetVoiceSystem(nullptr);
  EXPECT_FALSE(Voices().Start());
  EXPECT_TRUE(Voices().ListVoices().empty());
  EXPECT_EQ(Voices().CreateVoice(0), nullptr);
}

}  // namespace
}  // namespace platform
