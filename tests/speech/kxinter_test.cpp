/*
 * Checks how Portuguese text becomes phonetic text: accents are spelled out, a word is taken,
 * looked up among the exceptions and given its stress, and rules turn its letters into sounds. The
 * steps share one work word and use the rules and exceptions loaded beforehand, not passed as
 * arguments. A test that depends on rules therefore loads its own file first, an empty one to have
 * none, and the last test loads the installed files.
 */
#include "speech/kxinter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

std::string TempFile(const std::string& name, const std::string& text) {
  const std::string path = zftest::ScratchPath(name);
  // The stream is a temporary, closed at the end of this statement, so the text is written out
  // before a loader opens the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string StagedRules() {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  return std::string(stage != nullptr ? stage : "build/stage") + "/share/zentaflux/difones/";
}

// The work word after reading the first word of `text` (and marking its stress).
std::string Marked(const std::string& text) {
  std::string prepared;
  PrepareLetterText(text, prepared);
  size_t position = 1;
  EXPECT_TRUE(NextLetterWord(prepared, position));
  // The lookup may replace the work word, so it comes before the stress, which then falls on the
  // replacement.
  LookUpLetterException();
  MarkLetterStress();
  return LetterWorkWord();
}

TEST(PrepareLetterTextTest, Table) {
  // Accents become marks after the letter, as in da'gua, where the apostrophe of the input is
  // dropped. A tab becomes a zero byte between blanks; such strings are given their length, as a
  // plain literal would end at the zero.
  const struct {
    std::string in, out;
  } cases[] = {
      {"A\xE7\xE3o", "Assa~o"},
      {"York", "iork"},
      {"y", "i"},
      {"a y b", "a i b"},
      {"Wagner", "uagner"},
      {"w", "w"},
      {"d'\xE1gua", "da'gua"},
      {"a\tb", std::string("a \0 b", 5)},
      {"\xF1", "nh"},
      {"\xB0", std::string(" \0 ", 3)},
      {"caf\xE9", "cafe'"},
  };
  for (const auto& c : cases) {
    std::string prepared;
    PrepareLetterText(c.in, prepared);
    EXPECT_EQ(prepared, c.out) << c.in;
  }
}

