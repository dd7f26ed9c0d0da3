// Text normalisation: numbers, ordinals, abbreviations, spelled words and symbol names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/cp1252.h"
#include "tests/tts/tts_support.h"
#include "tts/uttsPreproc.h"

namespace {

// Texts are Windows-1252, as the engine reads them.
std::string W(const char* text) { return text; }

// Writes the content to a file at the path tts_test::TempPath gives for that name and returns the
// path, ready to pass to a loader.
std::string TempFile(const std::string& name, const std::string& content) {
  const std::string path = tts_test::TempPath(name);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before a loader opens it. Binary mode keeps \r and \n exactly as given, which the
  // line-splitting test depends on.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Reloads a small abbreviation table before each test, so results don't depend on what another
// test left loaded.
class NormalizeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The second pair has a lower-case key and blanks around both parts, yet the table expects
    // "Dra." to become "doutora": neither case nor those blanks may matter. A failed load here is
    // fatal and skips the test body.
    ASSERT_TRUE(
        LoadAbbreviations(TempFile("abbrev.abr", "; comment\nSR=senhor\n  dra = doutora \n")));
  }
};

struct Case {
  const char* in;
  const char* out;
};

TEST_F(NormalizeTest, Table) {
  // Blanks in the expected texts count, as the comparison is exact. Literals are split after some
  // escapes because a hex escape swallows every hex digit that follows: "\xE9" and "fe" in one
  // literal would be a single escape. In the 16-digit row the first 15 digits are read as one
  // number, up to "trezentos e quarenta e cinco", and the last as a separate "seis".
  const Case cases[] = {
      {"2", "dois"},
      {"?", "interroga\xE7\xE3o"},
      {"a", "a"},
      {"3,14", "tr\xEAs v\xEDrgula quatorze "},
      {"1.5", "um ponto cinco "},
      {"-5", "menos cinco "},
      {"1.234.567", "um milh\xE3o duzentos e trinta e quatro mil e quinhentos e sessenta e sete "},
      {"1.2345", "um ponto dois mil e trezentos e quarenta e cinco "},
      {"3232-1234", " tr\xEAs dois tr\xEAs dois tra\xE7o um dois tr\xEAs quatro "},
      {"007", "zero zero sete "},
      {"0", "z\xE9ro"},  // a text of one character is replaced by its name
      {"10", "dez "},
      {"1\xBA", "primeiro "},
      {"2\xAA", "segunda "},
      {"3os.", "terceiros "},
      {"21a.", "vig\xE9sima primeira "},
      {"2000\xBA", "dois mil  "},
      {"CPF",
       " s\xEAp\xEA\xE9"
       "fe"},
      // A word in capitals that no Portuguese word could sound like is spelled too.
      {"IBGE", "ib\xEAj\xEA\xE9"},
      {"o INSS e a USP", "o i\xEAne\xE9sse\xE9sse e a u\xE9ssep\xEA"},
      {"ONU FIFA DETRAN TRANSPORTE Ibge", "ONU FIFA DETRAN TRANSPORTE Ibge"},
      {"Sr. Silva", "senhor Silva"},
      {"a Dra. Ana", "a doutora Ana"},
      {"o Sr.", "o Sr."},
      {"guarda-chuva", "guarda-chuva"},
      {"1234567890123456",
       "cento e vinte e tr\xEAs trilh\xF5"
       "es quatrocentos e cinq\xFC"
       "enta e seis bilh\xF5"
       "es "
       "setecentos e oitenta e nove milh\xF5"
       "es doze mil e trezentos e quarenta e cinco "
       "seis "},
      {"site.com", "site ponto com"},
      {"www",
       "d\xE1"
       "bliud\xE1"
       "bliud\xE1"
       "bliu"},
      {"a - b", "a , b\xEA"},
      {"Oi...", "Oi... "},
      {"x\ty", "xis\xEDpsilon"},
      {"50%",
       "cinq\xFC"
       "enta  porcento "},
      {"a+b", "a mais b\xEA"},
      {"ok\x80", "ok  "},
  };
  // EXPECT_EQ doesn't stop the loop, so one run reports every wrong row, labelled with its input.
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeText(W(c.in)), c.out) << c.in;
  }
}

