// The settings-file reader, the number rule, the settings folder and the video settings.
#include "console/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "console/kxcrt.h"
#include "platform/fake/fake_window.h"
#include "platform/system.h"
#include "tests/support/test_support.h"

namespace {

using zftest::ScopedEnv;
using zftest::TempFolder;

// The fake window system with a work area a test chooses.
class WorkAreaFake : public platform::FakeWindowSystem {
 public:
  // At this size the derived font is exactly 13 by 28, the default the tests below expect.
  platform::Rect work_area{0, 0, 1024, 734};
  platform::Rect GetWorkArea() override { return work_area; }
};

// ---- ReadProfileString ---------------------------------------------------------------------

TEST(ProfileTest, ValuesAsThePrivateProfileReaderGivesThem) {
  // Names match without regard to letter case, blanks around names and values are dropped, and one
  // pair of enclosing quotes is removed while the blanks inside it stay. The first match wins,
  // both for a repeated key and for a repeated section: LATE stands in the second [VIDEO], so the
  // default comes back. An empty value is a value, but a line without an equals sign is not.
  TempFolder t;
  // The literal is broken after \xFF because the following b is a hex digit and would join the
  // escape. The zero byte is added as a std::string, since inside the literal it would end the
  // text there.
  const std::string file = t.Write("s.ini",
                                   "KEY=outside\r\n"
                                   "[Video]\r\n"
                                   "  CorLetra =  12  \r\n"
                                   "EMPTY=\r\n"
                                   "QUOTED=\"  a b \"\r\n"
                                   "HALFQUOTE=\"abc\r\n"
                                   "NOEQUALS\r\n"
                                   "TABS=\tx\t\r\n"
                                   "CONTROL=\x01x\x1A\r\n"
                                   "BIN=a\x01\xFF"
                                   "b\r\n"
                                   "NUL=ab" +
                                       std::string(1, '\0') +
                                       "cd\r\n"
                                       "DUP=first\r\n"
                                       "DUP=second\r\n"
                                       "[ other ]\n"
                                       "KEY=other\n"
                                       "[VIDEO]\n"
                                       "LATE=in a repeated section\n"
                                       "[LAST]\n"
                                       "END=no final line end");
  // The default is trimmed at its end too: "d  " comes back as "d". The value NUL stops at its
  // zero byte, and CONTROL loses the closing 0x1A but keeps the 0x01 in front.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* want;
  } cases[] = {
      {"VIDEO", "CORLETRA", "d", "12"},
      {"video", "corletra", "d", "12"},
      {"VIDEO", "EMPTY", "d", ""},
      {"VIDEO", "MISSING", "d", "d"},
      {"VIDEO", "MISSING", "d  ", "d"},
      {"VIDEO", "QUOTED", "d", "  a b "},
      {"VIDEO", "HALFQUOTE", "d", "\"abc"},
      {"VIDEO", "NOEQUALS", "d", "d"},
      {"VIDEO", "TABS", "d", "x"},
      {"VIDEO", "CONTROL", "d", "\x01x"},
      {"VIDEO", "BIN", "d",
       "a\x01\xFF"
       "b"},
      {"VIDEO", "NUL", "d", "ab"},
      {"VIDEO", "DUP", "d", "first"},
      {"VIDEO", "KEY", "d", "d"},
      {"OTHER", "KEY", "d", "other"},
      {"VIDEO", "LATE", "d", "d"},
      {"LAST", "END", "d", "no final line end"},
      {"NOSECTION", "KEY", "", ""},
  };
  // 256 is more than the longest value here needs, so no case is cut by the buffer size.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadProfileString(c.section, c.key, c.def, file, 256), c.want)
        << c.section << " " << c.key;
  }
}

// The size counts a closing zero byte, so 80 leaves room for 79 characters, of a value and of a
// default alike. Size 0 gives an empty string, not the default.
TEST(ProfileTest, BufferCutsValueAndDefault) {
  TempFolder t;
  const std::string file = t.Write("s.ini", "[A]\nLONG=" + std::string(500, 'x') + "\n");
  EXPECT_EQ(ReadProfileString("A", "LONG", "", file, 80), std::string(79, 'x'));
  EXPECT_EQ(ReadProfileString("A", "LONG", "", file, 256), std::string(255, 'x'));
  EXPECT_EQ(ReadProfileString("A", "NONE", std::string(100, 'd'), file, 80), std::string(79, 'd'));
  EXPECT_EQ(ReadProfileString("A", "LONG", "d", file, 0), "");
}

