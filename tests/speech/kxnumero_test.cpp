/*
 * Checks how numbers, dates and times become speech, in two steps. Integers first turn into
 * Portuguese words, and those words then turn into names of short recordings; dates and times
 * instead give a list of pieces, where each piece is either words to be spoken as numbers or the
 * name of one recording. The first tests compare these texts and lists directly. The play tests
 * write small recordings into a temporary folder, point the global letter folders at it, and read
 * back what reached the fake sound device.
 */
#include "speech/kxnumero.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "speech/kxfala.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

TEST(NumberToWordsTest, Table) {
  // A scale word with nothing after it keeps its trailing blank, so 1000 gives "mil " and 1001
  // gives "mil e um". The blank is part of the expected text, because the comparison is exact.
  const struct {
    int32_t n;
    std::string words;
  } cases[] = {
      {0, "zero"},
      {7, "sete"},
      {10, "dez"},
      {17, "dezessete"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {110, "cento e dez"},
      {120, "cento e vinte"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1205, "mil e duzentos e cinco"},
      {2000, "dois mil "},
      {999999, "novecentos e noventa e nove mil e novecentos e noventa e nove"},
      {1000000, "um milh\xE3o "},
      {2001000,
       "dois milh\xF5"
       "es e um mil "},
      {1000000000, "um bilh\xE3o "},
      {2147483647,
       "dois bilh\xF5"
       "es cento e quarenta e sete milh\xF5"
       "es quatrocentos e oitenta e tres mil e seiscentos e quarenta e sete"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToWords(c.n), c.words) << c.n;
  EXPECT_EQ(HundredsToWords("000"), "");
  EXPECT_EQ(HundredsToWords("100"), "cem");
  // A group keeps its "um" here, while NumberToWords(1000) in the table gives plain "mil ". In
  // 2001000 the "um" stays, since the thousands follow the millions.
  EXPECT_EQ(NumberGroupToWords("000000000001000", 3), "um mil ");
}

TEST(NumberWordRecordingsTest, NamesAndFeminine) {
  using V = std::vector<std::string>;
  // A name is an underscore and at most the first seven letters of the word, so "duzentos" becomes
  // "_duzento". The joining "e" has a recording of its own.
  EXPECT_EQ(NumberWordRecordings("mil e duzentos e cinco", false),
            (V{"_mil", "_e", "_duzento", "_e", "_cinco"}));
  // Both words begin with "dezesse", so a plain cut at seven letters would give them one name.
  // "dezessete" therefore gets "_dezeset". The blank at the end of the text adds no empty name.
  EXPECT_EQ(NumberWordRecordings("dezessete dezesseis quatrocentos ", false),
            (V{"_dezeset", "_dezesse", "_quatroc"}));
  // Accents are dropped from the names. The literal is split after \xF5 because the "e" that
  // follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(NumberWordRecordings("um milh\xE3o trilh\xF5"
                                 "es",
                                 false),
            (V{"_um", "_milhao", "_trilhoe"}));
  // With the feminine flag the same text asks for other recordings: "um" becomes "_uma" and "dois"
  // becomes "_duas". The "_e" between them is unaffected.
  EXPECT_EQ(NumberWordRecordings("vinte e um", true), (V{"_vinte", "_e", "_uma"}));
  EXPECT_EQ(NumberWordRecordings("dois", true), (V{"_duas"}));
  EXPECT_EQ(NumberWordRecordings("um e dois", false), (V{"_um", "_e", "_dois"}));
}

TEST(DateAndTimeTest, Pieces) {
  using P = std::vector<SpokenPiece>;
  // Weekdays count from Sunday as 0, so this Thursday is 4 and the Saturday below is 6. The third
  // date is a leap day.
  EXPECT_EQ(WeekdayOfDate(17, 12, 2026), 4);
  EXPECT_EQ(WeekdayOfDate(1, 1, 2000), 6);
  EXPECT_EQ(WeekdayOfDate(29, 2, 2024), 4);
  EXPECT_EQ(WeekdayOfDate(0, 1, 0), 6);  // never outside the weekday table
  // In a piece, true marks number words and false marks the name of a recording. Day 1 takes the
  // ordinal recording instead of "um", and 2024 is split into "dois mil ", "_e" and "vinte e
  // quatro".
  EXPECT_EQ(DatePieces(1, 1, 2024), (P{{false, "_Segunda"},
                                       {false, "_primeir"},
                                       {false, "_de"},
                                       {false, "_Janeiro"},
                                       {false, "_de"},
                                       {true, "dois mil "},
                                       {false, "_e"},
                                       {true, "vinte e quatro"}}));
  // Day 12 is spoken as a number, and a year with nothing after the thousands ends at "dois mil ",
  // with no "_e" behind it.
  EXPECT_EQ(DatePieces(12, 9, 2000), (P{{false, "_Terca"},
                                        {true, "doze"},
                                        {false, "_de"},
                                        {false, "_Setembr"},
                                        {false, "_de"},
                                        {true, "dois mil "}}));
  // Outside this century the whole year is spoken.
  EXPECT_EQ(DatePieces(25, 12, 1999).back(),
            (SpokenPiece{true, "mil e novecentos e noventa e nove"}));
  EXPECT_EQ(DatePieces(3, 2, 2105).back(), (SpokenPiece{true, "dois mil e cento e cinco"}));
  // The third field asks for the feminine form, which the hours need ("uma hora") and the minutes
  // do not. One hour and one minute both take the singular recordings.
  EXPECT_EQ(TimePieces(1, 1),
            (P{{true, "um", true}, {false, "_hora"}, {true, "um"}, {false, "_minuto"}}));
  // With zero minutes the list ends after the hours.
  EXPECT_EQ(TimePieces(12, 0), (P{{true, "doze", true}, {false, "_horas"}}));
  // Zero hours takes the singular "_hora", like one hour, while thirty minutes takes the plural.
  EXPECT_EQ(TimePieces(0, 30),
            (P{{true, "zero", true}, {false, "_hora"}, {true, "trinta"}, {false, "_minutos"}}));
}

