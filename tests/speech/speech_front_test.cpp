// The speech front on the fake sound device: what SpeakText and the other entry points play,
// as a trace of recording names decoded from the blocks the device was given.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fake/fake_mbrola.h"
#include "platform/fake/fake_voice.h"
#include "speech/kxcorva.h"
#include "speech/kxfala.h"
#include "speech/kxsapi.h"
#include "speech/kxsettings.h"
#include "speech/kxtradut.h"
#include "tests/wave/wave_fixture.h"

namespace zf_test {
namespace {

// Every test recording is 40 samples of one value of its own (1..100), so that the blocks
// the device receives tell which recordings were played.
const char* const kRecordings[] = {
    "_zero", "_sete", "_cem", "_mil",  "_cinco", "_MENOS", "_unknown", "_33", "_45", "_46",
    "_47",   "_49",   "_50",  "_51",   "_52",    "_53",    "_54",      "_55", "_58", "_44",
    "_40",   "_41",   "_um",  "_dois", "ZFOLA",  "_104",   "_116",     "_112"};

class SpeechFrontTest : public WaveFixture {
 protected:
  void SetUp() override {
    WaveFixture::SetUp();
    letters_ = (dir_ / "letras").string() + "/";
    sounds_ = (dir_ / "som").string();
    std::filesystem::create_directories(letters_);
    std::filesystem::create_directories(sounds_);
    uint8_t value = 1;
    for (const char* name : kRecordings) {
      const std::string folder = name[0] == '_' ? letters_ : sounds_ + "/";
      WriteFile(folder.substr(dir_.string().size() + 1) + name + ".wav",
                Wave(11025, 8, 1, std::vector<uint8_t>(40, value)));
      names_[value] = name;
      ++value;
    }
    const char* stage = std::getenv("ZF_STAGE_DIR");
    difones_ = std::string(stage != nullptr ? stage : "") + "/share/zentaflux/difones";
    corvatts_ = std::string(stage != nullptr ? stage : "") + "/share/zentaflux/corvatts";
    WriteSettings("");
    InitializeSpeech();
  }
  void TearDown() override {
    CloseDiphoneSynthesizer();
    FinalizeSpeech();
    WaveFixture::TearDown();
  }

  // The family settings file, with the test's folders and `more` after them.
  // The family settings file with the test's folders: `translator` holds more [TRADUTOR] keys,
  // `engine` replaces the [CORVATTS] keys, `more` adds sections.
  void WriteSettings(const std::string& translator, const std::string& more = "",
                     const std::string& engine = "") {
    settings_home.Write("Quilar/Quilar.ini", SettingsText(translator, more, engine));
  }
  std::string SettingsText(const std::string& translator, const std::string& more = "",
                           const std::string& engine = "") const {
    return "[TRADUTOR]\ndirLetras=" + letters_ + "\nDIRLETRAS=" + letters_ +
           "\nDIRDIFONES=" + difones_ + "\n" + translator + "[CORVATTS]\n" +
           (engine.empty() ? "DIR=" + corvatts_ + "\n" : engine) +
           "[SINTETIZADOR]\nDIFONES2=DIFONES2\nDIFONES3=DIFONES2\n"
           "PAUSAPONTO2=222\nPAUSAPONTO3=333\n" +
           more;
  }

  void Start(int speed = 3) {
    StartSpeech(speed, sounds_);
    audio.ClearRecords();
  }

  // The recordings heard, in order; "~" for sound that is none of them (synthesized speech,
  // clicks), "beep" for the beep.
  std::vector<std::string> Heard() const { return RecordingTrace(audio, names_); }

