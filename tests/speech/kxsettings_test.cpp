// The family settings reader: macros, the legacy fallback, the synthesizer profile and the
// low-vision settings.
#include "speech/kxsettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "console/kxamplia.h"
#include "console/kxcrt.h"
#include "console/profile.h"
#include "platform/fake/fake_system.h"
#include "platform/system.h"
#include "tests/support/fake_console.h"
#include "tests/support/test_support.h"
#include "wave/kxwav.h"

namespace {

using zftest::ScopedEnv;
using zftest::TempFolder;

// Gives each test a user's settings folder and a system folder of its own, and a fake system with
// a fixed program path, so that expanded macros come out the same on any machine.
class FamilySettingsTest : public ::testing::Test {
 protected:
  TempFolder config_, system_;
  ScopedEnv env_;
  platform::FakeSystem fake_system_;
  platform::System* previous_system_ = nullptr;
  std::string program_ = "/opt/zentaflux/bin";
  std::string settings_folder_;
  void SetUp() override {
    previous_system_ = platform::SetSystem(&fake_system_);
    fake_system_.set_program_path(program_ + "/zentaflux");
    env_.Set("XDG_CONFIG_HOME", config_.path());
    env_.Set("QUILAR_SYSTEM_DIR", system_.path());
    // This global changes how empty and missing keys are read, so it is cleared before and after
    // each test.
    LegacySettingsFallback = false;
    settings_folder_ = config_ / "Quilar";
  }
  void TearDown() override {
    LegacySettingsFallback = false;
    // The previous system must be back before fake_system_ is destroyed, or the global would point
    // at a dead object.
    platform::SetSystem(previous_system_);
  }
  // Replaces the user's file as a whole, so keys from an earlier call do not linger.
  void Settings(const std::string& ini) { config_.Write("Quilar/Quilar.ini", ini); }
};

TEST_F(FamilySettingsTest, FolderMacros) {
  // "@\" stands for PGMQUILAR, or for the program folder when that is missing, empty or unusable,
  // and "@@\" for the settings folder. For the value "@\som" with PGMQUILAR "/opt/@\x", the inner
  // macro becomes the program folder, giving "/opt//opt/zentaflux/bin/x/som". An "@" with no
  // separator after it is left alone, unless it is the whole value.
  struct Case {
    const char* pgmquilar;  // null: no such key
    const char* value;
    std::string want;
  } cases[] = {
      {nullptr, "@", program_},
      {"/opt/zf", "@", program_},  // "@" alone is the program folder, never PGMQUILAR
      {nullptr, "@\\som", program_ + "/som"},
      {"", "@\\som\\rapido", program_ + "/som/rapido"},
      {"/opt/zf", "@\\som", "/opt/zf/som"},
      {"@qualquer", "@\\som", program_ + "/som"},
      {"/opt/zf", "@/som", "/opt/zf/som"},
      {nullptr, "@@\\letras", settings_folder_ + "/letras"},
      {"/opt/zf", "@@\\a;@\\b", settings_folder_ + "/a;/opt/zf/b"},
      {"/opt/zf", "@\\a;@@\\b;@\\c", "/opt/zf/a;" + settings_folder_ + "/b;/opt/zf/c"},
      {"@@\\bin", "@\\som", settings_folder_ + "/bin/som"},
      // PGMQUILAR naming itself: its own "@\" is the program folder, and the end comes.
      {"/opt/@\\x", "@\\som", "/opt/" + program_ + "/x/som"},
      {"@\\", "@\\som", program_ + "/som"},
      {"/opt/zf", "nome@dominio", "nome@dominio"},
      {"/opt/zf", "c:\\tervan\\som", "c:\\tervan\\som"},  // no macro: left as written
      {"/opt/zf", "@@", "@@"},
      {"/opt/zf", "fim@", "fim@"},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    std::string ini = "[TESTE]\nVALOR=" + std::string(c.value) + "\n";
    // A null pointer leaves the key out, while an empty string writes "PGMQUILAR=" with no value.
    // The table covers both.
    if (c.pgmquilar) ini += "[QUILAR]\nPGMQUILAR=" + std::string(c.pgmquilar) + "\n";
    Settings(ini);
    EXPECT_EQ(ReadFamilySetting("TESTE", "VALOR"), c.want)
        << c.value << " with " << (c.pgmquilar ? c.pgmquilar : "(none)");
  }
}

// The program folder itself may hold "@\": it is put in once and not expanded again.
TEST_F(FamilySettingsTest, ProgramFolderHoldingTheMacro) {
  const std::string folder = "/opt/p@\\q";
  fake_system_.set_program_path(folder + "/zentaflux");
  // PGMQUILAR is itself a macro that ends in a separator, yet the result has a single one before
  // "som".
  Settings("[TESTE]\nVALOR=@\\som\nSO=@\n[QUILAR]\nPGMQUILAR=@\\\n");
  // The folder's own "@\" stays as it is; only the macro's backslash became a separator.
  EXPECT_EQ(ReadFamilySetting("TESTE", "VALOR"), folder + "/som");
  EXPECT_EQ(ReadFamilySetting("TESTE", "SO"), folder);
}

TEST_F(FamilySettingsTest, NamesWithoutLetterCaseAndMissingKeys) {
  Settings("[Tradutor]\nvelocidade=4\n");
  EXPECT_EQ(ReadFamilySetting("TRADUTOR", "VELOCIDADE"), "4");
  EXPECT_EQ(ReadFamilySetting("TRADUTOR", "SAPI"), "");
  EXPECT_EQ(ReadFamilySetting("NADA", "VELOCIDADE"), "");
  // The folder is the user's because a file exists there; the legacy test below shows the other
  // case.
  EXPECT_EQ(GetSettingsFolderForMacro(), settings_folder_);
}

TEST_F(FamilySettingsTest, OverLongAndBinaryValues) {
  // The three keys try a value over the limit, bytes that are not printable text, and a last line
  // without a line end.
  Settings("[A]\nLONGO=" + std::string(400, 'v') + "\nBIN=\x01\x02\xFE\nSEM=fim");
  // A value that is too long is cut at the limit, not refused.
  EXPECT_EQ(ReadFamilySetting("A", "LONGO"), std::string(kSettingValueMaxLength, 'v'));
  EXPECT_EQ(ReadFamilySetting("A", "BIN"), "\x01\x02\xFE");
  EXPECT_EQ(ReadFamilySetting("A", "SEM"), "fim");
}

// A user's file holding one line changes one setting: every key it lacks, in a section it has
// or not, is the installation's; a key it holds, even empty, is its own.
TEST_F(FamilySettingsTest, KeysTheUsersFileLacksAreTheInstallations) {
  system_.Write("Quilar.ini",
                "[TRADUTOR]\nDIRDIFONES=/srv/difones\nVELOCIDADE=3\n[SINTETIZADOR]\n"
                "DIFONES3=DIFONES2\n[ZENTAFLUX]\nDIRZENTAFLUX=/srv/som\nFFMPEG=/usr/bin/ffmpeg\n"
                "[VIDEO]\nFONTE=DejaVu Sans Mono\n");
  // The user's section and key are in small letters and still take the place of the installation's
  // VELOCIDADE, 3. The empty FFMPEG hides the installation's path.
  Settings("[ZENTAFLUX]\nUNIDADE=/srv/disco.iso\nFFMPEG=\n[tradutor]\nvelocidade=5\n");
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "UNIDADE"), "/srv/disco.iso");
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "DIRZENTAFLUX"), "/srv/som");
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "FFMPEG"), "");
  EXPECT_EQ(ReadFamilySetting("TRADUTOR", "VELOCIDADE"), "5");
  EXPECT_EQ(ReadFamilySetting("SINTETIZADOR", "DIFONES3"), "DIFONES2");
  EXPECT_EQ(ReadFamilySetting("QUILAR", "LEGADO"), "");
  // The readers of whole sections (the console's, the family voice's) are layered alike.
  EXPECT_EQ(ReadFamilyProfileString("VIDEO", "FONTE", "Lucida Console", 80), "DejaVu Sans Mono");
  // The default is returned when neither file has the key; FONTE above comes from the installation
  // even though a default was given.
  EXPECT_EQ(ReadFamilyProfileString("VIDEO", "LENTO", "N", 80), "N");
  EXPECT_EQ(ReadFamilyProfileString("TRADUTOR", "DIRDIFONES", "", kWholeProfileValue),
            "/srv/difones");
}

