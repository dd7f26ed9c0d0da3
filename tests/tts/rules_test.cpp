// Stress position, letter-to-phoneme rules, exceptions and the phoneme list builder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/cp1252.h"
#include "tests/tts/tts_support.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"
#include "tts/uttsTonica.h"

namespace {

// Texts are Windows-1252, as the engine reads them.
std::string W(const char* text) { return text; }

std::string TempFile(const std::string& name, const std::string& content) {
  const std::string path = tts_test::TempPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(StressTest, WorkedWords) {
  const std::pair<const char*, int> cases[] = {
      {"CASA", 2},
      {"CASAS", 2},
      {"BOA", 2},
      {"RUA", 2},
      {"AGUA", 1},
      {"MUITO", 2},
      {"SEGUIDA", 5},
      {"AMOR", 3},
      {"PAPEL", 4},
      {"URUBU", 5},
      {"CHAPEU", 5},
      {"PAI", 2},
      {"AQUI", 4},
      {"FUI", 2},
      {"JARDIM", 5},
      {"FALAM", 2},
      {"HOMEM", 2},
      {"HOMENS", 4},
      {"CAF\xC9", 4},
      {"TR\xCAS", 3},
      {"PSST", 0},
      {"\xD3RF\xC3", 4},
      {"SHOW", 3},
      {"", 0},
      // An i between vowels is a glide, not the stress; before a nasal coda it is the stress.
      {"PRAIA", 3},
      {"MEIO", 2},
      {"JOIA", 2},
      {"CUIA", 2},
      {"SEGUIA", 5},
      {"SAIU", 3},
      {"SAINDO", 3},
      {"INCLUINDO", 6},
      {"COIMBRA", 3},
      {"QUEIMA", 3},
  };
  for (const auto& [word, position] : cases) {
    EXPECT_EQ(FindStressedVowel(W(word)), position) << word;
  }
}

TEST(NrlParseTest, Fields) {
  NrlRule r = ParseNrlRule("A(B)C=xyz");
  EXPECT_EQ(r.left_context, "A");
  EXPECT_EQ(r.match, "B");
  EXPECT_EQ(r.right_context, "C");
  EXPECT_EQ(r.phonemes, "xyz");
  r = ParseNrlRule("LEFTXX(ABCDEFG)RIGHTX=0123456789012345678901234|rest");
  EXPECT_EQ(r.left_context, "LEFTX");
  EXPECT_EQ(r.match, "ABCDE");
  EXPECT_EQ(r.right_context, "RIGHT");
  EXPECT_EQ(r.phonemes, "01234567890123456789");
  r = ParseNrlRule("no brackets");
  EXPECT_EQ(r.left_context, "no br");
  EXPECT_TRUE(r.match.empty());
  r = ParseNrlRule("(AB");
  EXPECT_EQ(r.match, "AB");
  EXPECT_TRUE(r.phonemes.empty());
}

TEST(ExceptionsTest, StemsAndOrder) {
  ASSERT_TRUE(LoadExceptions(
      TempFile("t.exc", "casa=kaza\nSIM=SI\n\nzebra=zebra\n\xC1GUA=AGUA\nsem igual\n")));
  EXPECT_EQ(ExceptionCount(), 5);
  const std::pair<const char*, const char*> cases[] = {
      {"CASA", "KAZA"},    {"CASAS", "KAZAS"}, {"SIMS", "SIS"},    {"MMM", "MMM"},
      {"\xC1GUA", "AGUA"}, {"CASO", "CASO"},   {"SEM IGUAL|", ""},
  };
  for (const auto& [word, result] : cases) {
    std::string w = W(word);
    LookUpException(w);
    EXPECT_EQ(w, W(result)) << word;
  }
  EXPECT_FALSE(LoadExceptions(tts_test::TempPath("missing.exc")));
  // Lines beyond the table's 15000 pairs are not read; an overlong line is cut, not overrun.
  std::string many = std::string(300, 'Y') + "=Z\n";
  for (int i = 0; i < 15010; ++i) many += "W" + std::to_string(i) + "=V\n";
  ASSERT_TRUE(LoadExceptions(TempFile("many.exc", many)));
  EXPECT_EQ(ExceptionCount(), kMaxExceptions);
  std::string last = "W15005";
  LookUpException(last);
  EXPECT_EQ(last, "W15005");
  std::string first = "W0";
  LookUpException(first);
  EXPECT_EQ(first, "V");
}

TEST(RulesTest, BucketsAndMatcher) {
  // A comment-only file loads and gives no phonemes at all.
  ASSERT_TRUE(LoadNrlRules(TempFile("c.nrl", "; nothing\n;\n")));
  TextLines list;
  ApplyNrlRules("CASA", 2, list);
  EXPECT_EQ(list, TextLines{""});

  ASSERT_TRUE(LoadNrlRules(TempFile("r.nrl",
                                    "(X)=a&b|\n"
                                    "()=never|\n"
                                    "\n"
                                    "%(C)=k0|\n"
                                    "(C)=k|\n"
                                    "#(S)#=z|\n"
                                    "(S)%=s2|\n"
                                    "(S)=s|\n"
                                    "(A)=a|\n"
                                    "(O)=o|\n")));
  list.clear();
  ApplyNrlRules("XQ", 1, list);  // Q has no rule: skipped
  EXPECT_EQ(list, (TextLines{">a", "b", ""}));
  list.clear();
  ApplyNrlRules("CASAS", 2, list);
  EXPECT_EQ(list, (TextLines{"k0", ">a", "z", "a", "s2", ""}));
  list.clear();
  ApplyNrlRules("CASA", 0, list);
  EXPECT_EQ(list, (TextLines{"k0", "a", "z", "a", ""}));
  FreeNrlRules();
  EXPECT_EQ(NrlBucket('A'), nullptr);
}

TEST(RulesTest, UnstressedWords) {
  for (const char* w : {"A", "DE", "POR", "DAS", "DOS", "COM", "N\xC3O", "SIM"}) {
    EXPECT_TRUE(IsUnstressedWord(W(w))) << w;
  }
  EXPECT_FALSE(IsUnstressedWord("CASA"));
}

// The phoneme lists of short phrases with the engine's own data.
class PhonemeListTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string d = tts_test::DataFolder();
    SetProsodyMessageHandler(tts_test::RecordMessage);
    ASSERT_TRUE(LoadPortugueseDatabase(d + "portug.nrl", d + "portug.exc"));
    ASSERT_TRUE(LoadAbbreviations(d + "portug.abr"));
    ASSERT_TRUE(LoadProsody(d + "portug.pro"));
    ASSERT_TRUE(LoadDiphoneList(d + "portug.dfn"));
  }
  // The phonemes only, words joined by " | ", pauses kept.
  std::string Phonemes(const char* text) {
    const TextLines list =
        BuildPhonemeList(AssignPitchPatterns(TokenizeText(NormalizeText(W(text)))));
    std::string out;
    std::string word;
    for (const auto& line : list) {
      if (!line.empty() && line[0] == ';') continue;
      if (line.empty()) {
        if (!word.empty()) out += (out.empty() ? "" : " | ") + word;
        word.clear();
      } else {
        // The mark that ends a stressed stretch is left out of the display.
        std::string shown = line;
        if (shown[0] == '\xA8') shown.erase(0, 1);
        word += (word.empty() ? "" : " ") + shown;
      }
    }
    if (!word.empty()) out += " | " + word;
    return out;
  }
};

