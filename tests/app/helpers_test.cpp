// The application's helpers: name splitters, header and caption, the input-file check, the
// folder-tree copy, finding the converter and the player, and the program's end.
#include <sys/stat.h>
#include <unistd.h>

#include "app/zfdiscos.h"
#include "app/zfdvd.h"
#include "app/zfutils.h"
#include "platform/files.h"
#include "speech/kxsettings.h"
#include "tests/app/app_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

TEST(NameSplittersTest, SplitAtTheLastSeparatorOrDot) {
  const struct {
    const char* text;
    const char* stripped;  // StripExtension
    const char* after;     // ExtractAfterLastBackslash
    const char* before;    // ExtractBeforeLastBackslash
  } cases[] = {
      {"/a/musica.final.mp3", "/a/musica.final", "musica.final.mp3", "/a"},
      {"/a/b/", "/a/b/", "b/", "/a"},
      {"faixa.", "faixa", "faixa.", ""},
      {"faixa", "faixa", "faixa", ""},  // no separator and no extension: kept whole
      {"/musicas.velhas/faixa", "/musicas.velhas/faixa", "faixa", "/musicas.velhas"},
      {".config", ".config", ".config", ""},  // a hidden name has no extension
      {"/home/.bashrc", "/home/.bashrc", ".bashrc", "/home"},
      {"/faixa.wav", "/faixa", "faixa.wav", ""},
      {"/", "/", "/", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StripExtension(c.text), c.stripped);
    EXPECT_EQ(ExtractAfterLastBackslash(c.text), c.after);
    EXPECT_EQ(ExtractBeforeLastBackslash(c.text), c.before);
  }
}

class HelpersTest : public AppFixture {};

TEST_F(HelpersTest, HeaderAndCaption) {
  std::cout << "old text" << std::flush;
  SetProgramTitle();
  EXPECT_EQ(ws.title(),
            "Zentaflux - Conversor multim\xED"
            "dia");
  EXPECT_TRUE(Screen().empty());
  ShowHeader();
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Zentaflux - Conversor multim\xED"
                                                "dia"}));
  EXPECT_EQ(ws.Cell(0, 0).background, PaletteColor(1));
  EXPECT_EQ(GetCursorRow(), 3);  // 1-based
  EXPECT_EQ(GetCursorColumn(), 1);
  EXPECT_EQ(TextAttribute >> 4, 0);  // later lines on the normal background
}