TEST_F(FamilySettingsTest, LegacyFallbackToTheSystemFolder) {
  system_.Write("QUILAR.INI", "[ZENTAFLUX]\nDIRZENTAFLUX=/srv/som\nFFMPEG=@@\\ff\n");
  Settings("[ZENTAFLUX]\nFFMPEG=\n");
  // With the fallback off, the empty value is final.
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "FFMPEG"), "");
  LegacySettingsFallback = true;
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "DIRZENTAFLUX"), "/srv/som");
  // Present but empty counts as not given; the macro still names the user's settings folder.
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "FFMPEG"), settings_folder_ + "/ff");
  // Without a user file the settings folder is the system folder itself.
  std::filesystem::remove(config_ / "Quilar/Quilar.ini");
  // The "@@" macro follows this folder, so the same FFMPEG value now expands under the system
  // folder.
  EXPECT_EQ(GetSettingsFolderForMacro(), system_.path());
  EXPECT_EQ(ReadFamilySetting("ZENTAFLUX", "FFMPEG"), system_ / "ff");
}

TEST_F(FamilySettingsTest, SynthesizerProfile) {
  Settings(
      "[SINTETIZADOR]\n"
      "DIFONES3=DIFONES2XYZ\nCORTEFON3=400abc\nSOBRAFON3=400abc\nINTERPAL3=$20\n"
      "CORTAFALA3=sim\nRAPIDINHO3=1\nPAUSAPONTO3=\nPAUSAVIRG3=-10\nPAUSADOISPONTOS3=abc\n"
      "DIFONES5=RAPIDO\nCORTEFON5=x\nSOBRAFON5=12\nINTERPAL5=30\nCORTAFALA5=Nao\n"
      "RAPIDINHO5=\nPAUSAPONTO5=100\nPAUSAVIRG5=60\nPAUSADOISPONTOS5=80\n");
  // Neither mode can end up as 7 by loading a profile, so the checks below prove that both were
  // written.
  WaveQuickMode = WaveCutMode = 7;
  LoadSynthesizerProfile(3);
  // The name is cut to eight characters.
  EXPECT_EQ(ProfileDiphoneDatabaseName, "DIFONES2");
  // CORTEFON3 and SOBRAFON3 hold the same text, "400abc", but are read by different rules: the
  // first keeps the leading number, the second gives 0 for anything that is not wholly a number.
  // "$20" is hexadecimal, hence the word gap of 32.
  EXPECT_EQ(ProfileDiphoneTrim.cut, 400);
  EXPECT_EQ(ProfileDiphoneTrim.minimum, 0);
  EXPECT_EQ(ProfileDiphoneTrim.word_gap, 32);
  EXPECT_EQ(WaveCutMode, 1);
  EXPECT_EQ(WaveQuickMode, 1);
  // An empty or unreadable pause takes its default, 250 here and 200 for the colon, while a
  // negative number is kept as given.
  EXPECT_EQ(PeriodPause, 250);
  EXPECT_EQ(CommaPause, -10);
  EXPECT_EQ(ColonPause, 200);

  // Loaded on top of speed 3, so the modes must go back from 1 to 0, for "Nao" as well as for an
  // empty value.
  LoadSynthesizerProfile(5);
  EXPECT_EQ(ProfileDiphoneDatabaseName, "RAPIDO");
  EXPECT_EQ(ProfileDiphoneTrim.cut, 0);
  EXPECT_EQ(ProfileDiphoneTrim.minimum, 12);
  EXPECT_EQ(ProfileDiphoneTrim.word_gap, 30);
  EXPECT_EQ(WaveCutMode, 0);
  EXPECT_EQ(WaveQuickMode, 0);
  EXPECT_EQ(PeriodPause, 100);
  EXPECT_EQ(CommaPause, 60);
  EXPECT_EQ(ColonPause, 80);

  // A speed with no keys at all.
  ProfileDiphoneDatabaseName = "OLD";
  // Missing keys do not leave the last profile in place: the name is emptied, the trims go to 0
  // and the pauses return from 100, 60 and 80 to their defaults.
  LoadSynthesizerProfile(1);
  EXPECT_EQ(ProfileDiphoneDatabaseName, "");
  EXPECT_EQ(ProfileDiphoneTrim.cut, 0);
  EXPECT_EQ(ProfileDiphoneTrim.minimum, 0);
  EXPECT_EQ(ProfileDiphoneTrim.word_gap, 0);
  EXPECT_EQ(PeriodPause, 250);
  EXPECT_EQ(CommaPause, 150);
  EXPECT_EQ(ColonPause, 200);
}