TEST_F(PhonemeListTest, ShortPhrases) {
  const std::pair<const char*, const char*> cases[] = {
      {"a casa", "__ | a | k >a z a | __"},
      {"mar azul", "__ | m >a r | a z >u w | __"},
      {"as amigas", "__ | a z | a m >i g a s2 | __"},
      {"as aves", "__ | a s2 | >a v y s2 | __"},
      {"mar, azul", "__ | m >a r2 | _, a z >u w | __"},
      {"por acaso", "__ | p o r | a k >a z w | __"},
      {"falam", "__ | f >a l @ m2 | __"},
      {"cora\xE7\xE3o", "__ | k o r a s >@ w | __"},
      {"m\xE3"
       "e",
       "__ | m >@ y | __"},
      {"n\xE3o sei.", "__ | n @ w | s >e y | _. __ | __"},
      {"tempo bom", "__ | t >en p w | b >on | __"},
      {"arte", "__ | >a r2 t y | __"},
      {"rato carro", "__ | rr >a t w | k >a rr w | __"},
      {"queijo", "__ | k >e y j w | __"},
      {"\xE1gua", "__ | >a g w a | __"},
      {"filho vinho", "__ | f >i lh w | v >i nh w | __"},
      {"Dr. Lu\xEDs", "__ | d o w t >o r2 | l u >i s2 | __"},
      {"\xE9?", "__ | ee | _? __ | __"},  // one letter: unstressed
      // A stressed a before m or n is nasal; a proparoxytone keeps its a.
      {"cano semanas", "__ | k >an n w | s e m >an n a s2 | __"},
      {"pl\xE1tano", "__ | p l >a t a n w | __"},
      // A stressed i after a vowel before a final z; an exception for an open e.
      {"juiz zero", "__ | j u >i s2 | z >ee r w | __"},
      // A final -el and -ol is open, but for the words stressed earlier.
      {"papel futebol poss\xEDvel", "__ | p a p >ee w | f u t e b >oo w | p o s >i v e w | __"},
      // After an accented syllable, i before the last vowel is a glide; stressed, it is not.
      {"fam\xEDlia r\xE1"
       "dio pr\xF3prio dia",
       "__ | f a m >i l y a | rr >a d y w | p r >oo p r y w | d >i a | __"},
  };
  for (const auto& [text, phonemes] : cases) EXPECT_EQ(Phonemes(text), phonemes) << text;
}

