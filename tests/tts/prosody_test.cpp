// Prosody and diphone-list files, tokens, pitch patterns and MBROLA phoneme lines.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "platform/cp1252.h"
#include "tests/tts/tts_support.h"
#include "tts/uttsProsodia.h"

namespace {

// Texts are Windows-1252, as the engine reads them.
std::string W(const char* text) { return text; }

// Writes a prosody file in Windows-1252, or converted to UTF-8 when asked.
std::string ProsodyFile(const std::string& name, const std::string& text, bool keep_utf8 = false) {
  const std::string path = tts_test::TempPath(name);
  std::ofstream(path, std::ios::binary) << (keep_utf8 ? platform::Cp1252ToUtf8(text) : text);
  return path;
}

const char kDurations[] = "[DURA\xC7\xC3O]\na=100\nb = 80\n_,=200\n";
const char kKeys[] = "[CHAVES]\n* comment\npois = cj\n";
const char kProsody[] =
    "[PROS\xD3"
    "DIA]\nHERTZ=230\nTABHERTZ=0,10,20,30,40,100,60,70,80,90\n";

class ProsodyTest : public testing::Test {
 protected:
  void SetUp() override {
    tts_test::Messages().clear();
    SetProsodyMessageHandler(tts_test::RecordMessage);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : tts_test::Messages()) out.push_back(m);
    return out;
  }
};

TEST_F(ProsodyTest, SectionsInAnyOrder) {
  const std::string reversed = std::string(kProsody) + kKeys + kDurations;
  ASSERT_TRUE(LoadProsody(ProsodyFile("rev.pro", reversed)));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(DurationCount(), 3);
  EXPECT_EQ(LookUpDuration("b"), 80);
  EXPECT_EQ(LookUpDuration("_,"), 200);
  EXPECT_EQ(LookUpDuration("zz"), 100);
  EXPECT_EQ(LookUpWordClass("Pois"), "CJ");
  EXPECT_EQ(ProsodyHertz(), 230);
  EXPECT_EQ(ProsodyPitchTable()[5], 100);
}

TEST_F(ProsodyTest, MissingPartsEachHaveTheirMessage) {
  const std::string all = std::string(kDurations) + kKeys + kProsody;
  struct Case {
    std::string content;
    const char* message;
  };
  const Case cases[] = {
      {std::string(kKeys) + kProsody, "Dura\xE7\xE3o dos difones errada ou ausente"},
      {std::string(kDurations) + kProsody,
       "Pros\xF3"
       "dia: palavras chaves ausentes"},
      {std::string(kDurations) + kKeys,
       "Pros\xF3"
       "dia: es"
       "pecifica\xE7\xF5"
       "es ausentes"},
      {std::string(kDurations) + "x\n" + kKeys + kProsody,
       "Configura\xE7\xE3o da pros\xF3"
       "dia: fonema errado: x"},
      {std::string(kDurations) + kKeys + "semigual\n" + kProsody,
       "Configura\xE7\xE3o da pros\xF3"
       "dia: chave errada: semigual"},
      {all + "XX|YY\n",
       "Configura\xE7\xE3o da pros\xF3"
       "dia: chave errada: XX|YY"},
  };
  for (const auto& c : cases) {
    tts_test::Messages().clear();
    EXPECT_FALSE(LoadProsody(ProsodyFile("bad.pro", c.content))) << c.message;
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
  tts_test::Messages().clear();
  EXPECT_FALSE(LoadProsody(tts_test::TempPath("no-such.pro")));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Configura\xE7\xE3o da pros\xF3"
                                                 "dia n\xE3o foi achada"});
}

TEST_F(ProsodyTest, Utf8FileIsNotTheFormat) {
  // The headers are Windows-1252: a file left in UTF-8 does not load (the build converts).
  EXPECT_FALSE(
      LoadProsody(ProsodyFile("utf8.pro", std::string(kDurations) + kKeys + kProsody, true)));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Dura\xE7\xE3o dos difones errada ou ausente"});
}

