// The program's start-up, main menu and end, on the fake backend with the built recordings: the
// key script is typed as the program waits, and the run ends with the program's end (or, where
// a test stops earlier, with the script running dry).
#include <memory>

#include "app/zfcfg.h"
#include "app/zfdados.h"
#include "app/zfmain.h"
#include "app/zfvars.h"
#include "platform/fake/fake_system.h"
#include "platform/files.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class MainMenuTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    if (IsSkipped()) return;
    InitializeConfig();
    ffmpeg_ = WriteFile("bin/ffmpeg", {'#'});
    ffplay_ = WriteFile("bin/ffplay", {'#'});
    config_ = settings_home / "Quilar/zentaflux.cfg";
    Settings("");
    // The start looks into the temporary folder: this test's own.
    fs::create_directories(dir_ / "tmp");
    env.Set("TMPDIR", (dir_ / "tmp").string());
  }
  void TearDown() override {
    // The program's end leaves blocks whose done messages went to its closed window: the wave
    // output starts afresh so that nothing is left playing.
    FinalizeWaveOutput();
    InitializeWaveOutput();
    FinalizeConfig();
    DiscFixture::TearDown();
  }
  // The application's settings with the built recordings and the test's programs; `more`
  // comes first, so that it wins over these.
  void Settings(const std::string& more) {
    const char* stage = std::getenv("ZF_STAGE_DIR");
    const std::string share = std::string(stage != nullptr ? stage : "") + "/share/zentaflux";
    settings_home.Write("Quilar/Quilar.ini",
                        "[TRADUTOR]\nDIRLETRAS=" + share + "/letras\nDIRDIFONES=" + share +
                            "/difones\n[ZENTAFLUX]\n" + more + "DIRZENTAFLUX=" + share +
                            "/som\nFFMPEG=" + ffmpeg_ + "\nFFPLAY=" + ffplay_ + "\n");
  }
  // A whole configuration record naming `folder`.
  static std::string ConfigRecord(const std::string& folder) {
    std::string bytes(262, '\0');
    bytes.replace(0, 6, "\x05ZFCFG");
    bytes[6] = static_cast<char>(folder.size());
    bytes.replace(7, folder.size(), folder);
    return bytes;
  }
  void WriteConfigFile(const std::string& folder) {
    settings_home.Write("Quilar/zentaflux.cfg", ConfigRecord(folder));
  }
  // The units the program's end finished, started again.
  void Restart() {
    FinalizeWaveOutput();
    FinalizeConsole();
    InitializeWaveOutput();
    InitializeConsole();
    InitializeSpeech();
    InitializeConfig();
    ClearTrace();
  }
  // Runs the program until it ends (its exit code in exit_code_); false when the key script
  // ran dry first.
  bool Run() {
    try {
      RunMainBlock();
    } catch (const platform::HaltRequested& halt) {
      exit_code_ = halt.exit_code;
      return true;
    } catch (const platform::ScriptRanDry&) {
    }
    return false;
  }
  std::string ReadConfigFile() const {
    std::ifstream in(config_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The recordings played and the texts spoken, without the speech of the pop-up's items, the
  // echoed characters, clicks and beeps.
  Trace Heard() const {
    Trace heard;
    for (const std::string& e : Said()) {
      const bool menu_item = e.rfind("wave:ZFOP", 0) == 0 && e.size() > 9 && std::isdigit(e[9]);
      if (menu_item || e.rfind("char:", 0) == 0 || e == "click" || e == "beep") {
        continue;
      }
      heard.push_back(e);
    }
    return heard;
  }
  std::string ffmpeg_, ffplay_, config_;
  int exit_code_ = -1;
};

// The waves of one main-menu pass that ends in an invalid option.
const Trace kInvalid = {"wave:ZFQUOP", "wave:ZFOPINV", "wave:ZFAJCONOP"};

Trace Join(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(MainMenuTest, TheFirstStartAsksForTheFolderAndTheSecondGoesStraightToTheMenu) {
  const std::string out = (dir_ / "saida").string();
  Type(out + "/").Enter().Type("s").Esc().Type("S");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFCONFIG", "wave:ZFCSAIDA",
                            "wave:ZFDIRNAOCRI", "wave:ZFCONFSAV", "wave:ZFAJSELOP", "wave:ZFQUOP",
                            "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}));
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_EQ(ConfigFilePath, config_);
  std::ifstream in(config_, std::ios::binary);
  const std::string saved(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(saved.size(), 262u);
  EXPECT_EQ(saved.substr(0, 7 + out.size()),
            std::string("\x05ZFCFG") + static_cast<char>(out.size()) + out);

  // Again, with the configuration there: the units start afresh, as in a new process.
  Restart();
  Esc().Type("s");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFAJSELOP", "wave:ZFQUOP",
                            "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}));
  EXPECT_EQ(OutputFolder(), out);
}

TEST_F(MainMenuTest, TheGreetingIsWrittenWithoutTheVersionAndTheMenuWaitsForAKey) {
  WriteConfigFile(dir_.string());
  EXPECT_FALSE(Run());  // the script is empty: it runs dry at the menu's first key
  EXPECT_EQ(ws.title(),
            "Zentaflux - Conversor multim\xED"
            "dia");
  std::string drawn;
  for (const auto& d : ws.draws()) drawn += d.text;
  EXPECT_NE(drawn.find("Zentaflux - Conversor multim\xED"
                       "dia - Vers\xE3o"),
            std::string::npos);
  EXPECT_EQ(drawn.find("4.6"), std::string::npos);  // only spelled aloud
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Zentaflux - Conversor multim\xED"
                                                "dia",
                                                "", "Qual sua op\xE7\xE3o ?"}));
}

