// The disc burner runner and erasing: the burner's arguments, its exit status reported, the
// drive always named, and a real erase of a file standing in for a drive.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/zfdados.h"
#include "app/zfdiscos.h"
#include "platform/system.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;
using platform::DriveKind;

// Drives the disc menu, the erase dialogue and the image-burning dialogue with keys queued
// beforehand, then checks the screen, the window title and what reached the burner. The burner is
// either a shell script that notes its arguments or the built program, which writes to a file in
// place of a drive. FindDiscBurner puts the path from the settings into DiscBurnerPath and
// RunDiscBurner starts what that names, so a test that changes the burner calls FindDiscBurner
// before it calls a dialogue directly. Tests that need a chosen burner and a chosen drive write
// both settings in one call.
class DiscBurnerTest : public DiscFixture {
 protected:
  // The base goes first: it installs the fake drives and fills stage_. The length of a pause is
  // ignored, so each one costs about 2 ms whatever the program asked for.
  void SetUp() override {
    DiscFixture::SetUp();
    // The burner runs for real: let the program's one-second pauses take a little real time.
    clock.set_on_sleep([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  }

  // A stand-in burner that writes its arguments, one a line, to args.txt and exits with
  // `status`.
  void UseScriptBurner(int status) {
    // The script appends, so the arguments of several runs gather in one args.txt in the order of
    // the runs. "$@" in quotes keeps an argument with spaces on one line.
    const std::string script = WriteText(
        "burner.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (dir_ / "args.txt").string() +
                         "'\nexit " + std::to_string(status) + "\n");
    // The script is started as a program, which needs the execute bit.
    chmod(script.c_str(), 0755);
    WriteSettings("GRAVADOR=" + script + "\n");
  }
  // With ZF_STAGE_DIR unset stage_ is empty, and the path becomes /bin/zentaflux-burner.
  void UseRealBurner() { WriteSettings("GRAVADOR=" + stage_ + "/bin/zentaflux-burner\n"); }

  std::string WriteText(const std::string& name, const std::string& text) {
    return WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Empty when args.txt does not exist, since the first getline fails at once; an empty list
  // therefore also stands for a burner that never ran.
  std::vector<std::string> BurnerArgs() {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "args.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A file standing in for the drive, named by the setting.
  std::string ImageDrive(const std::string& more_settings) {
    // Only the fake drive system gets the disc's bytes here. A test whose real burner must find
    // them on the disk writes drive.img itself. `more_settings` must be empty or end in a newline,
    // or UNIDADE would be glued to its last line.
    const std::string drive = (dir_ / "drive.img").string();
    platform::FakeDriveSystem::Drive image;
    image.kind = DriveKind::kImageFile;
    image.bytes = IsoDisc("VELHO", 20);
    drives.AddName(drive, image);
    WriteSettings(more_settings + "UNIDADE=" + drive + "\n");
    return drive;
  }
};

TEST_F(DiscBurnerTest, TheBurnerIsFoundBesideTheProgramOrWhereTheSettingSays) {
  // The path tried is left in DiscBurnerPath even when nothing is found there, which lets the next
  // line check the default place.
  EXPECT_FALSE(FindDiscBurner());  // the tests' folder has no burner
  EXPECT_EQ(DiscBurnerPath, platform::ProgramFolder() + "/zentaflux-burner");
  UseRealBurner();
  EXPECT_TRUE(FindDiscBurner());
  EXPECT_EQ(DiscBurnerPath, stage_ + "/bin/zentaflux-burner");
}

TEST_F(DiscBurnerTest, TheExitStatusIsTheBurners) {
  UseScriptBurner(1);
  ASSERT_TRUE(FindDiscBurner());
  // A shell would split the last argument at its space, end the command at the semicolon and run
  // x; the arguments must arrive unchanged, one for one.
  EXPECT_EQ(RunDiscBurner({"--eject", "-device:/dev/sr0", "-name:a b;$(x)"}), 1);
  EXPECT_EQ(BurnerArgs(),
            (std::vector<std::string>{"--eject", "-device:/dev/sr0", "-name:a b;$(x)"}));
  UseScriptBurner(0);
  ASSERT_TRUE(FindDiscBurner());
  EXPECT_EQ(RunDiscBurner({}), 0);
  // A program that cannot be started gives -1, which keeps it apart from the exit statuses 0 and 1
  // seen above.
  DiscBurnerPath = (dir_ / "nada").string();
  EXPECT_EQ(RunDiscBurner({}), -1);
}

TEST_F(DiscBurnerTest, AFailedEraseIsSaidSo) {
  const std::string drive = ImageDrive("");
  UseScriptBurner(1);
  // UseScriptBurner wrote the settings with the burner alone, so they are written again with the
  // drive beside it.
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + drive + "\n");
  ASSERT_TRUE(FindDiscBurner());
  Type("s");
  ConfirmEraseDisc();
  const std::vector<std::string> screen = Screen();
  // The text is cut after \xF4 because a hex escape takes in every hex digit that follows, and the
  // d and e of "de" are both hex digits. The other split texts are cut for the same reason.
  EXPECT_EQ(screen.back(),
            "Erro: o disco n\xE3o p\xF4"
            "de ser apagado.");
  for (const std::string& line : screen) EXPECT_NE(line, "Fim do apagamento");
  // The drive that was found is named, in the erase and in the eject after it.
  const std::string device = "-device:stdio:" + drive;
  // Two runs of the script: the eject follows although the erase returned 1.
  EXPECT_EQ(BurnerArgs(), (std::vector<std::string>{"--erase", device, "--eject", device}));
}

TEST_F(DiscBurnerTest, EraseWarnsAsksAndErasesForReal) {
  // `command -v` exits with 0 only when the shell finds the program; without xorriso the test is
  // skipped, not failed.
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xorriso is missing (package xorriso)";
  }
  const std::string drive = ImageDrive("GRAVADOR=" + stage_ + "/bin/zentaflux-burner\n");
  // The same bytes as the fake drive holds, now as a real file that the burner can open and the
  // test can compare.
  const std::string disc = IsoDisc("VELHO", 20);
  WriteFile("drive.img", std::vector<uint8_t>(disc.begin(), disc.end()));
  ASSERT_TRUE(FindDiscBurner());
  Type("n");  // anything but S: nothing is done
  ConfirmEraseDisc();
  EXPECT_EQ(Screen(), (std::vector<std::string>{
                          "Zentaflux - Conversor multim\xED"
                          "dia",
                          "",
                          "Aten\xE7\xE3o: Esta opera\xE7\xE3o \xE9 irrevers\xEDvel e pode "
                          "causar imensos danos.",
                          "Todos os dados no disco VELHO",
                          " ser\xE3o apagados.Deseja realmente continuar?",
                      }));
  // The whole file is compared, so a refusal must leave every byte as it was.
  std::ifstream before(drive, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), disc);

  Type("S");
  ConfirmEraseDisc();
  EXPECT_EQ(Screen().back(), "Fim do apagamento");
  EXPECT_EQ(ws.title(), "Zentaflux - Apagando disco");
  std::ifstream after(drive, std::ios::binary);
  const std::string erased(std::istreambuf_iterator<char>(after), {});
  // The primary descriptor is in sector 16 and its mark starts one byte in: 16 * 2048 + 1 = 32769.
  // substr throws when the file is shorter than that, so an erase that cut the file short would
  // fail here too.
  EXPECT_NE(erased.substr(32769, 5), "CD001");
}

TEST_F(DiscBurnerTest, NothingIsAskedWithoutADriveToErase) {
  UseScriptBurner(0);
  ASSERT_TRUE(FindDiscBurner());
  ConfirmEraseDisc();
  EXPECT_EQ(Screen().back(), "Nenhuma unidade de disco \xF3ptico foi encontrada.");
  platform::FakeDriveSystem::Drive locked;
  locked.status = platform::DriveStatus::kNoPermission;
  // No UNIDADE is set yet, so the one optical device added is the drive examined.
  drives.AddOpticalDevice("/dev/sr0", locked);
  ConfirmEraseDisc();
  EXPECT_EQ(Screen().back(), "Seu usu\xE1rio precisa pertencer ao grupo cdrom.");
  platform::FakeDriveSystem::Drive folder;
  folder.kind = DriveKind::kFolder;
  drives.AddName("/srv/dvd", folder);
  // /dev/sr0 is still there, but the drive named by the setting goes before it, and the message
  // names the folder.
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=/srv/dvd\n");
  ConfirmEraseDisc();
  EXPECT_EQ(Screen().back(), "N\xE3o \xE9 poss\xEDvel gravar na unidade /srv/dvd.");
  EXPECT_FALSE(fs::exists(dir_ / "args.txt"));  // the burner never ran
}

// Burning, erasing and compiling write to the drive: a drive file this user may read but not
// write, or may not read, is said before the first question, in words that fit a file.
TEST_F(DiscBurnerTest, ADriveFileThatMayNotBeWrittenIsSaidBeforeAnyQuestion) {
  UseScriptBurner(0);
  ASSERT_TRUE(FindDiscBurner());
  const std::string drive = ImageDrive("GRAVADOR=" + (dir_ / "burner.sh").string() + "\n");
  // The message and the drive's name are two events in a row. Only the first occurrence of `what`
  // is looked at, and the test against end() comes before the event after it is read.
  auto said = [this](const std::string& what, const std::string& name) {
    const auto at = std::find(Said().begin(), Said().end(), "text:" + what);
    return at != Said().end() && at + 1 != Said().end() && *(at + 1) == "text:" + name;
  };
  // Readable but not writable: each of the three operations must stop with the message about
  // writing, and the trace is not cleared between them, hence the count of 3.
  drives.drive(drive).writable = false;
  ConfirmEraseDisc();
  BurnImageFile();
  CreateDataDisc();
  EXPECT_EQ(Count("text:O arquivo n\xE3o pode ser gravado (sem permiss\xE3o): "), 3);
  EXPECT_TRUE(said("O arquivo n\xE3o pode ser gravado (sem permiss\xE3o): ", drive));

  drives.drive(drive).writable = true;
  // Writing is allowed again, so what stops the burning now is the missing right to read, which
  // has its own message.
  drives.drive(drive).status = platform::DriveStatus::kNoPermission;
  BurnImageFile();
  EXPECT_TRUE(said("O arquivo n\xE3o pode ser lido (sem permiss\xE3o): ", drive));
  EXPECT_EQ(Count("text:Seu usu\xE1rio precisa pertencer ao grupo cdrom."), 0);
  EXPECT_EQ(Count("wave:ZFID2"), 0);  // the image's name was never asked
  EXPECT_EQ(Count("text:Informe o nome do arquivo de imagem a gravar:"), 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_FALSE(fs::exists(dir_ / "args.txt"));  // the burner never ran
}

TEST_F(DiscBurnerTest, TheDiscMenuWithoutTheBurnerOnlyWarns) {
  // RunDiscMenu looks for the burner itself, so this test has no call to FindDiscBurner; false
  // sends the user back to the main menu.
  WriteSettings("GRAVADOR=" + (dir_ / "nada").string() + "\n");
  EXPECT_FALSE(RunDiscMenu());
  EXPECT_EQ(Screen(), (std::vector<std::string>{
                          "Zentaflux - Conversor multim\xED"
                          "dia",
                          "",
                          "Grava\xE7\xE3o de discos",
                          "",
                          "Aviso: Esta funcionalidade requer a instala\xE7\xE3o do",
                          "programa de grava\xE7\xE3o de discos zentaflux-burner.",
                      }));
  EXPECT_EQ(ws.title(),
            "Zentaflux - Conversor multim\xED"
            "dia");
}

TEST_F(DiscBurnerTest, TheDiscMenusKeys) {
  UseScriptBurner(0);
  // ImageDrive writes the settings too, with the drive alone. As an argument it runs before the
  // outer call, so the settings written last hold both lines.
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + ImageDrive("") + "\n");
  Esc();
  EXPECT_FALSE(RunDiscMenu());  // ESC as the key: back to the main menu
  // A letter that is no choice brings the hint about the arrows, and true keeps the user in the
  // disc menu.
  Type("x");
  EXPECT_TRUE(RunDiscMenu());
  EXPECT_EQ(Screen().back(),
            "Use as setas para conhecer as op\xE7\xF5"
            "es.");
  Key(platform::VK_DOWN).Esc();  // ESC in the pop-up: the disc menu again
  EXPECT_TRUE(RunDiscMenu());
  ClearTrace();
  // The pop-up's fourth item is I: burning an image, here refused for its name.
  Key(platform::VK_DOWN).Key(platform::VK_DOWN).Key(platform::VK_DOWN).Key(platform::VK_DOWN);
  Enter();
  const std::string image = WriteText("imagem.img", "x");
  Type(image).Enter();
  EXPECT_TRUE(RunDiscMenu());
  EXPECT_EQ(Count("text:  I - Gravar imagem em disco"), 1);
  EXPECT_EQ(Screen().back(), "Este programa aceita apenas arquivos do tipo ISO ou BIN.");
  EXPECT_FALSE(fs::exists(dir_ / "args.txt"));
}

TEST_F(DiscBurnerTest, AnImageIsBurnedOntoAFileDriveAndEjectedTwice) {
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xorriso is missing (package xorriso)";
  }
  // The file's name begins with a dash, as an option does, but the path typed begins with its
  // folder.
  const std::string image = (dir_ / "-imagem.iso").string();
  const std::string disc = IsoDisc("IMAGEM", 40);
  WriteText("-imagem.iso", disc);
  const std::string drive = ImageDrive("GRAVADOR=" + stage_ + "/bin/zentaflux-burner\n");
  ASSERT_TRUE(FindDiscBurner());
  // The first ENTER ends the name, the second answers the question that follows it.
  Type(image).Enter().Enter();
  BurnImageFile();
  EXPECT_EQ(Screen().back(), "Processo de grava\xE7\xE3o foi concluido.");
  EXPECT_EQ(ws.title(), "Zentaflux - Gravando imagem em disco");
  std::ifstream in(drive, std::ios::binary);
  const std::string burned(std::istreambuf_iterator<char>(in), {});
  // The drive file may end up longer than the image, so only its first 40 * 2048 = 81920 bytes are
  // compared.
  ASSERT_GE(burned.size(), disc.size());
  EXPECT_TRUE(burned.compare(0, disc.size(), disc) == 0);
}