TEST_F(FamilySettingsTest, SetSynthesisProfileSetsTrimsAndModes) {
  SetSynthesisProfile(400, 0, 100, false, false);
  EXPECT_EQ(ProfileDiphoneTrim.cut, 400);
  EXPECT_EQ(ProfileDiphoneTrim.minimum, 0);
  EXPECT_EQ(ProfileDiphoneTrim.word_gap, 100);
  EXPECT_EQ(WaveCutMode, 0);
  EXPECT_EQ(WaveQuickMode, 0);
  // Different values for the two flags show their order: cut mode first, then quick mode.
  SetSynthesisProfile(1, 2, 3, true, false);
  EXPECT_EQ(WaveCutMode, 1);
  EXPECT_EQ(WaveQuickMode, 0);
}

TEST_F(FamilySettingsTest, LowVisionBounds) {
  // A missing or empty AMPLIACAO means 0, no magnification, but one that is unreadable or outside
  // 0 to 10 means 3, since the user did ask for something. A colour outside 0 to 15, or not a
  // number, takes its own default: 14, 6 or 3. "$" marks hexadecimal, so "$A" is 10, and a leading
  // blank is accepted.
  struct Case {
    const char* ini;
    int magnification, letter, background, cursor;
  } cases[] = {
      {"", 0, 14, 6, 3},
      {"AMPLIACAO=\n", 0, 14, 6, 3},
      {"AMPLIACAO=abc\n", 3, 14, 6, 3},
      {"AMPLIACAO=5x\n", 3, 14, 6, 3},
      {"AMPLIACAO=-1\n", 3, 14, 6, 3},
      {"AMPLIACAO=11\n", 3, 14, 6, 3},
      {"AMPLIACAO=10\n", 10, 14, 6, 3},
      {"AMPLIACAO=0\n", 0, 14, 6, 3},
      {"AMPLIACAO=$4\nCORLETRA=0\nCORFUNDO=15\nCORCURSOR=$A\n", 4, 0, 15, 10},
      {"CORLETRA=16\nCORFUNDO=-1\nCORCURSOR=2a\n", 0, 14, 6, 3},
      {"CORLETRA=\nCORFUNDO= 7\nCORCURSOR=x\n", 0, 14, 7, 3},
  };
  for (const Case& c : cases) {
    Settings(std::string("[BAIXAVISAO]\n") + c.ini);
    const LowVisionSettings s = ReadLowVisionSettings();
    EXPECT_EQ(s.magnification, c.magnification) << c.ini;
    EXPECT_EQ(s.letter_colour, c.letter) << c.ini;
    EXPECT_EQ(s.background_colour, c.background) << c.ini;
    EXPECT_EQ(s.cursor_colour, c.cursor) << c.ini;
  }
}

