// The format menus and the audio option questions, driven by keys as the user types them.
#include <string>

#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfutils.h"
#include "tests/app/app_fixture.h"

namespace zf_test {
namespace {

class FormatsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (IsSkipped()) return;
    FfmpegPath = "/usr/bin/ffmpeg";
    AudioOptions = AudioOptionTexts{};
  }

 public:
  // Down `times` then ENTER.
  FormatsTest& Pick(int times) {
    for (int i = 0; i < times; ++i) Key(platform::VK_DOWN);
    Enter();
    return *this;
  }
};

TEST_F(FormatsTest, TheKindThenTheFormat) {
  const struct {
    int kind, item;  // downs in each menu
    const char* format;
  } cases[] = {{0, 0, "MP3"}, {0, 8, "FLAC"}, {1, 0, "AVI"}, {1, 9, "RMVB"},
               {2, 0, "JPG"}, {2, 3, "PNG"},  {0, 6, "CAF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Pick(c.kind).Pick(c.item);
    std::string format = "old";
    EXPECT_TRUE(ChooseTargetFormat(format));
    EXPECT_EQ(format, c.format);
    EXPECT_TRUE(ScriptDone());
  }
  // The second menu was announced with its prompt; the kinds were spoken as written.
  EXPECT_EQ(ws.RowText(2), "Selecione um formato");
  EXPECT_GT(Count("text:\xC1udio"), 0);
  EXPECT_GT(Count("text:V\xED"
                  "deo"),
            0);
}

TEST_F(FormatsTest, EscInEitherMenuStopsTheOperationWithAWord) {
  for (int kind_downs : {-1, 0, 1, 2}) {
    SCOPED_TRACE(kind_downs);
    if (kind_downs < 0) {
      Esc();
    } else {
      Pick(kind_downs).Esc();
    }
    std::string format = "old";
    ClearTrace();
    EXPECT_FALSE(ChooseTargetFormat(format));
    EXPECT_EQ(format, "");
    EXPECT_EQ(Words().back(), "text:Desistiu");
  }
}

TEST_F(FormatsTest, AFormatThisSystemCannotWriteIsRefusedAsATargetOnly) {
  Pick(0).Pick(7);  // AMR
  std::string format;
  const bool writable = IsFormatWritable("AMR");
  EXPECT_EQ(ChooseTargetFormat(format), writable);
  EXPECT_EQ(format, writable ? "AMR" : "");
  if (!writable) {
    EXPECT_EQ(Screen().back(), FormatNotWritableText("AMR"));
  }
  // Files to read may be AMR whatever the converter can write.
  Pick(0).Pick(7);
  EXPECT_TRUE(ChooseTargetFormat(format, FormatRole::kSource));
  EXPECT_EQ(format, "AMR");
}

TEST_F(FormatsTest, AudioOptionsKeptAsDigitsOnly) {
  // ENTER keeps each proposed value.
  Enter().Enter().Enter().Enter();
  AskAudioOptions();
  std::vector<std::string> arguments;
  AppendAudioOptions(arguments);
  EXPECT_EQ(arguments, (std::vector<std::string>{"-ab", "128k", "-ac", "2", "-ar", "44100", "-af",
                                                 "volume=1.0"}));

  // Typing replaces the proposal; a bit rate of 1411 is kept as 141; letters and a negative
  // volume are refused and asked again; a volume emptied is 100.
  Type("1411").Enter();
  Type("2x").Enter().Type("1").Enter();
  Type("8000").Enter();
  Type("-5").Enter().Type(" ").Enter();
  AskAudioOptions();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(AudioOptions.BitRate, "141");
  EXPECT_EQ(AudioOptions.Channels, "1");
  EXPECT_EQ(AudioOptions.SampleRate, "8000");
  EXPECT_EQ(AudioOptions.VolumePercent, "100");
  EXPECT_EQ(Count("text:Valor inv\xE1lido: use apenas algarismos."), 2);
}

}  // namespace
}  // namespace zf_test