TEST_F(DiscBurnerTest, ImageBurningsAnswers) {
  const std::string drive = ImageDrive("");
  const std::string image = WriteText("imagem.iso", IsoDisc("X", 20));
  const std::string device = "-device:stdio:" + drive;
  // The image is burned in one run and ejected in another, so both sets of arguments stand in one
  // list. Statuses 1 and 3 change the last line on the screen but not the arguments; ESC leaves
  // the list empty.
  const struct {
    int status;
    std::string keys;
    std::string last_line;
    std::vector<std::string> args;
  } cases[] = {
      {0,
       "\r",
       "Processo de grava\xE7\xE3o foi concluido.",
       {"-burn-iso", device, "-file:" + image, "-speed", "4", "-close", "-eject", "--eject",
        device}},
      {1,
       "\r",
       "Erro: a imagem n\xE3o p\xF4"
       "de ser gravada no disco.",
       {"-burn-iso", device, "-file:" + image, "-speed", "4", "-close", "-eject", "--eject",
        device}},
      {3,
       "\r",
       "Erro: o arquivo n\xE3o \xE9 uma imagem ISO, nem BIN com seu arquivo CUE.",
       {"-burn-iso", device, "-file:" + image, "-speed", "4", "-close", "-eject", "--eject",
        device}},
      {0, "\x1b", "Desistiu", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The script appends, so the lines of the case before would otherwise be counted in this one.
    // Removing a file that is not there is no error, as in the first round.
    fs::remove(dir_ / "args.txt");
    UseScriptBurner(c.status);
    WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + drive + "\n");
    ASSERT_TRUE(FindDiscBurner());
    Type(image).Enter();
    if (c.keys == "\r") {
      Enter();
    } else {
      Esc();
    }
    BurnImageFile();
    EXPECT_EQ(Screen().back(), c.last_line);
    EXPECT_EQ(BurnerArgs(), c.args);
  }
}

TEST_F(DiscBurnerTest, ImageNamesAreJudgedByTheirLastThreeLetters) {
  UseScriptBurner(0);
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + ImageDrive("") + "\n");
  ASSERT_TRUE(FindDiscBurner());
  // Names typed as they are in the current folder: a short one is compared whole.
  const fs::path old_folder = fs::current_path();
  fs::current_path(dir_);
  // "a.BiN" ends in BiN and passes whatever its case, "imagem.img" ends in img and is refused,
  // "in" is too short to match, and "iso" passes without a dot.
  for (const std::string name : {"a.BiN", "imagem.img", "in", "iso"}) {
    SCOPED_TRACE(name);
    WriteText(name, "x");
    const bool accepted = name == "a.BiN" || name == "iso";
    Type(name).Enter();
    // Only an accepted name leads to a second question; a key queued for a refused one would be
    // left over for the next name.
    if (accepted) Esc();
    BurnImageFile();
    EXPECT_EQ(Screen().back(),
              accepted ? "Desistiu" : "Este programa aceita apenas arquivos do tipo ISO ou BIN.");
  }
  // The current folder belongs to the whole process, so later tests would inherit this one.
  fs::current_path(old_folder);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
}  // namespace zf_test