TEST_F(MainMenuTest, AnEmptyFolderAnswerEndsTheProgramWithoutAFile) {
  Enter();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFCONFIG", "wave:ZFCSAIDA",
                            "wave:ZFFIM", "wave:e_end"}));
  EXPECT_FALSE(fs::exists(config_));
}

// A damaged configuration would end the program at every start: it is said which file it is,
// the file is kept aside under a name of its own, and the folder is asked for anew.
TEST_F(MainMenuTest, ADamagedConfigurationIsKeptAsideAndTheFolderAskedForAgain) {
  const std::string kept = (dir_ / "guardada").string();
  const std::string typed = (dir_ / "nova").string();
  fs::create_directories(kept);
  fs::create_directories(typed);
  const std::string record = ConfigRecord(kept);
  std::string text;  // a text file of more than a record: a line end inside the "folder"
  while (text.size() < 300) text += "isto n\xE3o \xE9 uma configura\xE7\xE3o\r\n";
  const struct {
    const char* what;
    std::string bytes;       // the damaged file's bytes (none: a folder of that name)
    std::string answer;      // typed into the folder question
    std::string saved;       // the folder saved then
    const char* aside_name;  // a free name each time: the earlier ones stay
  } cases[] = {
      // What a cut file kept of its folder is offered again, and ENTER takes it.
      {"cut to 100 bytes", record.substr(0, 100), "", kept, "zentaflux.cfg.danificado"},
      {"a folder", "", typed, typed, "zentaflux.cfg.danificado.2"},
      {"another file", text, typed, typed, "zentaflux.cfg.danificado.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != &cases[0]) Restart();
    if (c.bytes.empty()) {
      fs::remove(config_);
      fs::create_directories(config_ + "/dentro");
    } else {
      settings_home.Write("Quilar/zentaflux.cfg", c.bytes);
    }
    Type(c.answer).Enter().Esc().Type("s");
    ASSERT_TRUE(Run());
    EXPECT_EQ(exit_code_, 0);
    const std::string aside = settings_home / ("Quilar/" + std::string(c.aside_name));
    EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFERRLEIT",
                              "text:O arquivo de configura\xE7\xE3o " + config_ +
                                  " est\xE1 danificado; foi guardado como " + c.aside_name + ".",
                              "wave:ZFCONFIG", "wave:ZFCSAIDA", "wave:ZFCONFSAV", "wave:ZFAJSELOP",
                              "wave:ZFQUOP", "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}));
    if (c.bytes.empty()) {
      EXPECT_TRUE(fs::is_directory(aside + "/dentro"));
    } else {
      std::ifstream in(aside, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
    const std::string saved = ReadConfigFile();
    ASSERT_EQ(saved.size(), 262u);
    EXPECT_EQ(saved.substr(6, 1 + c.saved.size()), static_cast<char>(c.saved.size()) + c.saved);
  }
  // The three damaged files, the new one and the settings: nothing was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(settings_home / "Quilar"), {}), 5);
}

// System services under which another instance keeps its own damaged file aside, under the
// first free name, just before this one renames its file there.
class AnotherInstanceKeepsItsFileAside : public platform::FakeSystem {
 public:
  AnotherInstanceKeepsItsFileAside() : platform::FakeSystem(&platform::CurrentSystem()) {}
  platform::RenameResult RenameWithoutReplacing(const std::string& from,
                                                const std::string& to) override {
    if (theirs_.empty()) {
      theirs_ = to;
      std::ofstream(to, std::ios::binary) << "theirs";
    }
    return platform::FakeSystem::RenameWithoutReplacing(from, to);
  }
  const std::string& theirs() const { return theirs_; }

 private:
  std::string theirs_;
};

TEST_F(MainMenuTest, KeepingADamagedFileAsideNeverReplacesAnother) {
  AnotherInstanceKeepsItsFileAside system;
  zftest::ScopedSystem installed(system);
  settings_home.Write("Quilar/zentaflux.cfg", "ours");
  Type(dir_.string()).Enter().Esc().Type("s");
  ASSERT_TRUE(Run());
  EXPECT_EQ(exit_code_, 0);
  const std::string taken = config_ + ".danificado";
  EXPECT_EQ(system.theirs(), taken);
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(taken), "theirs");
  EXPECT_EQ(read(taken + ".2"), "ours");
  EXPECT_EQ(ReadConfigFile().substr(7, dir_.string().size()), dir_.string());
}

// System services under which another copy, started at the same moment, keeps the damaged
// file aside between this copy's read and its rename, and may save its own folder right after.
class AnotherCopyWasFirst : public platform::FakeSystem {
 public:
  explicit AnotherCopyWasFirst(std::string saved)
      : platform::FakeSystem(&platform::CurrentSystem()), saved_(std::move(saved)) {}
  platform::RenameResult RenameWithoutReplacing(const std::string& from,
                                                const std::string& to) override {
    if (acted_) return platform::FakeSystem::RenameWithoutReplacing(from, to);
    acted_ = true;
    fs::rename(from, to);
    const platform::RenameResult result = platform::FakeSystem::RenameWithoutReplacing(from, to);
    if (!saved_.empty()) std::ofstream(from, std::ios::binary) << saved_;
    return result;
  }

 private:
  std::string saved_;  // what the other copy saves meanwhile; empty: nothing yet
  bool acted_ = false;
};

// The damaged file that another copy kept aside first is no failure: this copy says so, then
// asks for the folder as at a first start, or takes what the other copy saved meanwhile. The
// damaged bytes are kept once, under the other copy's name.
TEST_F(MainMenuTest, ADamagedFileAnotherCopyKeptAsideFirstIsNoFailure) {
  const std::string theirs = (dir_ / "deles").string();
  const std::string ours = (dir_ / "nossa").string();
  fs::create_directories(theirs);
  fs::create_directories(ours);
  const std::string saved = ConfigRecord(theirs);
  const std::string damaged = "cut";
  const std::string told = "text:O arquivo de configura\xE7\xE3o " + config_ +
                           " est\xE1 danificado; outra c\xF3pia do Zentaflux j\xE1 o guardou "
                           "\xE0 parte.";
  const struct {
    const char* what;
    std::string saved_meanwhile;
    Trace asked;  // after the line above, until the main menu
    std::string folder;
  } cases[] = {
      {"nothing saved yet", "", {"wave:ZFCONFIG", "wave:ZFCSAIDA", "wave:ZFCONFSAV"}, ours},
      {"saved meanwhile", saved, {}, theirs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != &cases[0]) Restart();
    for (const auto& entry : fs::directory_iterator(settings_home / "Quilar")) {
      if (entry.path().filename() != "Quilar.ini") fs::remove_all(entry.path());
    }
    settings_home.Write("Quilar/zentaflux.cfg", damaged);
    AnotherCopyWasFirst system(c.saved_meanwhile);
    zftest::ScopedSystem installed(system);
    if (!c.asked.empty()) Type(ours).Enter();
    Esc().Type("s");
    ASSERT_TRUE(Run());
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(Heard(),
              Join({{"wave:ZFINIC", "spell:4.6", "wave:ZFERRLEIT", told},
                    c.asked,
                    {"wave:ZFAJSELOP", "wave:ZFQUOP", "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}}));
    EXPECT_EQ(OutputFolder(), c.folder);
    std::ifstream in(config_ + ".danificado", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    EXPECT_EQ(std::distance(fs::directory_iterator(settings_home / "Quilar"), {}), 3);
  }
}

TEST_F(MainMenuTest, AConfigurationThatCannotBeWrittenOrKeptAsideEndsTheProgram) {
  // Damaged, in a folder where it cannot be renamed: left as it is.
  settings_home.Write("Quilar/zentaflux.cfg", std::string(100, 'x'));
  {
    ReadOnlyFolder read_only(settings_home / "Quilar");
    if (!read_only.works()) GTEST_SKIP() << "no way to make a read-only folder here";
    ASSERT_TRUE(Run());
  }
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFERRLEIT",
                            "text:O arquivo de configura\xE7\xE3o " + config_ +
                                " est\xE1 danificado e n\xE3o p\xF4"
                                "de ser renomeado.",
                            "wave:ZFFIM", "wave:e_end"}));
  EXPECT_EQ(ReadConfigFile(), std::string(100, 'x'));

  Restart();
  Settings("ARQCONFIG=" + (dir_ / "none/zentaflux.cfg").string() + "\n");
  Type(dir_.string()).Enter();
  ASSERT_TRUE(Run());
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFCONFIG", "wave:ZFCSAIDA",
                            "wave:ZFERRESC", "wave:ZFFIM", "wave:e_end"}));
}

// A save killed midway leaves its hidden temporary file beside the configuration: removed at
// the next start, also when there is no configuration yet (the first save was killed), unless
// a save under way holds it (another copy of the program saving now). Nothing else beside the
// file is touched, whatever its name, however many starts.
TEST_F(MainMenuTest, TemporariesOfKilledSavesAreRemovedAtStartAndNothingElse) {
  const auto make = [&](const std::string& name) {
    return settings_home.Write("Quilar/" + name, std::string(262, 'x'));
  };
  // Another copy's save under way (its own, which this program's end does not abandon).
  bool full = false;
  const auto under_way = platform::CurrentSystem().BeginReplacement(
      settings_home / "Quilar/zentaflux.cfg", platform::TemporaryName::kHidden, full);
  ASSERT_NE(under_way, nullptr);
  const std::vector<std::string> kept = {
      under_way->temporary_path(),
      make("zentaflux.cfg.backup"),  // the user's own
      make("zentaflux.cfg.antigo"),         make("zentaflux.cfg.a1B2c3"),
      make(".zentaflux.cfg.a1B2c3"),      // no mark
      make(".zentaflux.cfg.zf-a1B2c"),    // five characters
      make(".zentaflux.cfg.zf-a1B2c3x"),  // seven
      make(".zentaflux.cfg.zf-ab-123"),   // not a letter or digit
      make(".zentaflux.cfg.zf-a1B2c3.cfg"),
      make(".outro.cfg.zf-a1B2c3"),  // another file's
  };
  fs::create_directories(settings_home / "Quilar/.zentaflux.cfg.zf-Fold3r");
  // A first start: no configuration yet.
  const std::string first_save = make(".zentaflux.cfg.zf-q1W2e3");
  Type(dir_.string()).Enter().Esc().Type("s");
  ASSERT_TRUE(Run());
  EXPECT_FALSE(fs::exists(first_save));
  // Two more starts, with the configuration there.
  const std::string stale[] = {make(".zentaflux.cfg.zf-a1B2c3"), make(".zentaflux.cfg.zf-ZZZZZZ")};
  for (int start = 0; start < 2; ++start) {
    Restart();
    Esc().Type("s");
    ASSERT_TRUE(Run());
  }
  for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::is_directory(settings_home / "Quilar/.zentaflux.cfg.zf-Fold3r"));
  EXPECT_EQ(OutputFolder(), dir_.string());
}