  std::string letters_, sounds_, difones_, corvatts_;
  std::map<int, std::string> names_;
};

using Trace = std::vector<std::string>;

TEST_F(SpeechFrontTest, TextsBecomeRecordings) {
  Start();
  const struct {
    const char* text;
    Trace heard;
  } cases[] = {
      {"007", {"_zero", "_zero", "_sete"}},
      {"1-2", {"_49", "_45", "_50"}},  // a run holding a hyphen is spelled
      {"1234567", {"_49", "_50", "_51", "_52", "_53", "_54", "_55"}},  // seven digits too
      {"100000", {"_cem", "_mil"}},                   // six digits are number words
      {"-5", {"_MENOS", "_cinco"}},                   // a minus sign
      {"!!!!!!", {"_33", "_33", "_33", "_33", "~"}},  // then clicks
      {"(,)", {"_40", "_44", "_41"}},
      {"\x01", {"_unknown"}},  // no recording of its own
      {"\t \r\n", {}},         // silent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    audio.ClearRecords();
    SpeakText(c.text);
    EXPECT_EQ(Heard(), c.heard);
  }
}

TEST_F(SpeechFrontTest, LettersGoToTheSynthesizerAndTheColonOfAnAddressHasNoPause) {
  if (!std::filesystem::exists(difones_ + "/DIFONES2.IND")) GTEST_SKIP() << "no voice data built";
  Start();
  SpeakText("casa://");
  EXPECT_EQ(Heard(), (Trace{"~", "_58", "_47", "_47"}));
  audio.ClearRecords();
  // A word without vowels is spelled by the synthesizer (its two t's join into one run here).
  SpeakText("http://");
  EXPECT_EQ(Heard(), (Trace{"_104", "_116", "_112", "_58", "_47", "_47"}));
}

// The letter rules take 999 characters at a time: a longer run is cut at a blank, so every
// word reaches the synthesizer whole (6-letter slices of 999 would split the 167th "casas").
std::vector<std::string> g_units;
void RecordUnit(const std::string& name, bool) { g_units.push_back(name); }

TEST_F(SpeechFrontTest, ALongLetterRunIsCutBetweenWords) {
  if (!std::filesystem::exists(difones_ + "/DIFONES2.IND")) GTEST_SKIP() << "no voice data built";
  Start();
  SetDiphoneRequestHook(RecordUnit);
  g_units.clear();
  SpeakText("casas");
  const std::vector<std::string> word = g_units;
  ASSERT_FALSE(word.empty());
  std::string text;
  for (int i = 0; i < 250; ++i) text += "casas ";
  g_units.clear();
  SpeakText(text);
  SetDiphoneRequestHook(nullptr);
  std::vector<std::string> expected;
  for (int i = 0; i < 250; ++i) expected.insert(expected.end(), word.begin(), word.end());
  EXPECT_EQ(g_units, expected);
}

TEST_F(SpeechFrontTest, PunctuationPausesOnlyBeforeABlank) {
  Start();
  const uint64_t t0 = clock.total_slept();
  SpeakText(".");  // the text gets a blank after it: a period pause
  EXPECT_GE(clock.total_slept() - t0, 300u);
  const uint64_t t1 = clock.total_slept();
  SpeakText(".!");  // a period followed by another sign: no pause
  EXPECT_LT(clock.total_slept() - t1, 50u);
}

TEST_F(SpeechFrontTest, AWaitingKeyStopsSpeechAndStaysQueued) {
  Start();
  ws.TypeText("k");
  SpeakText("1234567");
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(KeyQueueCount(), 1);

  TakeAllKeys();
  audio.ClearRecords();
  audio.set_on_write([this](const platform::FakeAudioSystem::BlockRecord&) {
    if (KeyQueueCount() == 0) ws.TypeText("q");
  });
  SpeakText("1234567");
  EXPECT_LE(Heard().size(), 2u);  // stopped within the current piece
  EXPECT_EQ(TakeAllKeys(), "q");
  audio.set_on_write(nullptr);
}

// A close that comes while a sound plays is kept back until the sound's call has returned, the
// sound cut short; the end then runs from the next look for messages, outside every sound, with
// the close's status: its own words (the end says what it stopped) are a call of their own.
std::vector<std::string> g_calls;
void RecordCall(const std::string& event) { g_calls.push_back(event); }
bool g_say_at_end = false;
void SayAtEnd() {
  if (g_say_at_end) SpeakText("7");
}

enum class Sound { kClick, kText, kRecording };
// How the end comes: a close (a signal's status), or Ctrl+Break typed (status 0).
enum class Ending { kClose, kCtrlBreak };
class ClosedWhilePlayingTest : public SpeechFrontTest,
                               public testing::WithParamInterface<std::tuple<Sound, Ending>> {};

TEST_P(ClosedWhilePlayingTest, TheEndRunsOnceTheSoundsCallReturned) {
  Start();
  const std::string recording = WriteFile("longo.wav", Wave(11025, 8, 1, Ramp(6 * 8192)));
  SpeechTrace = &RecordCall;
  g_say_at_end = true;
  g_calls.clear();
  platform::AddEndHandler(&SayAtEnd, platform::EndStep::kStopPrograms);
  bool closed = false;
  const Ending ending = std::get<Ending>(GetParam());
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (!closed && ending == Ending::kClose)
      ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 143, 0);
    if (!closed && ending == Ending::kCtrlBreak)
      ws.PressKey(platform::VK_CANCEL, platform::kModCtrl);
    closed = true;
  });
  switch (std::get<Sound>(GetParam())) {
    case Sound::kClick:
      EXPECT_NO_THROW(PlayClick());
      break;
    case Sound::kText:
      EXPECT_NO_THROW(SpeakText("1234567"));
      break;
    case Sound::kRecording:
      EXPECT_NO_THROW(PlayWaveFile(recording));
      break;
  }
  audio.set_on_write(nullptr);
  EXPECT_TRUE(closed);
  EXPECT_LE(audio.blocks().size(), 2u);  // cut short
  int status = -1;
  try {
    Pump();
  } catch (const platform::HaltRequested& halt) {
    status = halt.exit_code;
  }
  EXPECT_EQ(status, ending == Ending::kClose ? 143 : 0);
  EXPECT_EQ(g_calls.empty() ? "" : g_calls.back(), "text:7");
  g_say_at_end = false;
  SpeechTrace = nullptr;
}