// Number words played through the speech front and the real wave output, on the fake sound
// device.
class NumberWordsPlayTest : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    // Each recording is filled with a value of its own, so a played sample shows which word it
    // came from.
    Write("_vinte", 1000, 20);
    Write("_e", 300, 21);
    Write("_uma", 400, 22);
    Write("_cem", 40000, 23);  // more than a batch
    // Ten bytes, less than the 44 that stand before the samples in the other number words, so this
    // recording exists but has nothing to play.
    std::ofstream(dir_ / "_dez.wav", std::ios::binary) << "RIFF short";
    // A family word, played as a message recording (with its header read).
    WriteFile("_horas.wav", Wave(11025, 8, 1, std::vector<uint8_t>(300, 30)));
    // The two folders are globals shared with other tests, so their values are kept here and put
    // back in TearDown.
    saved_synth_letters_ = SynthLettersFolder;
    saved_letters_ = LettersFolder;
    SynthLettersFolder = dir_.string() + "/";
    LettersFolder = dir_.string() + "/";
  }
  void TearDown() override {
    SynthLettersFolder = saved_synth_letters_;
    LettersFolder = saved_letters_;
    WaveFixture::TearDown();
  }

  // Writes 44 zero bytes and then the samples. The zeros hold the place of a wave header without
  // describing any format, which is enough because number words are played without reading it.
  void Write(const std::string& name, size_t samples, uint8_t value) {
    std::vector<uint8_t> bytes(44, 0);
    bytes.insert(bytes.end(), samples, value);
    std::ofstream(dir_ / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  std::string saved_synth_letters_;
  std::string saved_letters_;
};

TEST_F(NumberWordsPlayTest, JoinsWordsAndSkipsMissingOrShortOnes) {
  // "onze" has no file and "_dez" is too short, so both drop out without leaving a gap. What
  // remains is 1000 + 300 + 400 = 1700 samples in a single play.
  PlayNumberWords("vinte e onze dez um", true);
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 1u);
  const auto& s = plays[0].samples;
  ASSERT_EQ(s.size(), 1700u);
  EXPECT_EQ(s[0], 20);
  EXPECT_EQ(s[999], 20);
  EXPECT_EQ(s[1000], 21);
  EXPECT_EQ(s[1299], 21);
  EXPECT_EQ(s[1300], 22);
  // The header bytes are all zero, so this format cannot come from the file: number words are
  // played at a fixed rate and sample size.
  EXPECT_EQ(plays[0].format.rate, 11025u);
  EXPECT_EQ(plays[0].format.bits, 8);
}

TEST_F(NumberWordsPlayTest, LongRecordingIsCutAndBatchesPlayedInTurn) {
  // The 40000 samples of "_cem" are cut to 30000 and the rest is dropped, not carried over: the
  // second play holds just the 1000 samples of "_vinte".
  PlayNumberWords("cem vinte", false);
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].samples.size(), 30000u);
  EXPECT_EQ(plays[0].samples[29998], 23);
  EXPECT_EQ(plays[1].samples.size(), 1000u);
  EXPECT_EQ(plays[1].samples[0], 20);
}

TEST_F(NumberWordsPlayTest, SpeakTimePlaysWordsAndRecordings) {
  // Zero minutes add nothing, so there are two plays: the joined number words, in the feminine,
  // and then "_horas".
  SpeakTime(21, 0);
  const auto plays = Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].samples.size(), 1700u);  // vinte e uma
  EXPECT_EQ(plays[0].samples[1300], 22);
  // Family words are message recordings, from LettersFolder.
  EXPECT_EQ(plays[1].samples.size(), 300u);
  EXPECT_EQ(plays[1].samples[0], 30);
}

}  // namespace
}  // namespace zf_test