class LowVisionMagnifierTest : public FakeConsoleTest {
 protected:
  void Settings(const std::string& ini) { settings_home.Write("Quilar/Quilar.ini", ini); }
};

TEST_F(LowVisionMagnifierTest, OpensTheMagnifierOnlyWhenAsked) {
  // Without AMPLIACAO the colours are still stored, but no console is created and no font is
  // loaded.
  Settings("[BAIXAVISAO]\nCORLETRA=1\n");
  LoadLowVisionSettings();
  EXPECT_FALSE(ConsoleCreated);
  EXPECT_EQ(MagnifierFont, 0u);
  EXPECT_EQ(MagnifierTextColor, 1);
  EXPECT_EQ(MagnifierBackgroundColor, 6);
  EXPECT_EQ(MagnifierCursorColor, 3);
  // "letras" is not a number, so the factor falls to 3, which is enough to create the console and
  // open the magnifier.
  Settings("[BAIXAVISAO]\nAMPLIACAO=letras\n");
  LoadLowVisionSettings();
  EXPECT_TRUE(ConsoleCreated);
  EXPECT_EQ(MagnifierRow, 1);
  EXPECT_EQ(MagnifierFactor, 3);
  EXPECT_NE(MagnifierFont, 0u);
  SetMagnifier(1, 0);
}

}  // namespace