std::string SoundName(const testing::TestParamInfo<std::tuple<Sound, Ending>>& info) {
  const char* const sounds[] = {"Click", "Text", "Recording"};
  const char* const endings[] = {"Closed", "CtrlBreak"};
  return std::string(sounds[static_cast<int>(std::get<Sound>(info.param))]) +
         endings[static_cast<int>(std::get<Ending>(info.param))];
}
INSTANTIATE_TEST_SUITE_P(Sounds, ClosedWhilePlayingTest,
                         testing::Combine(testing::Values(Sound::kClick, Sound::kText,
                                                          Sound::kRecording),
                                          testing::Values(Ending::kClose, Ending::kCtrlBreak)),
                         SoundName);

TEST_F(SpeechFrontTest, BeepDropsTypeAheadAndPlaysWholly) {
  Start();
  ws.TypeText("abc");
  PlayBeep();
  EXPECT_EQ(KeyQueueCount(), 0);
  EXPECT_EQ(Heard(), (Trace{"beep"}));
}

TEST_F(SpeechFrontTest, MessagesFromTheirFolders) {
  Start();
  PlayMessageWave("ZFOLA");
  PlayMessageWave("_zero");
  EXPECT_EQ(Heard(), (Trace{"ZFOLA", "_zero"}));
  EXPECT_TRUE(MessageWaveExists("ZFOLA"));
  EXPECT_FALSE(MessageWaveExists("ZFNADA"));
  EXPECT_FALSE(MessageWaveExists("_"));  // "_.wav" does not exist
}

TEST_F(SpeechFrontTest, SpeedAndFolders) {
  Start(2);
  EXPECT_EQ(PeriodPause, 222);
  EXPECT_EQ(SoundFolder, sounds_ + "/");
  EXPECT_EQ(LettersFolder, letters_);  // already ends in the separator: none added
  ShutdownSpeech();
  const struct {
    const char* velocidade;
    int period_pause;
  } cases[] = {
      {"", 333}, {"VELOCIDADE=9\n", 333}, {"VELOCIDADE=0\n", 333}, {"VELOCIDADE=2\n", 222}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.velocidade);
    WriteSettings(c.velocidade);
    StartSpeech(0, sounds_);
    EXPECT_EQ(PeriodPause, c.period_pause);
    ShutdownSpeech();
  }
  WriteSettings("VELOCIDADE=2\n");
  StartSpeech(3, sounds_);  // a speed given overrides the setting
  EXPECT_EQ(PeriodPause, 333);
  ShutdownSpeech();
  StartSpeech('a' - 48, sounds_);  // the line editor's speed key: not a digit 1 to 5
  EXPECT_EQ(PeriodPause, 333);
}

TEST_F(SpeechFrontTest, LegacyFallbackFollowsLegado) {
  WriteSettings("", "[QUILAR]\nLEGADO=sim\n");
  Start();
  EXPECT_TRUE(LegacySettingsFallback);
  ShutdownSpeech();
  WriteSettings("", "[QUILAR]\nLEGADO=N\n");
  Start();
  EXPECT_FALSE(LegacySettingsFallback);
}