TEST_F(HelpersTest, CheckInputFileSaysWhyANameIsRefused) {
  const std::string file = WriteFile("entrada.wav", {1, 2, 3});
  const struct {
    std::string name;
    bool ok;
    const char* said;  // the line written, empty for none
  } cases[] = {
      {"", false, "Desistiu"},
      {(dir_ / "nada.wav").string(), false, "Arquivo n\xE3o existe."},
      {dir_.string(), false, "Arquivo n\xE3o existe."},                    // a folder is not a file
      {(dir_ / "ENTRADA.WAV").string(), false, "Arquivo n\xE3o existe."},  // letter case counts
      {file, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearConsole();
    EXPECT_EQ(CheckInputFile(c.name), c.ok);
    EXPECT_EQ(ws.RowText(0), c.said);
  }
}

TEST_F(HelpersTest, CopyFolderTreeCopiesLinksAsLinksAndReportsFailures) {
  const fs::path src = dir_ / "disco";
  WriteFile("disco/a.txt", {'a'});
  WriteFile("disco/sub/b.txt", {'b', 'b'});
  fs::create_directories(src / "empty");
  fs::create_symlink("a.txt", src / "link");
  fs::create_symlink("sub", src / "dirlink");
  fs::create_directories(dir_ / "dest");
  ASSERT_TRUE(CopyFolderTree(src.string() + "/", (dir_ / "dest").string()));
  const fs::path copy = dir_ / "dest" / "disco";
  EXPECT_EQ(fs::file_size(copy / "a.txt"), 1u);
  EXPECT_EQ(fs::file_size(copy / "sub" / "b.txt"), 2u);
  EXPECT_TRUE(fs::is_directory(copy / "empty"));
  EXPECT_TRUE(fs::is_symlink(copy / "link"));
  EXPECT_EQ(fs::read_symlink(copy / "link"), "a.txt");
  EXPECT_TRUE(fs::is_symlink(copy / "dirlink"));

  // A pipe is not copied, and that is reported; the rest is copied all the same.
  ASSERT_EQ(mkfifo((src / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir_ / "dest2");
  EXPECT_FALSE(CopyFolderTree(src.string(), (dir_ / "dest2").string()));
  EXPECT_TRUE(fs::exists(dir_ / "dest2" / "disco" / "sub" / "b.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "dest2" / "disco" / "pipe"));

  // No destination, no source, or a destination inside the source: nothing is copied.
  EXPECT_FALSE(CopyFolderTree(src.string(), (dir_ / "missing").string()));
  EXPECT_FALSE(CopyFolderTree((dir_ / "missing").string(), (dir_ / "dest").string()));
  EXPECT_FALSE(CopyFolderTree(src.string(), (src / "sub").string()));
  EXPECT_FALSE(fs::exists(src / "sub" / "disco"));
}

TEST_F(HelpersTest, ConverterToolsMustBothBeFiles) {
  const std::string ffmpeg = WriteFile("bin/ffmpeg", {'#'});
  const std::string ffplay = WriteFile("bin/ffplay", {'#'});
  const struct {
    std::string settings;
    bool found;
  } cases[] = {
      {"FFMPEG=" + ffmpeg + "\nFFPLAY=" + ffplay + "\n", true},
      {"FFMPEG=" + ffmpeg + "\nFFPLAY=" + ffplay + "x\n", false},
      {"FFMPEG=" + ffmpeg + "x\nFFPLAY=" + ffplay + "\n", false},
      {"FFMPEG=" + dir_.string() + "\nFFPLAY=" + ffplay + "\n", false},  // a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteSettings(c.settings);
    EXPECT_EQ(LocateConverterTools(), c.found);
  }
  WriteSettings("FFMPEG=\n");
  LocateConverterTools();
  EXPECT_EQ(FfmpegPath, "/usr/bin/ffmpeg");
  EXPECT_EQ(FfplayPath, "/usr/bin/ffplay");
}

TEST_F(HelpersTest, EndProgramSaysGoodbyePlaysTheClosingSoundAndEnds) {
  AddRecording("ZFFIM");
  AddRecording("e_end");
  EXPECT_THROW(EndProgram(), platform::HaltRequested);
  EXPECT_EQ(Said(), (Trace{"wave:ZFFIM", "wave:e_end"}));
  EXPECT_FALSE(ws.window_exists());
}

TEST(ReplaceFileContentsTest, ReplacesWholeOrLeavesTheOldFile) {
  zftest::TempFolder folder;
  const std::string file = folder.Write("cfg", "old contents");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(platform::ReplaceFileContents(file, std::string("new\0x", 5)));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("new\0x", 5));
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0640));
  // A new file is made; a link keeps being a link to the replaced file.
  const std::string fresh = folder / "fresh";
  EXPECT_TRUE(platform::ReplaceFileContents(fresh, "x"));
  EXPECT_EQ(fs::file_size(fresh), 1u);
  fs::create_symlink(fresh, folder / "link");
  EXPECT_TRUE(platform::ReplaceFileContents(folder / "link", "yy"));
  EXPECT_TRUE(fs::is_symlink(folder / "link"));
  EXPECT_EQ(fs::file_size(fresh), 2u);
  // A folder in the way, or no folder to write in: false, and no temporary file is left.
  fs::create_directories(folder / "dir");
  EXPECT_FALSE(platform::ReplaceFileContents(folder / "dir", "z"));
  EXPECT_FALSE(platform::ReplaceFileContents(folder / "none/cfg", "z"));
  EXPECT_FALSE(platform::ReplaceFileContents(folder / "dir/", "z"));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 4u);  // cfg, fresh, link, dir
}

}  // namespace
}  // namespace zf_test