// One row per class of pronunciation that the rules, the exceptions and the stress pass get
// right together; each was once wrong.
TEST_F(PhonemeListTest, PronunciationClasses) {
  const std::pair<const char*, const char*> cases[] = {
      // Open e and o before the productive endings; closed where an exception says so.
      {"aberta sucesso prova toca moeda",
       "__ | a b >ee r2 t a | s u s >ee s w | p r >oo v a | t >oo k a | m o >ee d a | __"},
      {"converte nordeste pesa uniforme",
       "__ | k on v >ee r2 t y | n o r2 d >ee s2 t y | p >ee z a | u n i f >oo r2 m y | __"},
      {"humanoide glicose hora professora",
       "__ | u m a n >oo y d y | g l i k >oo z y | >oo r a | p r o f e s >o r a | __"},
      {"pela cebola esposa", "__ | p >e l a | s e b >o l a | e s2 p >o z a | __"},
      // An exception's stem does not reach a word of its own: fora is open, foram closed.
      {"fora foram olho olhos", "__ | f >oo r a | f >o r @ m2 | >o lh w | >oo lh w s2 | __"},
      // After an accented syllable the vowel is unstressed, so closed.
      {"n\xFAmero \xE9poca", "__ | n >un m e r w | >ee p o k a | __"},
      // The stress never falls on a glide; a stressed i before a final u or a nasal coda is a
      // vowel of its own.
      {"praia meio cheio maio saia",
       "__ | p r >a y a | m >e y w | x >e y w | m >a y w | s >a y a | __"},
      {"feia joia apoio correio cuia",
       "__ | f >e y a | j >oo y a | a p >o y w | k o rr >e y w | k >u y a | __"},
      {"saiu caiu saindo incluindo seguia",
       "__ | s a >i w | k a >i w | s a >in d w | in k l u >in d w | s e g >i a | __"},
      {"muito", "__ | m >un in t w | __"},
      // x: ks, ss, z, s and x by context (a final r2 links to the next word's vowel).
      {"flexionar ox\xEDmoro t\xF3xico t\xE1xi",
       "__ | f l e k s i o n >a r | o k s >in m o r w | t >oo k s i k w | t >a k s i | __"},
      {"exame pr\xF3ximo t\xF3rax texto x\xED"
       "cara baixo",
       "__ | e z >an m y | p r >oo s i m w | t >oo r a k s | t >e s2 t w | x >i k a r a | "
       "b >a y x w | __"},
      // th is a t.
      {"Thiago Arthur Matheus Tha\xEDs",
       "__ | t i >a g w | a r2 t >u r2 | m a t >e w s2 | t a >i s2 | __"},
      // A word that is also an abbreviation stays a word, and its full stop a sentence's end.
      {"Fomos ao mar. Comprei dez.",
       "__ | f >o m w z | a w | m >a r2 | _. __ | k on p r >e y | d >ee s2 | _. __ | __"},
      {"Sr. Silva", "__ | s e nh >o r2 | s >i w v a | __"},
      // An acronym Portuguese could not say as a word is spelled; one it could is read.
      {"IBGE USP ONU", "__ | i b e j e >ee | u ee s e p >e | o n >u | __"},
  };
  for (const auto& [text, phonemes] : cases) EXPECT_EQ(Phonemes(text), phonemes) << text;
}

TEST_F(PhonemeListTest, OnlyTheStressedSyllableIsLengthened) {
  const TextLines lines =
      GeneratePhoLines(BuildPhonemeList(AssignPitchPatterns(TokenizeText("casa"))), 1.0, 1.0);
  TextLines names;
  for (const auto& line : lines) {
    if (!line.empty() && line[0] != ';') names.push_back(line.substr(0, line.find(' ', 3)));
  }
  const int32_t a = LookUpDuration("a");
  EXPECT_EQ(names, (TextLines{"_ 180", "k " + std::to_string(LookUpDuration("k")),
                              "a " + std::to_string(a * 145 / 100),
                              "z " + std::to_string(LookUpDuration("z")), "a " + std::to_string(a),
                              "_ 180"}));
}

TEST_F(PhonemeListTest, MarkersAndSentenceBoundaries) {
  const TextLines list = BuildPhonemeList(AssignPitchPatterns(TokenizeText("a casa")));
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list[0].substr(4), "|");  // sentence start: marker, pause, end of word
  EXPECT_EQ(list[1], "__");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list.back(), "__");
}

TEST(WordLinkingTest, PunctuationAndStressPreventIt) {
  TextLines list = {";555|", "__", "", ";555|mar", "m", ">a", "r2", "", ";555|amigo", "a", "m"};
  ApplyWordLinking(list);
  EXPECT_EQ(list[6], "r");
  list = {";555|", "__", "", ";555|mar", "r2", "", ";555|,", "_,", ";555|amigo", "a", "x"};
  ApplyWordLinking(list);
  EXPECT_EQ(list[4], "r2");
  list = {";555|", "__", "", ";555|mas", "s2", "", ";555|alto", ">a", "x"};
  ApplyWordLinking(list);
  EXPECT_EQ(list[4], "s2");
  list = {";555|",
          "__",
          "",
          ";555|mas",
          "s2",
          "",
          ";555|ele",
          "\xA8"
          "e",
          "x"};
  ApplyWordLinking(list);
  EXPECT_EQ(list[4], "z");
}

}  // namespace