// A group word with nothing after it keeps a trailing blank: 1000 gives "mil ", but 1001 gives
// "mil e um".
TEST(NumbersTest, Cardinals) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "zero"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {110, "cento e dez"},
      {200, "duzentos"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1234, "mil e duzentos e trinta e quatro"},
      {2500, "dois mil e quinhentos"},
      {1000000, "um milh\xE3o "},
      {1500000, "um milh\xE3o e quinhentos mil "},
      {2000000000,
       "dois bilh\xF5"
       "es "},
  };
  for (const auto& [value, words] : cases) {
    EXPECT_EQ(CardinalToWords(value), words) << value;
  }
}

TEST(NumbersTest, Ordinals) {
  EXPECT_EQ(NumberToOrdinal('m', 1), "primeiro");
  EXPECT_EQ(NumberToOrdinal('f', 2), "segunda");
  EXPECT_EQ(NumberToOrdinal('m', 11),
            "d\xE9"
            "cimo primeiro");
  EXPECT_EQ(NumberToOrdinal('f', 1999), "mil\xE9sima nongent\xE9sima nonag\xE9sima nona");
  EXPECT_EQ(NumberToOrdinal('m', 0), "zero");
  // 1999 still gets ordinal words, while 2000 falls back to the cardinal with its trailing blank;
  // that is why "2000\xBA" ends in two blanks in the table above.
  EXPECT_EQ(NumberToOrdinal('m', 2000), "dois mil ");
  EXPECT_EQ(MakeOrdinalFeminine("quarto", 'f'), "quarta");
  EXPECT_EQ(MakeOrdinalFeminine("quarto", 'm'), "quarto");
}

TEST(NameCharacterTest, Names) {
  EXPECT_EQ(NameCharacter('C'), " s\xEA");
  // The leading blank belongs to the name, so the spelled "CPF" starts with one.
  EXPECT_EQ(NameCharacter('j'), "jota");
  EXPECT_EQ(NameCharacter('J'), "j\xF3ta");
  // The other small letters take the capitals' names.
  EXPECT_EQ(NameCharacter('a'), "a");
  EXPECT_EQ(NameCharacter('n'), "ene");
  EXPECT_EQ(NameCharacter('N'), "\xEAne");
  EXPECT_EQ(NameCharacter('z'), "z\xEA");
  EXPECT_EQ(NameCharacter('`'), "crase");
  EXPECT_EQ(NameCharacter('{'), "abre chave");
  EXPECT_EQ(NameCharacter('~'), "til");
  EXPECT_EQ(NameCharacter('\xE1'), "A agudo");
  EXPECT_EQ(NameCharacter('\xF7'), "vezes");
  // Codes without a name give an empty string.
  EXPECT_EQ(NameCharacter('\x10'), "");
  EXPECT_EQ(NameCharacter('\x7F'), "");
  EXPECT_EQ(NameCharacter('\xDD'), "");
  EXPECT_EQ(NameCharacter('\xFD'), "");
}

TEST(AbbreviationsTest, LoadingAndLookUp) {
  // A failed load must also leave the table empty, whatever earlier tests loaded.
  EXPECT_FALSE(LoadAbbreviations(tts_test::TempPath("no-such-file.abr")));
  EXPECT_EQ(AbbreviationCount(), 0);
  ASSERT_TRUE(LoadAbbreviations(TempFile("a.abr", "sem igual\nETC=etcetera\nEtc=outro\n")));
  // The line without "=" and the repeated key each take up an entry.
  EXPECT_EQ(AbbreviationCount(), 3);
  EXPECT_EQ(LookUpAbbreviation("etc"), "etcetera");  // the first equal key wins
  EXPECT_EQ(LookUpAbbreviation(""), "");             // a line without "=" matches nothing
  std::string many;
  for (int i = 0; i < 2100; ++i) many += "K" + std::to_string(i) + "=v\n";
  ASSERT_TRUE(LoadAbbreviations(TempFile("many.abr", many)));
  EXPECT_EQ(AbbreviationCount(), kMaxAbbreviations);
  // K2050 is the 2051st line, past the table's capacity: surplus lines are dropped while the load
  // still succeeds.
  EXPECT_EQ(LookUpAbbreviation("K2050"), "");
}

TEST(TextHelpersTest, TrimAndLines) {
  // Control characters such as \x01 are trimmed like blanks; the inner blank stays.
  EXPECT_EQ(TrimText(" \t\x01 a b \r\n"), "a b");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextFileLines(TempFile("l.txt", "a\r\nb\nc\rd"), lines));
  // \r\n counts as one break, \n and \r alone as one each, and the unterminated last line is kept.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_FALSE(ReadTextFileLines(tts_test::TempPath("missing.txt"), lines));
}

}  // namespace