TEST_F(SpeechFrontTest, NoEngineWhenTheSettingsSayN) {
  if (!std::filesystem::exists(corvatts_ + "/portug.pro")) GTEST_SKIP() << "no engine data built";
  // An engine that opens when asked for: SAPI=S opens it, a SAPI beginning with N or none at
  // all leaves it closed and never touches MBROLA.
  platform::FakeMbrolaState& mbrola = platform::InstallFakeMbrola();
  const struct {
    const char* translator;
    bool open;
  } cases[] = {{"SAPI=S\n", true}, {"SAPI=n\n", false}, {"SAPI=Nao\n", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.translator);
    mbrola.calls.clear();
    WriteSettings(c.translator, "[SERVFALA]\nTIPOSAPI=3\n");
    LoadCorvaSettings();
    Start();
    EXPECT_EQ(SpeechEngineOpen, c.open);
    EXPECT_EQ(!mbrola.calls.empty(), c.open);
    ShutdownSpeech();
  }
  platform::RemoveFakeMbrola();
}

TEST_F(SpeechFrontTest, MissingDatabaseWritesTwoLinesWaitsForEnterAndEnds) {
  difones_ = (dir_ / "nada").string();
  WriteSettings("");
  ws.TypeText("\r");
  EXPECT_THROW(StartSpeech(3, sounds_), platform::HaltRequested);
  EXPECT_EQ(ws.RowText(0), "Erro de inicializa\xE7\xE3o: 1");
  EXPECT_EQ(ws.RowText(1), "Banco de dados de voz: DIFONES2");
}

// Without its own voice the program is not silent: an espeak-ng voice says what the screen
// shows, and without one three beeps sound.
TEST_F(SpeechFrontTest, MissingDatabaseIsSaidByAnotherVoiceOrByBeeps) {
  difones_ = (dir_ / "nada").string();
  WriteSettings("");
  ws.set_on_idle([this] { ws.TypeText("\r"); });
  platform::FakeVoiceSystem voices;
  platform::SetVoiceSystem(&voices);
  EXPECT_THROW(StartSpeech(3, sounds_), platform::HaltRequested);
  platform::SetVoiceSystem(nullptr);
  EXPECT_EQ(ws.RowText(2),
            "A voz n\xE3o p\xF4"
            "de ser iniciada; tecle ENTER para terminar.");
  const std::string said = voices.AllSpoken();
  EXPECT_NE(said.find("Erro de inicializa\xC3\xA7\xC3\xA3o: 1"), std::string::npos) << said;
  EXPECT_NE(said.find("DIFONES2"), std::string::npos) << said;
  EXPECT_EQ(voices.live_voices(), 0);
  EXPECT_FALSE(SpeechEngineOpen);

  audio.ClearRecords();
  EXPECT_THROW(StartSpeech(3, sounds_), platform::HaltRequested);
  EXPECT_EQ(Heard(), (Trace{"beep", "beep", "beep"}));
}

// A user's file holding only what the README tells a user to add: the voice and its folders
// are the installation's, and speech starts.
TEST_F(SpeechFrontTest, AUsersFileOfOneSettingKeepsTheInstallationsVoice) {
  settings_home.Write("Quilar.ini", SettingsText(""));
  settings_home.Write("Quilar/Quilar.ini", "[ZENTAFLUX]\nUNIDADE=/srv/disco.iso\n");
  Start(0);
  EXPECT_EQ(PeriodPause, 333);
  SpeakText("007");
  EXPECT_EQ(Heard(), (Trace{"_zero", "_zero", "_sete"}));
}

TEST_F(SpeechFrontTest, ThePortugueseEngineSpeaksThroughTheFacade) {
  if (!std::filesystem::exists(corvatts_ + "/portug.pro")) GTEST_SKIP() << "no engine data built";
  platform::FakeMbrolaState& mbrola = platform::InstallFakeMbrola();
  WriteSettings("SAPI=S\n", "[SERVFALA]\nTIPOSAPI=3\nVELOCIDADE=15\n");
  LoadCorvaSettings();
  Start();
  ASSERT_TRUE(SpeechEngineOpen);
  EXPECT_EQ(SpeechEngineType, 3);
  SpeakText("Bom dia.");
  EXPECT_FALSE(mbrola.lines.empty());
  ASSERT_FALSE(audio.blocks().empty());
  EXPECT_EQ(audio.blocks().back().format.rate, 16000u);
  EXPECT_EQ(audio.blocks().back().format.bits, 16);

  // A key stops the engine at once and stays queued.
  ws.TypeText("k");
  EXPECT_FALSE(IsEngineSpeaking(0));
  EXPECT_EQ(KeyQueueCount(), 1);
  TakeAllKeys();
  ShutdownSpeech();
  EXPECT_FALSE(SpeechEngineOpen);
  platform::RemoveFakeMbrola();
}