TEST_F(ProsodyTest, MalformedValuesAreReportedAndSkipped) {
  std::string content = std::string(kDurations) + "e = x\n" + kKeys + "um=x\n" + kProsody +
                        "HERTZ = 200\n"
                        "HERTZ=abc\n"
                        "TABHERTZ=1,2,3\n"
                        "TABHERTZ=1,2,3,4,5,6,7,8,9,10,11\n"
                        "XX||=5a5\n"
                        "YY||=55\n"
                        "ZZ||=?12\n";
  ASSERT_TRUE(LoadProsody(ProsodyFile("mal.pro", content)));
  EXPECT_EQ(LookUpDuration("e"), 100);
  EXPECT_EQ(LookUpWordClass("UM"), "");   // a class must have two characters
  EXPECT_EQ(ProsodyHertz(), 230);         // the bad HERTZ lines keep the value
  EXPECT_EQ(ProsodyPitchTable()[9], 90);  // the bad TABHERTZ lines keep the table
  ASSERT_EQ(PitchRuleCount(), 2);
  EXPECT_EQ(PitchRules()[0].previous_class, "HER");  // "HERTZ = 200" is a pattern rule
  EXPECT_EQ(PitchRules()[0].pattern, "200");
  EXPECT_EQ(PitchRules()[1].pattern, "?12");
  const std::vector<std::string> expected = {
      "Configura\xE7\xE3o da pros\xF3"
      "dia: fonema errado: e = x",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: um=x",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: HERTZ=abc",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: TABHERTZ=1,2,3",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: TABHERTZ=1,2,3,4,5,6,7,8,9,10,11",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: XX||=5a5",
      "Configura\xE7\xE3o da pros\xF3"
      "dia: chave errada: YY||=55",
  };
  EXPECT_EQ(Messages(), expected);
}

TEST_F(ProsodyTest, TablesHoldTheirCapacity) {
  std::string content = "[DURA\xC7\xC3O]\n";
  for (int i = 0; i < 120; ++i) content += "p" + std::to_string(i) + "=50\n";
  content += "[CHAVES]\n";
  for (int i = 0; i < 1010; ++i) content += "w" + std::to_string(i) + "=AA\n";
  content +=
      "[PROS\xD3"
      "DIA]\n";
  for (int i = 0; i < 310; ++i) content += "||=555\n";
  ASSERT_TRUE(LoadProsody(ProsodyFile("big.pro", content)));
  EXPECT_EQ(DurationCount(), kMaxDurations);
  EXPECT_EQ(KeyWordCount(), kMaxKeyWords);
  EXPECT_EQ(PitchRuleCount(), kMaxPitchRules);
  EXPECT_EQ(Messages().size(), 20u + 10u + 10u);
}

TEST_F(ProsodyTest, DiphoneList) {
  const std::string path = tts_test::TempPath("t.dfn");
  std::ofstream(path) << "; comment\n! x\n\na e\na-e\nR2-_\n  s2\tz  \n";
  ASSERT_TRUE(LoadDiphoneList(path));
  EXPECT_EQ(DiphoneList(), (std::vector<std::string>{"A-E", "A-E", "R2-_", "S2-Z"}));
  EXPECT_TRUE(IsDiphoneListed("r2-_"));
  EXPECT_FALSE(IsDiphoneListed("e-a"));
  EXPECT_FALSE(LoadDiphoneList(tts_test::TempPath("none.dfn")));
  FreeDiphoneList();
  EXPECT_TRUE(DiphoneList().empty());
}

