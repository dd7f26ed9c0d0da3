// Disc compilation: staging the list (names taken once, the room checked, an audio disc's
// tracks gathered in the root), the burner's arguments, and removing the staging folder.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/zfcfg.h"
#include "app/zfdados.h"
#include "app/zfdiscos.h"
#include "platform/files.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class StagingTest : public DiscFixture {
 protected:
  void SetUp() override {
    DiscFixture::SetUp();
    staging_ = platform::MakeUniqueFolder(dir_.string(), "zf");
    ASSERT_FALSE(staging_.empty());
  }
  std::string Text(const std::string& name, const std::string& text) {
    return WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The staged tree, each entry relative to the staging folder, in name order.
  std::vector<std::string> Staged() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(staging_)) {
      names.push_back(fs::relative(entry.path(), staging_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string staging_;
};

TEST_F(StagingTest, ASecondEntryOfTheSameNameIsReportedNotCopied) {
  const std::string first = Text("um/a.txt", "primeiro");
  const std::string second = Text("dois/a.txt", "segundo");
  Text("fotos/x.jpg", "x");
  Text("outras/fotos/y.jpg", "y");
  const StagingReport report =
      StageEntries({first, second, (dir_ / "fotos").string(), (dir_ / "outras/fotos/").string(),
                    (dir_ / "sumiu.txt").string()},
                   staging_, false);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.duplicates, (std::vector<std::string>{"a.txt", "fotos"}));
  EXPECT_EQ(report.missing, (std::vector<std::string>{(dir_ / "sumiu.txt").string()}));
  EXPECT_EQ(Read(fs::path(staging_) / "a.txt"), "primeiro");
  EXPECT_EQ(Staged(), (std::vector<std::string>{"a.txt", "fotos", "fotos/x.jpg"}));
}

TEST_F(StagingTest, AnAudioDiscHasEveryTrackInTheRootToo) {
  Text("Musica/intro.mp3", "0");
  Text("Musica/Rock/a.mp3", "1");
  Text("Musica/Rock/b.mp3", "2");
  Text("Musica/Jazz/a.mp3", "3");  // its name is taken by Rock's a.mp3
  const StagingReport report = StageEntries({(dir_ / "Musica").string()}, staging_, true);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.duplicates, (std::vector<std::string>{"Musica/Rock/a.mp3"}));
  EXPECT_EQ(Staged(),
            (std::vector<std::string>{"Musica", "Musica/Jazz", "Musica/Jazz/a.mp3", "Musica/Rock",
                                      "Musica/Rock/a.mp3", "Musica/Rock/b.mp3", "Musica/intro.mp3",
                                      "a.mp3", "b.mp3", "intro.mp3"}));
  EXPECT_EQ(Read(fs::path(staging_) / "a.mp3"), "3");  // the first listed wins
}

TEST_F(StagingTest, NothingIsCopiedWithoutRoomForIt) {
  const std::string big = (dir_ / "enorme.iso").string();
  { std::ofstream create(big); }
  // Sparse: larger than the free room, yet it takes none.
  std::error_code ec;
  fs::resize_file(big, fs::space(dir_).available + (uint64_t{1} << 30), ec);
  if (ec) GTEST_SKIP() << "no sparse file that large here: " << ec.message();
  Text("pequeno.txt", "p");
  const StagingReport report =
      StageEntries({(dir_ / "pequeno.txt").string(), big}, staging_, false);
  EXPECT_FALSE(report.ok);
  EXPECT_TRUE(report.no_space);
  EXPECT_GT(report.needed, report.available);
  EXPECT_TRUE(Staged().empty());
}

TEST_F(StagingTest, RemovingTheStagingFolderNeverFollowsALink) {
  Text("fora/precioso.txt", "x");
  fs::create_directory_symlink(dir_ / "fora", fs::path(staging_) / "link");
  Text(fs::relative(fs::path(staging_) / "sub/a.txt", dir_).string(), "a");
  StagingFolder = staging_;
  RemoveStagingFolder();
  EXPECT_FALSE(fs::exists(staging_));
  EXPECT_EQ(StagingFolder, "");
  EXPECT_EQ(Read(dir_ / "fora/precioso.txt"), "x");
}