namespace zf_test {
namespace {

class FavouritesTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    std::filesystem::create_directories(dir_ / "musica");
    std::filesystem::create_directories(dir_ / "docs");
    settings_home.Write("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + dir_.string() + "/docs\"\n");
    WriteSettings("[PREFERIDOS]\nDIRPREF1=" + dir_.string() + "/./musica/,M\xFAsicas\nDIRPREF3=" +
                  "*Personal,Documentos\nDIRPREF5=semvirgula\nDIRPREF7=" + dir_.string() +
                  "/nada,Nada\nDIRPREF50=*Nenhuma,Pasta especial desconhecida\n");
    real_ = std::filesystem::canonical(dir_).string();
  }
  // Chooses with the keys typed so far, starting from `folder`.
  std::string Choose(std::string folder = "/antes") {
    ChooseFavouriteFolder(folder);
    EXPECT_TRUE(ScriptDone());
    return folder;
  }
  std::string real_;
};

TEST_F(FavouritesTest, TheChosenFolderComesBackFullWithAFinalSeparator) {
  // Sorted by label, accents folded: Documentos, Músicas, Nada, Pasta..., semvirgula.
  Enter();
  EXPECT_EQ(Choose(), real_ + "/docs/");
  Key(platform::VK_DOWN).Enter();
  EXPECT_EQ(Choose(), real_ + "/musica/");
}

TEST_F(FavouritesTest, NothingChosenOrNothingThereKeepsTheFolder) {
  const int downs[] = {2, 3, 4};  // a missing folder, an unknown special folder, no comma
  for (int down : downs) {
    SCOPED_TRACE(down);
    for (int i = 0; i < down; ++i) Key(platform::VK_DOWN);
    Enter();
    EXPECT_EQ(Choose(), "/antes");
  }
  Esc();
  EXPECT_EQ(Choose(), "/antes");
  WriteSettings("");  // no favourites at all: an empty menu
  Enter();
  EXPECT_EQ(Choose(), "/antes");
}

// One rule for every folder or file a settings file names: the bytes as written when they name
// an entry, else the Windows-1252 text's file-system name. A name written in UTF-8, as an
// editor saves it, in Windows-1252, in Cyrillic, or in bytes that are not UTF-8 is found, by
// every setting that names a path.
TEST_F(FavouritesTest, EveryPathSettingIsFoundAsWritten) {
  const struct {
    const char* what;
    std::string on_disk;  // the folder's name as the system holds it
    std::string written;  // as the settings file spells it
  } cases[] = {
      {"UTF-8",
       "M\xC3\xAD"
       "dia",
       "M\xC3\xAD"
       "dia"},
      {"Windows-1252", "M\xC3\xBAsicas Favoritas", "M\xFAsicas Favoritas"},
      {"Cyrillic", "\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",
       "\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"},
      {"not UTF-8", "caf\xE9", "caf\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = real_ + "/" + c.on_disk;
    const std::string written = real_ + "/" + c.written;
    for (const char* tool : {"ffmpeg", "ffplay", "gravador", "disco.iso"}) {
      WriteFile(c.on_disk + "/" + tool, {'#'});
    }
    WriteSettings("UNIDADE=" + written + "/disco.iso\nFFMPEG=" + written + "/ffmpeg\nFFPLAY=" +
                  written + "/ffplay\nGRAVADOR=" + written + "/gravador\nARQCONFIG=" + written +
                  "\n[PREFERIDOS]\nDIRPREF1=" + written + ",Favorita\n");
    EXPECT_EQ(ReadFamilyPathSetting("ZENTAFLUX", "ARQCONFIG"), folder);
    EXPECT_EQ(FindOpticalDrive(), folder + "/disco.iso");
    EXPECT_TRUE(LocateConverterTools());
    EXPECT_EQ(FfmpegPath, folder + "/ffmpeg");
    EXPECT_EQ(FfplayPath, folder + "/ffplay");
    EXPECT_TRUE(FindDiscBurner());
    EXPECT_EQ(DiscBurnerPath, folder + "/gravador");
    Enter();
    std::string shown, on_disk;
    ChooseFavouriteFolder(shown, &on_disk);
    EXPECT_EQ(on_disk, folder + "/");
    EXPECT_EQ(shown, platform::ShownFileName(folder + "/"));
  }
}

}  // namespace
}  // namespace zf_test