TEST(ProfileTest, MissingOrOddFilesGiveTheDefault) {
  TempFolder t;
  EXPECT_EQ(ReadProfileString("A", "K", "def", t / "missing.ini", 80), "def");
  EXPECT_EQ(ReadProfileString("A", "K", "def", t.path(), 80), "def");  // a folder
  t.Write("empty.ini", "");
  EXPECT_EQ(ReadProfileString("A", "K", "def", t / "empty.ini", 80), "def");
  // The length is passed because the text begins with a zero byte, at which a plain literal would
  // end.
  t.Write("binary.ini", std::string("\0\xFF[\n=\n[A\n\x1A=\x1A\n]]\n", 14));
  EXPECT_EQ(ReadProfileString("A", "K", "def", t / "binary.ini", 80), "def");
}

// A name with a folder is looked up there without regard to letter case; a bare name is looked up
// in the folder that QUILAR_SYSTEM_DIR gives.
TEST(ProfileTest, FileNameCaseAndBareNames) {
  TempFolder t;
  ScopedEnv env;
  env.Set("QUILAR_SYSTEM_DIR", t.path());
  t.Write("Quilar.ini", "[Q]\nK=v\n");
  EXPECT_EQ(ReadProfileString("Q", "K", "", t / "QUILAR.INI", 80), "v");
  EXPECT_EQ(ReadProfileString("Q", "K", "", "QUILAR.INI", 80), "v");  // the system folder
  EXPECT_EQ(ReadProfileString("Q", "K", "", "Other.ini", 80), "");
}

// ---- ConvertNumber -------------------------------------------------------------------------