// A compilation's staging folder that a killed program left in the temporary folder is removed
// at the next start, with everything in it; one another copy holds (its compilation under way)
// and the user's own folders stay.
TEST_F(MainMenuTest, StagingFoldersOfKilledProgramsAreRemovedAtStart) {
  WriteConfigFile(dir_.string());
  const fs::path tmp = dir_ / "tmp";
  const fs::path left = tmp / (std::string(kStagingFolderPrefix) + "L3ft00");
  fs::create_directories(left / "sub");
  std::ofstream(left / "sub/a.txt") << "a";
  std::unique_ptr<platform::FolderHold> another_copy;
  const std::string held =
      platform::MakeHeldFolder(tmp.string(), kStagingFolderPrefix, another_copy);
  ASSERT_FALSE(held.empty());
  fs::create_directories(tmp / "zfAbc123");
  Esc().Type("s");
  ASSERT_TRUE(Run());
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::is_directory(held));
  EXPECT_TRUE(fs::is_directory(tmp / "zfAbc123"));
}

// A window that no display shows takes no key: the program says why and ends at once, not
// after its greeting, with a status that says it failed.
TEST_F(MainMenuTest, WithoutADisplayTheProgramSaysWhyAndEnds) {
  WriteConfigFile(dir_.string());
  ws.set_no_display_reason("no display answers at DISPLAY=:97");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Run());
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exit_code_, 1);
  EXPECT_NE(error.find("no display answers at DISPLAY=:97"), std::string::npos) << error;
  EXPECT_EQ(Heard(),
            (Trace{"text:Erro: nenhuma tela respondeu, e a janela do Zentaflux n\xE3o pode ser "
                   "aberta.",
                   "wave:ZFFIM", "wave:e_end"}));
}