// The durations and the pitch values of MBROLA's phoneme lines, each summed.
std::pair<double, double> DurationsAndPitches(const std::vector<std::string>& lines) {
  double durations = 0, pitches = 0;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string phoneme;
    double value = 0;
    if (!(fields >> phoneme) || phoneme[0] == ';' || phoneme[0] == '#') continue;
    if (fields >> value) durations += value;
    for (double position = 0; fields >> position >> value;) pitches += value;
  }
  return {durations, pitches};
}

TEST_F(SpeechFrontTest, ThePortugueseEnginesFactorsAreBounded) {
  if (!std::filesystem::exists(corvatts_ + "/portug.pro")) GTEST_SKIP() << "no engine data built";
  platform::FakeMbrolaState& mbrola = platform::InstallFakeMbrola();
  LoadCorvaSettings();
  auto spoken_with = [&](int32_t rate, int32_t pitch) {
    mbrola.lines.clear();
    EXPECT_TRUE(OpenCorvaEngine(1, rate, pitch, ""));
    SpeakCorva("Bom dia a todos.");
    CloseCorvaEngine();
    return DurationsAndPitches(mbrola.lines);
  };
  const auto normal = spoken_with(0, 0);
  ASSERT_GT(normal.first, 0);
  ASSERT_GT(normal.second, 0);
  // Rate 20 would make the duration factor negative, pitch -20 the pitch factor: kept at a
  // tenth of the durations and a quarter of the pitch.
  const auto extreme = spoken_with(20, -20);
  EXPECT_GT(extreme.first, 0.11 * normal.first);
  EXPECT_GT(extreme.second, 0.2 * normal.second);
  EXPECT_LT(extreme.second, 0.3 * normal.second);
  platform::RemoveFakeMbrola();
}

TEST_F(SpeechFrontTest, AnEngineStillBusyAfterItsOpenFailsItAfterTenSeconds) {
  if (!std::filesystem::exists(corvatts_ + "/portug.pro")) GTEST_SKIP() << "no engine data built";
  platform::FakeMbrolaState& mbrola = platform::InstallFakeMbrola();
  LoadCorvaSettings();
  // The Portuguese engine is busy while the wave output plays, and this device never finishes.
  audio.set_complete_at_once(false);
  const std::vector<uint8_t> image = Wave(11025, 8, 1, Ramp(4000));
  PlayWaveImage(image.data(), image.size());
  const uint64_t slept = clock.total_slept();
  EXPECT_FALSE(OpenSpeechEngine(0, 0, 0, 3, ""));
  EXPECT_GE(clock.total_slept() - slept, 10000u);
  EXPECT_LT(clock.total_slept() - slept, 12000u);
  EXPECT_EQ(SpeechEngineType, 3);
  EXPECT_FALSE(IsWavePlaying()) << "the engine was stopped";
  EXPECT_NE(std::find(mbrola.calls.begin(), mbrola.calls.end(), "close_MBR"), mbrola.calls.end())
      << "and closed";
  platform::RemoveFakeMbrola();
}