TEST(MarkLetterStressTest, Words) {
  ASSERT_TRUE(LoadLetterRules(TempFile("empty.rgr", "")));
  // A capital marks the stressed vowel and the rest is lower case, so Brasil gives brasIl. The i
  // of rainha takes the stress, that of saia does not; ela, ontem and paz get no capital, nor does
  // cafe', which keeps its accent mark.
  const struct {
    std::string word, marked;
  } cases[] = {
      {"casa", "cAsa"},     {"falar", "falAr"},     {"bonito", "bonIto"}, {"papai", "papAi"},
      {"saia", "sAia"},     {"rainha", "raInha"},   {"ela", "ela"},       {"ontem", "ontem"},
      {"aqui", "aquI"},     {"Uruguai", "uruguAi"}, {"sal", "sAl"},       {"caf\xE9", "cafe'"},
      {"paz", "paz"},       {"jardim", "jardIm"},   {"homens", "hOmens"}, {"caju", "cajU"},
      {"Brasil", "brasIl"}, {"estudos", "estUdos"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(c.word), c.marked) << c.word;
}

TEST(LetterExceptionsTest, SuffixesSAndM) {
  ASSERT_TRUE(LoadLetterRules(TempFile("empty.rgr", "")));
  ASSERT_TRUE(LoadLetterExceptions(TempFile("e.exc", "casa=kaza\n\nzz=qq|comment\nsem igual\n")));
  EXPECT_EQ(LetterExceptionCount(), 3u);
  std::string prepared;
  // An s, m or sm after a listed word is carried over to the replacement, so casas gives kazas;
  // the l of casal is not such an ending. The bar ends the replacement of zz, and the line without
  // an equals sign leaves sem alone.
  const struct {
    std::string word, result;
  } cases[] = {{"casa", "kaza"},   {"casas", "kazas"}, {"casam", "kazam"}, {"casasm", "kazasm"},
               {"casal", "casal"}, {"zz", "qq"},       {"sem", "sem"}};
  for (const auto& c : cases) {
    PrepareLetterText(c.word, prepared);
    size_t position = 1;
    ASSERT_TRUE(NextLetterWord(prepared, position));
    LookUpLetterException();
    EXPECT_EQ(LetterWorkWord(), c.result) << c.word;
  }
  EXPECT_FALSE(LoadLetterExceptions("/nonexistent/portug.exc"));
}

TEST(LetterRulesTest, LoadingSkipsCommentsAndUnusableLines) {
  // Of these eight lines, one a comment and one blank, a build with ZF_CLASSIC counts four rules
  // and any other three.
  ASSERT_TRUE(LoadLetterRules(
      TempFile("r.rgr", ";(A)=comment\n(A)=a\n\n()=x\nno parenthesis\n(a)=lower\n(B)= b\n(C\n")));
#if ZF_CLASSIC
  EXPECT_EQ(LetterRuleCount(), 4u);
#else
  EXPECT_EQ(LetterRuleCount(), 3u);
#endif
  EXPECT_FALSE(LoadLetterRules("/nonexistent/regras.rgr"));
}

TEST(TranscribeLetterTextTest, WithoutRules) {
  ASSERT_TRUE(LoadLetterRules(TempFile("empty.rgr", "")));
  // A character that no rule matches gets a bracketed group of its own, here six bytes long, so
  // three groups make the 18 that keep the zero byte in the expected string.
  const struct {
    std::string in, out;
  } cases[] = {
      {"bcd", "[ /_b][ /_c][ /_d]"},
      {"a", "[ /_A]"},
      {"b", "[ /_b]"},
      {"a\tb", std::string("[ /_A][ /_\0][ /_b]", 18)},
      {",", "[ /_,]"},
  };
  for (const auto& c : cases) {
    std::string phonetic;
    TranscribeLetterText(c.in, phonetic);
    EXPECT_EQ(phonetic, c.out) << c.in;
  }
}

TEST(TranscribeLetterTextTest, StressOnFirstVowelOfMultiLetterMatch) {
  // The blank after an equals sign belongs to the output, hence the one before each k below.
  ASSERT_TRUE(LoadLetterRules(TempFile("r2.rgr", "(AI)=ay\n(K)= k\n(I)=i\n(A)=a\n(Z)= z\n")));
  std::string phonetic;
  TranscribeLetterText("kaika", phonetic);  // stress on the first a of "ai"
  EXPECT_EQ(phonetic, "[ k/Ay/ k/a]");
  TranscribeLetterText("kaiz", phonetic);  // stress on the i inside the match: unchanged
  EXPECT_EQ(phonetic, "[ k/ay/ z]");
}

TEST(TranscribeLetterTextTest, LongRunsAreNotCut) {
  ASSERT_TRUE(LoadLetterRules(TempFile("r3.rgr", "(A)=a\n")));
  std::string phonetic;
  TranscribeLetterText(std::string(300, 'a'), phonetic);  // longer than the work word
  // A stressed a comes out as a capital, so both forms are counted.
  EXPECT_EQ(std::count(phonetic.begin(), phonetic.end(), 'a') +
                std::count(phonetic.begin(), phonetic.end(), 'A'),
            300);
  std::string text;
  for (int i = 0; i < 400; ++i) text += "aa ";  // 1200 characters: spoken whole
  TranscribeLetterText(text, phonetic);
  EXPECT_EQ(std::count(phonetic.begin(), phonetic.end(), '['), 400);
}

// The installed Brazilian rules: each word gives the phonetic text the synthesizer expects.
TEST(PortugueseRulesTest, Transcriptions) {
  ASSERT_TRUE(LoadLetterRules(StagedRules() + "regras.rgr"));
  ASSERT_TRUE(LoadLetterExceptions(StagedRules() + "portug.exc"));
  // Neighbours decide the sound: s between vowels is z in casa, and qu is kw in quando but k in
  // aqui. The literal split after E3 keeps the e from being read as another hex digit.
  const struct {
    std::string in, out;
  } cases[] = {
      {"casa", "[ k/A/ z/a^]"},
      {"A\xE7\xE3o", "[a/ s/a~w]"},
      {"p\xE3o", "[ p/a~w]"},
      {"m\xE3"
       "e",
       "[ m/a~y]"},
      {"bem", "[ b/e~y]"},
      {"leite", "[ l/E^/y/ tch/i]"},
      {"chuva", "[ x/U/ v/a^]"},
      {"filho", "[ f/i/ lh/u]"},
      {"carro", "[ k/A/ rr/u]"},
      {"rato", "[ rr/A/ t/u]"},
      {"dia", "[ dj/i/ a^]"},
      {"quando", "[ kw/A~/ d/u]"},
      {"aqui", "[a/ k/I]"},
      {"Brasil", "[ bh/a/ z/I/w]"},
      {"prato", "[ ph/A/ t/u]"},
      {"casas", "[ k/A/ z/a^/ s]"},
      {"t\xE1xi", "[ t/a/ k/ s/i]"},
      {"ela", "[e/ l/a^]"},
  };
  for (const auto& c : cases) {
    std::string phonetic;
    TranscribeLetterText(c.in, phonetic);
    EXPECT_EQ(phonetic, c.out) << c.in;
  }
}

}  // namespace