TEST_F(ProsodyTest, TokensAndPatterns) {
  ASSERT_TRUE(LoadProsody(ProsodyFile("p.pro", std::string(kDurations) + kKeys + kProsody)));
  EXPECT_EQ(TokenizeText("Oi."), (TextLines{"[--]", "[XX]Oi", "[..].", "[--]"}));
  EXPECT_EQ(TokenizeText("pois..."), (TextLines{"[--]", "[CJ]pois", "[.-].", "[--]"}));
  EXPECT_EQ(TokenizeText("a.. b"), (TextLines{"[--]", "[XX]a", "[.-].", "[--]", "[XX]b"}));
  EXPECT_EQ(TokenizeText(W("\xE9, ok?")),
            (TextLines{"[--]", W("[XX]\xE9"), "[,,],", "[XX]ok", "[??]?", "[--]"}));
  EXPECT_EQ(AssignPitchPatterns(TokenizeText("Oi.")),
            (TextLines{"555|", "555|Oi", "555|.", "555|"}));
  const std::string rules = std::string(kDurations) + kKeys + kProsody +
                            "--|XX|=123\n"
                            "XX|..|=?45\n"
                            "|--|=9?9\n";
  ASSERT_TRUE(LoadProsody(ProsodyFile("q.pro", rules)));
  EXPECT_EQ(AssignPitchPatterns(TokenizeText("Oi.")),
            (TextLines{"555|", "123|Oi", "345|.", "555|"}));
}

TEST_F(ProsodyTest, PhoLines) {
  ASSERT_TRUE(LoadProsody(ProsodyFile("p.pro", std::string(kDurations) + kKeys + kProsody)));
  const std::string path = tts_test::TempPath("p.dfn");
  std::ofstream(path) << "_-_\n_-a\n_-b\na-a\nb-a\na-b\na-_\nr2-_\na-y\n";
  ASSERT_TRUE(LoadDiphoneList(path));
  // A stressed word: first point at level 1, the stress at 80 %, the end at level 3.
  TextLines lines =
      GeneratePhoLines({";555|", "__", "", ";555|aba", "a", ">b", "a", "", "__"}, 1.0, 1.0);
  EXPECT_EQ(lines, (TextLines{";", "_ 100 50 230", "", ";aba", "a 100 50 230", "b 116 80 230",
                              "a 145 50 230", "", "_ 100 50 230"}));
  // The duration factor, and 14-letter words shortened before their stress only.
  lines = GeneratePhoLines({";555|abababababababa", "a", ">a", "a", ""}, 0.5, 2.0);
  EXPECT_EQ(lines,
            (TextLines{";abababababababa", "a 40 50 460", "a 72 80 460", "a 72 50 460", ""}));
  // Bridges: after r2 a pause when r2-_ is listed; after a a y when a-y is listed.
  lines = GeneratePhoLines({";555|x", "r2", "a", "x", ""}, 1.0, 1.0);
  EXPECT_EQ(lines,
            (TextLines{";x", "_ 50", "r2 100 50 230", "_ 50", "a 100", "y 50", "x 100", ""}));
  // Factors at or below zero never give a negative duration or a pitch below 1 Hz.
  lines = GeneratePhoLines({";555|a", ">a", ""}, -1.0, -3.0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 4), "a 7 ");
  const int hz = std::stoi(lines[1].substr(lines[1].rfind(' ') + 1));
  EXPECT_GT(hz, 0);
  // Huge factors are clamped, never converted out of range: the longest duration and the
  // highest pitch a line may say, not a wrapped or negative number.
  for (const double factor : {1e300, std::numeric_limits<double>::infinity()}) {
    lines = GeneratePhoLines({";555|a", ">a", ""}, factor, factor);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "a 21474836 80 21474836") << factor;
  }
  // A token as long as a line of MBROLA's makes a comment line cut short; the word still
  // counts as long for the shortening of its phonemes.
  lines = GeneratePhoLines({";555|" + std::string(2000, 'b'), "a", ""}, 1.0, 1.0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], ";" + std::string(kMaxCommentLine - 1, 'b'));
  EXPECT_EQ(lines[1], "a 80 50 230");
  // Patterns that are not digits give no point; a stress mark alone gives no line.
  lines = GeneratePhoLines({";5x5|ab", ">", "a", "b", ""}, 1.0, 1.0);
  EXPECT_EQ(lines, (TextLines{";ab", "a 145", "b 116 50 230", ""}));
}

}  // namespace