TEST_F(SpeechFrontTest, TheSapi5VoiceSpeaksThroughTheFront) {
  platform::FakeVoiceSystem voices;
  platform::SetVoiceSystem(&voices);
  // A rate above 10 is not a SAPI 5 rate: the voice speaks at its normal rate.
  WriteSettings("SAPI=S\n", "[SERVFALA]\nTIPOSAPI=5\nVELOCIDADE=15\nVOZ=2\n");
  Start();
  ASSERT_TRUE(SpeechEngineOpen);
  SpeakText("Bom dia.");
  SpeakText("Boa tarde.");  // waits for the first
  ASSERT_EQ(voices.spoken().size(), 2u);
  EXPECT_EQ(voices.spoken()[0].text, "Bom dia.");
  EXPECT_EQ(voices.spoken()[0].voice, 1u);
  EXPECT_EQ(voices.spoken()[0].rate, 175);
  ASSERT_FALSE(audio.blocks().empty());
  EXPECT_EQ(audio.blocks().back().format.rate, 22050u);

  // A key stops a long text at once and stays queued.
  audio.set_complete_at_once(false);
  SpeakText(std::string(5000, 'a') + ".");
  ASSERT_TRUE(IsSpeaking());
  ws.TypeText("k");
  EXPECT_FALSE(IsSpeaking());
  EXPECT_EQ(audio.pending_count(), 0u);
  EXPECT_EQ(KeyQueueCount(), 1);
  audio.set_complete_at_once(true);
  TakeAllKeys();
  ShutdownSpeech();
  EXPECT_FALSE(SpeechEngineOpen);
  EXPECT_EQ(voices.live_voices(), 0);
  EXPECT_EQ(voices.spoken().size(), 3u) << "nothing more of the long text";
  platform::SetVoiceSystem(nullptr);
}

TEST_F(SpeechFrontTest, TheSapi4EngineKeepsItsWordsPerMinute) {
  platform::FakeVoiceSystem voices;
  platform::SetVoiceSystem(&voices);
  WriteSettings("SAPI=S\n", "[SERVFALA]\nTIPOSAPI=4\nVELOCIDADE=220\n");
  Start();
  ASSERT_TRUE(SpeechEngineOpen);
  SpeakText("Oi.");
  ASSERT_EQ(voices.spoken().size(), 1u);
  EXPECT_EQ(voices.spoken()[0].rate, 220);
  ShutdownSpeech();
  platform::SetVoiceSystem(nullptr);
}

// A synthesizer that fails is not waited for again on every text: the user hears why once,
// and the family voice speaks this text and the ones after it.
TEST_F(SpeechFrontTest, AFailingSynthesizerGivesWayToTheFamilyVoiceOnce) {
  if (!std::filesystem::exists(corvatts_ + "/portug.pro")) GTEST_SKIP() << "no engine data built";
  platform::FakeMbrolaState& mbrola = platform::InstallFakeMbrola();
  WriteSettings("SAPI=S\n", "[SERVFALA]\nTIPOSAPI=3\n");
  LoadCorvaSettings();
  Start();
  ASSERT_TRUE(SpeechEngineOpen);
  mbrola.fail_read_after_flush = true;
  SpeakText("Bom dia.");
  EXPECT_FALSE(SpeechEngineOpen);
  ASSERT_FALSE(audio.blocks().empty());
  EXPECT_EQ(audio.blocks().back().format.rate, 11025u);  // the family voice
  const size_t lines = mbrola.lines.size();
  audio.ClearRecords();
  SpeakText("casa");
  EXPECT_EQ(mbrola.lines.size(), lines);  // the engine is asked no more
  ASSERT_FALSE(audio.blocks().empty());
  EXPECT_EQ(audio.blocks().back().format.rate, 11025u);
  ShutdownSpeech();
  platform::RemoveFakeMbrola();
}

TEST_F(SpeechFrontTest, EngineSettingsBuildTheFivePaths) {
  WriteSettings("", "", "DIR=/dados\nBASE=teste\n");
  LoadCorvaSettings();
  EXPECT_EQ(CorvaSettings.database, "br4");
  EXPECT_EQ(CorvaSettings.exceptions, "/dados/teste.exc");
  EXPECT_EQ(CorvaSettings.diphone_list, "/dados/teste.dfn");
}

TEST(SpeechFrontText, WaveHeaderAndUpperCasing) {
  uint8_t image[44];
  FillWaveHeader(image, 256, 11025, 8, 1);
  const std::vector<uint8_t> header(image, image + 44);
  const std::vector<uint8_t> want = {'R', 'I', 'F',  'F',  36,  1,   0,    0,    'W', 'A', 'V',
                                     'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                     1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B, 0,   0,   1,
                                     0,   8,   0,    'd',  'a', 't', 'a',  0,    1,   0,   0};
  EXPECT_EQ(header, want);
  EXPECT_EQ(UpperCaseLatin("a\xE7\xE3o z\xFF"), "A\xC7\xC3O Z\xDF");
  EXPECT_EQ(UpperCaseNoAccents("a\xE7\xE3o\x80\xE6\xF7\xBF"), "ACAOC\x91X\xFE");
}

}  // namespace
}  // namespace zf_test