// The whole compilation from the disc menu's key D, typed as a user would, burning onto a file
// standing in for the drive.
class CompilationTest : public StagingTest {
 protected:
  void SetUp() override {
    StagingTest::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(dir_ / "tmp");
    env.Set("TMPDIR", (dir_ / "tmp").string());
    drive_ = (dir_ / "drive.img").string();
    platform::FakeDriveSystem::Drive image;
    image.kind = platform::DriveKind::kImageFile;
    drives.AddName(drive_, image);
    UseBurner(stage_ + "/bin/zentaflux-burner");
    clock.set_on_sleep([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    HomeFolder = dir_.string();
    old_folder_ = fs::current_path();
  }
  void TearDown() override {
    // A compilation ends in the home folder, which goes with this test.
    if (!old_folder_.empty()) fs::current_path(old_folder_);
    StagingTest::TearDown();
  }
  void UseBurner(const std::string& burner) {
    WriteSettings("GRAVADOR=" + burner + "\nUNIDADE=" + drive_ + "\n");
    ASSERT_TRUE(FindDiscBurner());  // as the disc menu does each time it is shown
  }
  // A stand-in burner that only writes down its arguments.
  void UseScriptBurner() {
    const std::string script = Text("burner.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" +
                                                     (dir_ / "args.txt").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    UseBurner(script);
  }
  bool Heard(const std::string& text) const {
    return std::find(Said().begin(), Said().end(), "text:" + text) != Said().end();
  }
  // What xorriso says of the burned disc: the root's entries (-ls /), or the root itself (-lsdl /).
  std::string Listing(const std::string& what = "-ls /") {
    std::string out;
    FILE* pipe =
        popen(("xorriso -indev stdio:'" + drive_ + "' " + what + " 2>/dev/null").c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    if (pipe != nullptr) pclose(pipe);
    return out;
  }
  std::string drive_;
  fs::path old_folder_;
};

TEST_F(CompilationTest, ADataDiscIsCompiledAndBurnedAndItsStagingRemoved) {
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xorriso is missing (package xorriso)";
  }
  const std::string first = Text("um/a.txt", "primeiro");
  const std::string second = Text("dois/a.txt", "segundo");
  Text("Fotos/x.jpg", "x");
  // What a killed program's compilation left: removed before this one is staged.
  Text("tmp/" + std::string(kStagingFolderPrefix) + "L3ft00/sub/a.txt", "left");
  Type("MEUDISCO").Enter();
  Type("a").Type(first).Enter();
  Type("a").Type(second).Enter();
  Type("d").Type((dir_ / "Fotos").string()).Enter();
  Esc().Type("s").Type("d").Enter().Enter();
  CreateDataDisc();
  EXPECT_TRUE(Heard("Nomes repetidos, n\xE3o ser\xE3o gravados: a.txt"));
  // The repeated name, said and left out, is not counted.
  EXPECT_TRUE(Heard("2 arquivos e diret\xF3rios adicionados ao disco."));
  EXPECT_TRUE(Heard("Total de arquivos e diret\xF3rios a gravar: 2"));
  EXPECT_EQ(ws.title(), "Zentaflux - Gravando disco MEUDISCO");
  EXPECT_EQ(Screen().back(), "2 arquivos e diret\xF3rios foram gravados no disco MEUDISCO");
  const std::string listing = Listing();
  EXPECT_NE(listing.find("'a.txt'"), std::string::npos) << listing;
  EXPECT_NE(listing.find("'Fotos'"), std::string::npos) << listing;
  // The disc's root is an ordinary folder, open to every user, though the staging folder was
  // private.
  const std::string root = Listing("-lsdl /");
  EXPECT_EQ(root.substr(0, 11), "drwxr-xr-x ") << root;
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));  // no staging folder left behind, nor the killed one's
  EXPECT_TRUE(CompilationList.empty());
  EXPECT_FALSE(CompilationActive);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(CompilationTest, AFailedBurnIsSaidSo) {
  UseBurner("/bin/false");
  Text("a.txt", "a");
  Type("X").Enter().Type("a").Type((dir_ / "a.txt").string()).Enter();
  Esc().Type("s").Type("d").Enter().Enter();
  CreateDataDisc();
  EXPECT_EQ(Screen().back(), "Erro: a grava\xE7\xE3o do disco falhou.");
  EXPECT_FALSE(
      Heard("Processo de grava\xE7\xE3o foi conclu\xED"
            "do."));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(CompilationTest, LeavingWithoutBurning) {
  UseScriptBurner();
  Text("a.txt", "a");
  const std::string add_a = (dir_ / "a.txt").string();
  // ESC at the burn's question: nothing burned, the compilation over.
  Type("X").Enter().Type("a").Type(add_a).Enter();
  Esc().Type("s").Type("a").Esc();
  CreateDataDisc();
  EXPECT_EQ(Screen().back(), "Opera\xE7\xE3o cancelada.");
  // Any key but S and ESC: over without a question.
  Type("X").Enter().Type("a").Type(add_a).Enter().Esc().Type("n");
  CreateDataDisc();
  // ESC at "create now?" goes back to the menu; an empty list cannot be burned.
  Type("X").Enter().Esc().Esc().Esc().Type("s").Esc().Type("n");
  CreateDataDisc();
  EXPECT_TRUE(
      Heard("Imposs\xEDvel! Nenhum arquivo ou diret\xF3rio foi adicionado a grava\xE7\xE3o."));
  EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  EXPECT_TRUE(ScriptDone());
}

TEST_F(CompilationTest, BrowsingDeletesAnEntry) {
  UseScriptBurner();
  const std::string a = Text("a.txt", "a"), b = Text("b.txt", "b");
  Type("X").Enter().Type("a").Type(a).Enter().Type("a").Type(b).Enter();
  Type("f").Key(platform::VK_DOWN).Enter().Enter();  // b.txt, then "Apagar"
  Type("f").Enter().Esc();                           // a.txt, then not deleted
  Esc().Type("n");
  CreateDataDisc();
  EXPECT_EQ(CompilationList, (std::vector<std::string>{a}));
  EXPECT_EQ(Count("beep"), 1);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(CompilationTest, FilesArePickedFromTheCurrentFolderOnce) {
  UseScriptBurner();
  fs::create_directories(dir_ / "aqui");
  Text("aqui/b.txt", "b");
  Text("aqui/a.txt", "a");
  Text("aqui/.oculto", "h");
  fs::create_directories(dir_ / "aqui/pasta");
  fs::current_path(dir_ / "aqui");
  Type("X").Enter();
  Type("a").Enter().Key(platform::VK_DOWN).Enter();  // the list: a.txt, b.txt; b.txt chosen
  Type("a").Enter().Enter();                         // the list: a.txt alone
  Type("a").Enter().Enter();                         // nothing left to offer
  Esc().Type("n");
  CreateDataDisc();
  EXPECT_EQ(CompilationList, (std::vector<std::string>{(dir_ / "aqui/b.txt").string(),
                                                       (dir_ / "aqui/a.txt").string()}));
  EXPECT_EQ(ChosenFileList, (std::vector<std::string>{"b.txt", "a.txt", ""}));
  EXPECT_TRUE(ScriptDone());
}

// Every list gives back the entry's name on disk: a Cyrillic file from the current folder's
// list (shown "???.txt"), favourite folders written in UTF-8 and in Cyrillic; they are staged
// under their own names.
TEST_F(CompilationTest, WhatIsPickedFromAListIsFoundOnDisk) {
  UseScriptBurner();
  const std::string cat = "\xD0\xBA\xD0\xBE\xD1\x82";    // Cyrillic, as the system names it
  const std::string music = "M\xC3\xBAsicas Favoritas";  // UTF-8
  Text("aqui/" + cat + ".txt", "k");
  Text(music + "/f.mp3", "m");
  Text(cat + "/g.txt", "g");
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + drive_ +
                "\n[PREFERIDOS]\nDIRPREF1=" + (dir_ / music).string() +
                ",M\xFAsicas\nDIRPREF2=" + (dir_ / cat).string() + ",Cirilico\n");
  fs::current_path(dir_ / "aqui");
  // Where the compilation ends: a home folder named in UTF-8, as the settings' rule found it.
  HomeFolder = (dir_ /
                "In\xC3\xAD"
                "cio")
                   .string();
  fs::create_directories(HomeFolder);
  Type("X").Enter();
  Type("a").Enter().Enter();                         // the list's one file
  Type("d").Enter().Enter();                         // Cirilico
  Type("d").Enter().Key(platform::VK_DOWN).Enter();  // Músicas
  Esc().Type("n");
  CreateDataDisc();
  EXPECT_EQ(Count("text:Ok!"), 3);
  EXPECT_EQ(fs::current_path(), fs::canonical(HomeFolder));
  ASSERT_EQ(CompilationList.size(), 3u);
  const StagingReport report = StageEntries(CompilationList, staging_, false);
  EXPECT_TRUE(report.ok);
  EXPECT_TRUE(report.missing.empty());
  std::vector<std::string> staged = {cat, cat + "/g.txt", cat + ".txt", music, music + "/f.mp3"};
  std::sort(staged.begin(), staged.end());
  EXPECT_EQ(Staged(), staged);
  EXPECT_TRUE(ScriptDone());
}

// A disc is never made without a name (the burner would call it ISOIMAGE and the screens would
// say nothing): an empty name is asked again, and ESC on it gives up.
TEST_F(CompilationTest, AnEmptyDiscNameIsAskedAgain) {
  UseScriptBurner();
  Esc();
  CreateDataDisc();
  EXPECT_TRUE(Heard("Desistiu"));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));  // nothing was begun

  Enter().Type("NOME").Enter();
  Type("n").Ctrl('Y').Enter().Esc();  // renaming to nothing, then giving up
  Esc().Type("n");
  CreateDataDisc();
  EXPECT_EQ(DiscName, "NOME");
  EXPECT_EQ(Count("text:Informe um nome para o disco (at\xE9 11 letras):"), 3);
  EXPECT_EQ(Count("text:Edite o nome do disco:"), 2);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(CompilationTest, TheFourthMenuItemRenamesTheDisc) {
  UseScriptBurner();
  Type("VELHO").Enter();
  Key(platform::VK_DOWN).Key(platform::VK_DOWN).Key(platform::VK_DOWN).Key(platform::VK_DOWN);
  Enter().Ctrl('Y').Type("NOVO").Enter();
  Esc().Type("n");
  CreateDataDisc();
  EXPECT_EQ(DiscName, "NOVO");
  EXPECT_TRUE(ScriptDone());
}

TEST_F(CompilationTest, ClosingTheWindowMidwayRemovesTheStagingFolder) {
  UseScriptBurner();
  Type("X").Enter().Type("a").Type(Text("a.txt", "a")).Enter();
  Then([this] {
    EXPECT_FALSE(fs::is_empty(dir_ / "tmp"));
    ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  });
  EXPECT_THROW(CreateDataDisc(), platform::HaltRequested);
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(CompilationTest, ClosingTheWindowMidBurnStopsTheBurnerBeforeTheStagingFolderGoes) {
  // The real burner onto the file-backed drive; its xorriso a stand-in that burns until it is
  // stopped, and notes then whether the staging folder it reads is still there.
  const std::string at_term = (dir_ / "at-term").string();
  const std::string started = (dir_ / "started").string();
  const std::string xorriso =
      Text("bin/xorriso",
           "#!/bin/sh\nprev=\nfor a; do [ \"$prev\" = -map ] && map=$a; prev=$a; done\n"
           "trap 'if [ -d \"$map\" ]; then echo present; else echo gone; fi >" +
               at_term + "; exit 143' TERM\n: >" + started +
               "\ni=0; while [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n");
  fs::permissions(xorriso, fs::perms::owner_all);
  env.Set("PATH", (dir_ / "bin").string() + ":" + std::getenv("PATH"));
  Type("X").Enter().Type("a").Type(Text("a.txt", "a")).Enter();
  Esc().Type("s").Type("d").Enter().Enter();
  // Closed once the burn is under way.
  std::thread closer([&] {
    for (int i = 0; i < 6000 && !fs::exists(started); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
  });
  EXPECT_THROW(CreateDataDisc(), platform::HaltRequested);
  closer.join();
  EXPECT_EQ(Read(at_term), "present\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  EXPECT_TRUE(
      Heard("Grava\xE7\xE3o interrompida: o disco n\xE3o foi conclu\xED"
            "do."));
}

TEST_F(CompilationTest, NoStagingFolderNoCompilation) {
  UseScriptBurner();
  env.Set("TMPDIR", (dir_ / "nada").string());
  Type("X").Enter();
  CreateDataDisc();
  EXPECT_TRUE(Heard("Erro: n\xE3o foi poss\xEDvel criar a pasta tempor\xE1ria do disco em " +
                    (dir_ / "nada").string()));
  EXPECT_FALSE(CompilationActive);
}

TEST(CompilationArgumentsTest, TheBurnersArgumentsOneEach) {
  EXPECT_EQ(CompilationBurnArguments('D', "-device:/dev/sr0", "/tmp/zfAb12Cd", "MEU; DISCO"),
            (std::vector<std::string>{"-burn-data", "-device:/dev/sr0", "-file:/tmp/zfAb12Cd",
                                      "-name:MEU; DISCO", "-speed", "4", "-close", "-eject"}));
  EXPECT_EQ(CompilationBurnArguments('A', "-device:/dev/sr1", "/tmp/zfX", ""),
            (std::vector<std::string>{"--burn-audio", "-device:/dev/sr1", "-file:/tmp/zfX",
                                      "-name:", "-speed", "4", "-close", "-eject"}));
}

}  // namespace
}  // namespace zf_test