TEST_F(MainMenuTest, AMissingConverterOrPlayerEndsAfterFourBeepsAndTwoMessages) {
  WriteConfigFile(dir_.string());
  for (const std::string& more : {"FFPLAY=" + ffplay_ + "x\n", "FFMPEG=" + dir_.string() + "\n"}) {
    SCOPED_TRACE(more);
    Settings(more);
    Restart();
    ASSERT_TRUE(Run());
    EXPECT_EQ(Count("beep"), 4);
    EXPECT_EQ(Heard(), (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFFFMNAOACH", "wave:ZFPORQUI",
                              "wave:ZFFIM", "wave:e_end"}));
  }
}

TEST_F(MainMenuTest, EachKeyOfTheMenu) {
  WriteConfigFile(dir_.string());
  const std::string credits =
      "text:Cr\xE9"
      "ditos";
  // Every key has its operation: none says it is missing.
  const std::string not_yet = "text:Op\xE7\xE3o ainda n\xE3o dispon\xEDvel.";
  Enter().Type(" 1x<").Key(platform::VK_F1 + 1);  // F2
  // C and D start their dialogues, given up at once: ESC in the file name; ESC in the folder
  // name, then in the favourites offered for an empty one.
  Type("c").Esc().Type("D").Esc().Esc();
  // F finds no drive; R and S are given up at once: ESC in the address, ESC in the file name.
  Type("f").Type("g").Type("r").Esc().Type("s").Esc();
  // The arrow that opens the pop-up leaves it on item 1.
  Key(platform::VK_DOWN).Esc();                                     // the pop-up left
  Key(platform::VK_UP).Key(platform::VK_DOWN).Enter().Esc().Esc();  // item 2: D
  for (int i = 0; i < 9; ++i) Key(platform::VK_DOWN);
  Enter();  // item 9: the credits
  for (int i = 0; i < 10; ++i) Key(platform::VK_DOWN);
  Enter().Type("n");                 // item 10: ESC, then N
  Type("2").Key(platform::VK_DOWN);  // an arrow as the answer: its code byte "P" comes next
  Esc().Type("s");
  ASSERT_TRUE(Run());
  const Trace q = {"wave:ZFQUOP"};
  const Trace heard = Heard();
  // The credits' lines are left out below; each showing is counted apart.
  Trace shown;
  int credits_shown = 0;
  for (const std::string& e : heard) {
    if (e == credits) ++credits_shown;
    if (e.rfind("text:", 0) == 0 && e != not_yet) continue;
    shown.push_back(e);
  }
  EXPECT_EQ(credits_shown, 3);  // "<", F2 and item 9
  const Trace not_yet_pass = {"wave:ZFQUOP", not_yet};
  const Trace file_given_up = {"wave:ZFQUOP", "wave:ZFCONVARQ", "wave:ZFNOMEARQ", "wave:ZFDESIST"};
  const Trace folder_given_up = {"wave:ZFQUOP", "wave:ZFCONVDIR", "wave:ZFNOMEDIR"};
  EXPECT_EQ(shown, Join({{"wave:ZFINIC", "spell:4.6", "wave:ZFAJSELOP"},
                         q,
                         q,         // ENTER and SPACE: nothing
                         kInvalid,  // 1
                         kInvalid,  // x
                         q,
                         q,  // < and F2: the credits
                         file_given_up,
                         folder_given_up,  // C D
                         q,                // F: no drive (said in words)
                         // G: the disc menu, which only warns where the burner is missing
                         {"wave:ZFQUOP", "wave:ZFDISCOS"},
                         {"wave:ZFQUOP", "wave:ZFCS1", "wave:ZFCS2", "wave:ZFDESIST"},  // R
                         {"wave:ZFQUOP", "wave:ZFDESIST"},                              // S
                         q,                               // the pop-up left with ESC
                         folder_given_up,                 // item 2
                         q,                               // item 9: the credits
                         {"wave:ZFQUOP", "wave:ZFCFIM"},  // item 10, answered N
                         {"wave:ZFQUOP", "wave:ZFCFIM"},  // 2, answered with an arrow
                         kInvalid,  // ... whose code byte "P" the next prompt takes
                         {"wave:ZFQUOP", "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}}));
}

TEST_F(MainMenuTest, IDescribesAFileAndMChangesTheFolder) {
  WriteConfigFile(dir_.string());
  std::vector<uint8_t> mp3(200, 0xFF);
  std::vector<uint8_t> tag(128, 0);
  std::copy_n("TAGMinha faixa", 14, tag.begin());
  mp3.insert(mp3.end(), tag.begin(), tag.end());
  const std::string file = WriteFile("faixa.mp3", mp3);
  Type("i").Type(file).Enter();
  Type("I").Esc();  // no name: back without a word
  // M: the field holds the folder; ENTER keeps it and it is saved again.
  Type("m").Enter();
  Esc().Type("s");
  ASSERT_TRUE(Run());
  const Trace heard = Heard();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "text:T\xEDtulo: Minha faixa"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "text:Arquivo de \xE1udio MP3"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "wave:ZFCONFSAV"), heard.end());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "text:Informe o nome de um arquivo:"), 2);
}

TEST_F(MainMenuTest, AFailedSaveFromMIsSaidAndTheMenuGoesOn) {
  WriteConfigFile(dir_.string());
  const std::string old =
      std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(config_)), {});
  Type("m").Enter().Esc().Type("s");
  {
    ReadOnlyFolder read_only(settings_home / "Quilar");
    if (!read_only.works()) GTEST_SKIP() << "no way to make a read-only folder here";
    ASSERT_TRUE(Run());
  }
  EXPECT_EQ(Heard(),
            (Trace{"wave:ZFINIC", "spell:4.6", "wave:ZFAJSELOP", "wave:ZFQUOP", "wave:ZFCSAIDA",
                   "wave:ZFERRESC", "wave:ZFQUOP", "wave:ZFCFIM", "wave:ZFFIM", "wave:e_end"}));
  std::ifstream in(config_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
}

}  // namespace
}  // namespace zf_test