TEST(ConvertNumberTest, Table) {
  // Blanks are allowed before a number but not after it. A failed conversion still stores what was
  // read up to the bad character, without the sign: "-12a" gives 12. Decimal digits stop before
  // the one that would overflow, so 2147483648 leaves 214748364, while eight hex digits may fill
  // all 32 bits and $FFFFFFFF is -1. A base prefix counts only at the start, so "1x5" fails after
  // the 1.
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"12", true, 12},
      {"  12", true, 12},
      {"+7", true, 7},
      {"-7", true, -7},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      {"0X10", true, 16},
      {"x10", true, 16},
      {"X10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"abc", false, 0},
      {"400abc", false, 400},
      {"-12a", false, 12},
      {"1,", false, 1},
      {"12 ", false, 12},
      {"2147483648", false, 214748364},
      {"1x5", false, 1},
      {"$1G", false, 1},
  };
  for (const Case& c : cases) {
    // No case expects -999, so a conversion that leaves the value unwritten shows up, failed ones
    // included.
    int32_t value = -999;
    EXPECT_EQ(ConvertNumber(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// ---- FindFamilySettingsFolder --------------------------------------------------------------

class SettingsFolderTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so env_ goes first, while both folders still exist.
  TempFolder config_, system_;
  ScopedEnv env_;
  // Sends both lookups to empty temporary folders, so no settings file of the machine running the
  // tests takes part.
  void SetUp() override {
    env_.Set("XDG_CONFIG_HOME", config_.path());
    env_.Set("QUILAR_SYSTEM_DIR", system_.path());
  }
};

// The user's folder wins when it holds the file, then the system folder; with neither file the
// answer is the user's folder again. Each step adds or removes one file and asks anew, so the
// answer must not be remembered from the call before.
TEST_F(SettingsFolderTest, AppDataSystemBothNeither) {
  const std::string user = config_ / "Quilar";
  EXPECT_EQ(FindFamilySettingsFolder(), user);  // neither: the candidate all the same
  system_.Write("Quilar.ini", "");
  EXPECT_EQ(FindFamilySettingsFolder(), system_.path());
  config_.Write("Quilar/quilar.INI", "");  // letter case does not matter
  EXPECT_EQ(FindFamilySettingsFolder(), user);
  std::filesystem::remove(system_ / "Quilar.ini");
  EXPECT_EQ(FindFamilySettingsFolder(), user);
}

// A user's file that is there but cannot be read gives way to the installation's, and the
// reason is kept to be said; a missing one falls back silently, as before.
TEST_F(SettingsFolderTest, AnUnreadableUserFileGivesWayToTheInstallationsAndSaysWhy) {
  const std::string user = config_ / "Quilar";
  system_.Write("Quilar.ini", "[A]\nK=system\n");
  EXPECT_EQ(FindFamilySettingsFolder(), system_.path());
  EXPECT_EQ(SettingsFileProblem(), "");

  std::filesystem::create_directories(config_ / "Quilar/Quilar.ini");  // a folder of that name
  EXPECT_EQ(FindFamilySettingsFolder(), system_.path());
  // The message is in a single-byte encoding where E9 is an accented e; the same words in UTF-8
  // would not be found.
  EXPECT_NE(SettingsFileProblem().find("\xE9 uma pasta"), std::string::npos);
  // The folder has to go before a file of the same name can be written in its place.
  std::filesystem::remove(config_ / "Quilar/Quilar.ini");

  const std::string file = config_.Write("Quilar/Quilar.ini", "[A]\nK=user\n");
  EXPECT_EQ(FindFamilySettingsFolder(), user);
  // The problem belongs to the latest search: a search that finds a readable file clears the
  // earlier message.
  EXPECT_EQ(SettingsFileProblem(), "");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Root reads any file: the unreadable case runs as an ordinary user, in a child process.
  EXPECT_EXIT(
      {
        if (geteuid() == 0) {
          // Done while the child is still root, because the ordinary user it becomes must be able
          // to pass through both temporary folders. The settings file itself keeps no permissions.
          std::filesystem::permissions(config_.path(), std::filesystem::perms::all);
          std::filesystem::permissions(system_.path(), std::filesystem::perms::all);
          // The group is changed first, since after setuid the process no longer has the right to
          // change it. Exit code 3 tells a failed switch apart from a failed check, which gives 1.
          if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        }
        const bool system_used = FindFamilySettingsFolder() == system_.path();
        const std::string problem = SettingsFileProblem();
        const bool told = problem.find("sem permiss\xE3o de leitura") != std::string::npos &&
                          problem.find(user) != std::string::npos;
        _exit(system_used && told &&
                      ReadProfileString("A", "K", "", FamilySettingsFile(), 80) == "system"
                  ? 0
                  : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// With both variables unset the base folder is empty, and "/Quilar" is what remains after joining.
TEST_F(SettingsFolderTest, NoHomeAtAll) {
  env_.Set("XDG_CONFIG_HOME", std::nullopt);
  env_.Set("HOME", std::nullopt);
  EXPECT_EQ(FindFamilySettingsFolder(), "/Quilar");
}

// Without the override, the system folder is "etc" beside the program's folder, so a program in
// /x/bin would use /x/etc.
TEST_F(SettingsFolderTest, SystemFolderFromTheProgramFolder) {
  env_.Set("QUILAR_SYSTEM_DIR", std::nullopt);
  const std::filesystem::path program(platform::ProgramFolder());
  EXPECT_EQ(platform::SystemFolder(), (program.parent_path() / "etc").string());
}

// An installation in /usr or / uses /etc, and one in a folder below /opt uses that path below
// /etc. Others keep the settings folder inside themselves. The prefix must be a whole folder name
// with something after it, so /optional/zf and /opt itself count as others. An absolute second
// argument is taken as it is.
TEST(InstalledSettingsFolderTest, WhereTheInstallationPutItsSettings) {
  struct Case {
    const char* installation;
    const char* sysconfdir;
    const char* folder;
  } cases[] = {
      {"/usr", "etc", "/etc"},
      {"/usr/", "etc", "/etc"},
      {"/", "etc", "/etc"},
      {"/usr/local", "etc", "/usr/local/etc"},
      {"/opt/zentaflux", "etc", "/etc/opt/zentaflux"},
      {"/opt", "etc", "/opt/etc"},
      {"/optional/zf", "etc", "/optional/zf/etc"},
      {"/home/ana/zf", "etc", "/home/ana/zf/etc"},
      {"/home/ana/zf", "etc/xdg", "/home/ana/zf/etc/xdg"},
      {"/usr", "/etc/zentaflux", "/etc/zentaflux"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::InstalledSettingsFolder(c.installation, c.sysconfdir), c.folder)
        << c.installation << " " << c.sysconfdir;
  }
}

// ---- LoadVideoSettings ---------------------------------------------------------------------

class VideoSettingsTest : public SettingsFolderTest {
 protected:
  WorkAreaFake windows_;
  // LoadVideoSettings works on globals that outlive a test and keeps a font size that is already
  // set, so each test has to start from zero sizes. The colour table starts as the identity
  // because a list changes only the entries it reaches.
  void SetUp() override {
    SettingsFolderTest::SetUp();
    platform::SetWindowSystem(&windows_);
    for (int i = 0; i < 16; ++i) ColourRemap[i] = static_cast<uint8_t>(i);
    ConsoleFontFace.clear();
    ConsoleFontWidth = ConsoleFontHeight = ConsoleFontWeight = 0;
    // A handle left by an earlier test belongs to that test's fake window system, not to this one.
    ConsoleFont = 0;
  }
  // windows_ is destroyed with the test, so the global pointer to it must not stay.
  void TearDown() override { platform::SetWindowSystem(nullptr); }
  // Writes the user's file, which wins over the system folder, then reads it at once. Settings
  // that a load leaves alone carry over from the load before.
  void Load(const std::string& ini) {
    config_.Write("Quilar/Quilar.ini", ini);
    LoadVideoSettings();
  }
  std::vector<int> Remap() const { return std::vector<int>(ColourRemap, ColourRemap + 16); }
};

const std::vector<int> kIdentity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Attribute 15 is foreground 15 on background 0. The default size comes from the fake's work area,
// not from fixed numbers.
TEST_F(VideoSettingsTest, NoFileGivesTheDefaults) {
  LoadVideoSettings();
  EXPECT_EQ(TextAttribute, 15);
  EXPECT_EQ(Remap(), kIdentity);
  EXPECT_TRUE(ColoursChangeable);
  EXPECT_FALSE(BlitScrolling);
  EXPECT_EQ(BrailleMode, 0);
  EXPECT_EQ(ConsoleFontFace, "Lucida Console");
  EXPECT_EQ(ConsoleFontWidth, 13);
  EXPECT_EQ(ConsoleFontHeight, 28);
  EXPECT_EQ(ConsoleFontWeight, 700);
  EXPECT_TRUE(MaximizeWindow);
  EXPECT_EQ(windows_.fonts_alive(), 1);
  const platform::FontSpec* font = windows_.font_spec(ConsoleFont);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->face, "Lucida Console");
  EXPECT_EQ(font->width, 13);
  EXPECT_EQ(font->height, 28);
  EXPECT_TRUE(font->bold);
}

// Width is the work area's width * 13 / 1024 and height its height * 28 / 734, each rounded to the
// nearest whole number. For 1920 by 1040 that is 24.375 and 39.67, so 24 by 40.
TEST_F(VideoSettingsTest, FontSizeFollowsTheWorkArea) {
  struct Case {
    platform::Rect area;
    int width, height;
  } cases[] = {
      {{0, 0, 1920, 1040}, 24, 40},    // 24.375 and 39.67
      {{100, 50, 1124, 784}, 13, 28},  // only the size counts
      {{0, 0, 1536, 367}, 20, 14},     // 19.5 and 14.0: a half goes to the even one
      {{0, 0, 1600, 367}, 20, 14},     // 20.31
      {{0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    // Without this the size from the previous case would count as known and be kept.
    ConsoleFontWidth = ConsoleFontHeight = 0;
    windows_.work_area = c.area;
    LoadVideoSettings();
    EXPECT_EQ(ConsoleFontWidth, c.width) << c.area.right;
    EXPECT_EQ(ConsoleFontHeight, c.height) << c.area.bottom;
  }
  // A size already known stays: its setting is not read again.
  ConsoleFontWidth = 9;
  ConsoleFontHeight = 0;
  // Width 9 is already known, so the 11 is ignored; the height is still 0, so the 17 is read.
  Load("[VIDEO]\nLARGURALETRA=11\nALTURALETRA=17\n");
  EXPECT_EQ(ConsoleFontWidth, 9);
  EXPECT_EQ(ConsoleFontHeight, 17);
  // The previous font is released when a new one is made.
  EXPECT_EQ(windows_.fonts_alive(), 1);
}

// Pieces fill the table from entry 0, and entries not reached keep their values. Each number is
// cut to its low byte: 260 gives 4. A piece that does not convert still stores what was read and
// ends the list, so "3a" stores 3 and the 7 is not used, and the empty piece in "5,,7" stores 0.
// In "9, 7, 5" the list ends after the second entry. A 17th number is ignored.
TEST_F(VideoSettingsTest, ColourTable) {
  struct Case {
    const char* value;
    std::vector<int> want;
  } cases[] = {
      {"4,1,2,3", {4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"0, 1, 2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"9, 7, 5", {9, 7, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0,99",
       {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"$C,0x0A,x9", {12, 10, 9, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"260,3a,7", {4, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"5,,7", {5, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    // Put back for every case, or entries set by a longer list would show through in a shorter
    // one.
    for (int i = 0; i < 16; ++i) ColourRemap[i] = static_cast<uint8_t>(i);
    Load(std::string("[VIDEO]\nTABCORES=") + c.value + "\n");
    EXPECT_EQ(Remap(), c.want) << c.value;
  }
}

TEST_F(VideoSettingsTest, ColoursAndFlags) {
  Load("[VIDEO]\nCORLETRA=20\nCORFUNDO=0\nCORESFIXAS=sim\nLENTO=s\n[BRAILLE]\nMODO=2\n");
  EXPECT_EQ(TextAttribute, 20);
  EXPECT_FALSE(ColoursChangeable);
  EXPECT_TRUE(BlitScrolling);
  EXPECT_EQ(BrailleMode, 2);
  Load("[VIDEO]\nCORLETRA=14\nCORFUNDO=1\nCORESFIXAS=N\nLENTO=\n[BRAILLE]\nMODO=A\n");
  // Background 1 * 16 + foreground 14 = 30, which is 0x1E.
  EXPECT_EQ(TextAttribute, 0x1E);
  EXPECT_TRUE(ColoursChangeable);
  EXPECT_FALSE(BlitScrolling);
  // A mode that is not a number counts as 1.
  EXPECT_EQ(BrailleMode, 1);
  // Present but empty: not read, so the start values (7 on 0) stand.
  Load("[VIDEO]\nCORLETRA=\nCORFUNDO=\n[BRAILLE]\nMODO=\n");
  EXPECT_EQ(TextAttribute, 7);
  EXPECT_EQ(BrailleMode, 0);
  // Numbers far beyond a colour: the low byte of background times 16 or foreground, whatever
  // the product would be (0x48D9A18E; -2147483648 and -1).
  Load("[VIDEO]\nCORFUNDO=1222222222\nCORLETRA=15\n");
  // The background ends in hex 8E; times 16 its low byte is E0, and E0 or 0F gives EF.
  EXPECT_EQ(TextAttribute, 0xEF);
  Load("[VIDEO]\nCORFUNDO=-2147483648\nCORLETRA=-1\n");
  // The background's low byte is 0 and stays 0 after the multiplication, so the FF of -1 is the
  // whole result.
  EXPECT_EQ(TextAttribute, 0xFF);
}

// SIM, NAO, S and N all leave the window maximized, while the other values tried here, the empty
// one included, do not. A missing key counts as maximized, as the test without a file shows.
TEST_F(VideoSettingsTest, WindowCorner) {
  struct Case {
    const char* value;
    bool maximized;
  } cases[] = {{"SIM", true}, {"NAO", true}, {"S", true}, {"N", true},
               {"SS", false}, {"ns", false}, {"", false}};
  for (const Case& c : cases) {
    Load(std::string("[VIDEO]\nCANTOTELA=") + c.value + "\n");
    EXPECT_EQ(MaximizeWindow, c.maximized) << c.value;
  }
}

TEST_F(VideoSettingsTest, FontFromTheSettings) {
  Load("[VIDEO]\nFONTE=DejaVu Sans Mono\nLARGURALETRA=10\nALTURALETRA=abc\nPESOLETRA=400\n");
  EXPECT_EQ(ConsoleFontFace, "DejaVu Sans Mono");
  EXPECT_EQ(ConsoleFontWidth, 10);
  // "abc" has no digits, so the height becomes 0. It is not replaced by the size derived from the
  // work area, which is used when the key is missing.
  EXPECT_EQ(ConsoleFontHeight, 0);
  EXPECT_EQ(ConsoleFontWeight, 400);
  ASSERT_NE(windows_.font_spec(ConsoleFont), nullptr);
  EXPECT_FALSE(windows_.font_spec(ConsoleFont)->bold);
  // A present but empty face is not read: the face stays empty.
  ConsoleFontFace.clear();
  // An empty FONTE differs from a missing one, which gives Lucida Console.
  Load("[VIDEO]\nFONTE=\n");
  EXPECT_EQ(ConsoleFontFace, "");
}

TEST_F(VideoSettingsTest, OverLongAndBinaryValues) {
  Load("[VIDEO]\nFONTE=" + std::string(300, 'F') + "\nTABCORES=\x01\xFF\x80\n");
  // The face is read through an 80-byte buffer, which leaves 79 characters.
  EXPECT_EQ(ConsoleFontFace, std::string(79, 'F'));
  EXPECT_EQ(Remap(), kIdentity);  // the first piece has no digits: 0, and the list ends
}

}  // namespace
