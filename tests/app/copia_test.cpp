// Copying a disc into an image: the block loop, its failures, the progress line, and the whole
// operation with its keys.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "app/zfcfg.h"
#include "app/zfcopia.h"
#include "app/zfdiscos.h"
#include "platform/posix/posix_drives.h"
#include "tests/app/disc_fixture.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class ImageCopyTest : public DiscFixture {
 protected:
  std::unique_ptr<platform::VolumeReader> Open(const std::string& name) {
    platform::VolumeOpenError error;
    return drives.OpenVolume(name, error);
  }
  std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void SetUp() override {
    DiscFixture::SetUp();
    out_ = dir_ / "saida";
    fs::create_directories(out_);
  }
  size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::path out_;  // the output folder
};

constexpr int64_t kBlock = kDiscCopyBlockSize;

TEST_F(ImageCopyTest, SevenBlocksAndAHundredBytesAreCopiedWhole) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(7 * kBlock + 100);
  drives.AddOpticalDevice("/dev/sr0", disc);
  const fs::path image = out_ / "copia.iso";
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin(image.string()));
  std::vector<int64_t> polls;
  auto volume = Open("/dev/sr0");
  EXPECT_EQ(CopyVolumeBlocks(*volume, 7 * kBlock + 100, out,
                             [&](int64_t copied) {
                               polls.push_back(copied);
                               return true;
                             }),
            ImageCopyResult::kCopied);
  ASSERT_TRUE(out.Commit(false));
  EXPECT_EQ(ReadAll(image), disc.bytes);
  // Once before every block, the last one short.
  EXPECT_EQ(polls, (std::vector<int64_t>{0, kBlock, 2 * kBlock, 3 * kBlock, 4 * kBlock, 5 * kBlock,
                                         6 * kBlock, 7 * kBlock}));
  EXPECT_EQ(drives.reads().back(), (std::pair<uint64_t, size_t>{7 * kBlock, 100}));
}

TEST_F(ImageCopyTest, AVolumeOfWholeBlocksStopsAtItsSize) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = IsoDisc("X", 32) + std::string(30000, '\xEE');  // unreadable run-out after it
  disc.fail_reads_from = 32 * 2048;
  drives.AddOpticalDevice("/dev/sr0", disc);
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
  EXPECT_EQ(CopyVolumeBlocks(*Open("/dev/sr0"), 32 * 2048, out, [](int64_t) { return true; }),
            ImageCopyResult::kCopied);
  ASSERT_TRUE(out.Commit(false));
  EXPECT_EQ(ReadAll(out_ / "x.iso"), disc.bytes.substr(0, 32 * 2048));
}

TEST_F(ImageCopyTest, AReadErrorOrAVolumeEndingEarlyIsAFailure) {
  const struct {
    const char* what;
    int64_t fail_from;
    int64_t total;
  } cases[] = {
      {"a read error in the third block", 2 * kBlock + 10, 7 * kBlock + 100},
      {"the volume ends before its size", -1, 9 * kBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FakeDriveSystem fresh;
    platform::SetDriveSystem(&fresh);
    platform::FakeDriveSystem::Drive disc;
    disc.bytes = RawDisc(7 * kBlock + 100);
    disc.fail_reads_from = c.fail_from;
    fresh.AddOpticalDevice("/dev/sr0", disc);
    platform::VolumeOpenError error;
    auto volume = fresh.OpenVolume("/dev/sr0", error);
    {
      platform::ReplacementFile out;
      ASSERT_TRUE(out.Begin((out_ / "falha.iso").string()));
      EXPECT_EQ(CopyVolumeBlocks(*volume, c.total, out, [](int64_t) { return true; }),
                ImageCopyResult::kReadFailed);
    }
    EXPECT_EQ(FilesIn(out_), 0u);  // the unfinished image is gone
    platform::SetDriveSystem(&drives);
  }
}

TEST_F(ImageCopyTest, CancellingStopsBeforeTheNextBlock) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(5 * kBlock);
  drives.AddOpticalDevice("/dev/sr0", disc);
  platform::ReplacementFile out;
  ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
  EXPECT_EQ(CopyVolumeBlocks(*Open("/dev/sr0"), 5 * kBlock, out,
                             [](int64_t copied) { return copied < 2 * kBlock; }),
            ImageCopyResult::kCancelled);
  EXPECT_EQ(drives.reads().size(), 2u);
}

TEST_F(ImageCopyTest, AWriteThatFailsIsAFailure) {
  platform::FakeDriveSystem::Drive disc;
  disc.bytes = RawDisc(5 * kBlock);
  drives.AddOpticalDevice("/dev/sr0", disc);
  // Files of this process may not grow past two blocks: the third write fails as on a full disk.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 2 * kBlock;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ImageCopyResult result;
  {
    platform::ReplacementFile out;
    ASSERT_TRUE(out.Begin((out_ / "x.iso").string()));
    result = CopyVolumeBlocks(*Open("/dev/sr0"), 5 * kBlock, out, [](int64_t) { return true; });
  }
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(result, ImageCopyResult::kWriteFailed);
  EXPECT_EQ(drives.reads().size(), 3u);
  EXPECT_EQ(FilesIn(out_), 0u);
}

// The whole operation from the disc menu's key C: the drive is a fake holding the disc's bytes,
// the output folder a temporary one, the burner that ejects a script writing its arguments.
class CopyDiscTest : public ImageCopyTest {
 protected:
  void SetUp() override {
    ImageCopyTest::SetUp();
    if (IsSkipped()) return;
    StoreOutputFolder(out_.string());
    const std::string log = (dir_ / "burner.txt").string();
    const std::string script = (dir_ / "burner.sh").string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    WriteSettings("GRAVADOR=" + script + "\n");
    ASSERT_TRUE(FindDiscBurner());
    clock.set_on_sleep([](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  }
  platform::FakeDriveSystem::Drive& AddDisc(const std::string& bytes) {
    platform::FakeDriveSystem::Drive disc;
    disc.bytes = bytes;
    return drives.AddOpticalDevice("/dev/sr0", disc);
  }
  std::string BurnerLog() { return ReadAll(dir_ / "burner.txt"); }
  // Reads of whole copy blocks (the descriptors are read in sectors of 2048 bytes).
  int BlockReads() const {
    return static_cast<int>(
        std::count_if(drives.reads().begin(), drives.reads().end(),
                      [](const auto& read) { return read.second == static_cast<size_t>(kBlock); }));
  }
  bool Heard(const std::string& text) const {
    return std::find(Said().begin(), Said().end(), "text:" + text) != Said().end();
  }
  bool Shows(const std::string& line) {
    const std::vector<std::string> screen = Screen();
    return std::find(screen.begin(), screen.end(), line) != screen.end();
  }
};

TEST_F(CopyDiscTest, ADiscIsCopiedWholeUnderItsLabelAndEjected) {
  const std::string disc = IsoDisc("MEU DISCO", 3 * 1024 / 2 * 1024 / 2048 * 2);
  AddDisc(disc);
  Enter();  // the proposed name, the disc's label
  CopyDiscToImage();
  EXPECT_TRUE(ReadAll(out_ / "MEU DISCO.iso") == disc);
  EXPECT_EQ(FilesIn(out_), 1u);
  EXPECT_EQ(Screen().back(), "C\xF3pia bem sucedida.");
  EXPECT_EQ(ws.title(), "Zentaflux - Copiando disco MEU DISCO");
  EXPECT_EQ(BurnerLog(), "--eject\n-device:/dev/sr0\n");
  // No key was pressed: no progress was spoken.
  for (const std::string& said : Said()) EXPECT_EQ(said.find("concluido"), std::string::npos);
}

TEST_F(CopyDiscTest, AFileBackedDriveOfSevenBlocksAndAHundredBytes) {
  // The real drive system over a real file, as the setting UNIDADE names it.
  platform::PosixDriveSystem real;
  platform::SetDriveSystem(&real);
  const std::string bytes = RawDisc(7 * 8192 + 100);
  const std::string drive =
      WriteFile("disco.img", std::vector<uint8_t>(bytes.begin(), bytes.end()));
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + drive + "\n");
  Ctrl('Y').Type("copia").Enter();
  CopyDiscToImage();
  platform::SetDriveSystem(&drives);
  EXPECT_TRUE(ReadAll(out_ / "copia.iso") == bytes);
  EXPECT_EQ(Screen().back(), "C\xF3pia bem sucedida.");
  EXPECT_EQ(BurnerLog(), "--eject\n-device:stdio:" + drive + "\n");
}

// The setting UNIDADE is found however the user wrote it, and the drive keeps its bytes on its
// way to the burner: UTF-8 as an editor saves it, Windows-1252, Cyrillic.
TEST_F(CopyDiscTest, ADriveSettingIsFoundAsWritten) {
  platform::PosixDriveSystem real;
  platform::SetDriveSystem(&real);
  const std::string bytes = RawDisc(3 * 8192 + 10);
  const struct {
    std::string on_disk, written;
  } cases[] = {
      {"M\xC3\xAD"
       "dia",
       "M\xC3\xAD"
       "dia"},
      {"F\xC3\xA9rias", "F\xE9rias"},
      {"\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA", "\xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string drive =
        WriteFile(c.on_disk + "/ferias.iso", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    fs::remove(dir_ / "burner.txt");
    WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + dir_.string() + "/" +
                  c.written + "/ferias.iso\n");
    Ctrl('Y').Type("copia").Enter();
    CopyDiscToImage();
    EXPECT_TRUE(ReadAll(out_ / "copia.iso") == bytes);
    EXPECT_EQ(BurnerLog(), "--eject\n-device:stdio:" + drive + "\n");
  }
  platform::SetDriveSystem(&drives);
}

// The label proposed as the image's name can always be created; an empty name is asked again;
// a folder standing in for the drive has no volume to copy, and that is said before anything
// is asked.
TEST_F(CopyDiscTest, TheProposedNameCanBeCreatedAndAnEmptyOneIsAskedAgain) {
  const std::string disc = IsoDisc("DADOS/2024", 20);
  AddDisc(disc);
  Enter();
  CopyDiscToImage();
  EXPECT_TRUE(ReadAll(out_ / "DADOS-2024.iso") == disc);

  Ctrl('Y').Enter().Type("outra").Enter();
  CopyDiscToImage();
  EXPECT_TRUE(ReadAll(out_ / "outra.iso") == disc);
  EXPECT_EQ(Count("text:Informe o nome do arquivo de destino da imagem do disco: "), 3);
  EXPECT_EQ(FilesIn(out_), 2u);

  platform::FakeDriveSystem::Drive folder;
  folder.kind = platform::DriveKind::kFolder;
  WriteFile("pasta/a.txt", {'a'});
  const std::string stand_in = (dir_ / "pasta").string();
  drives.AddName(stand_in, folder);
  WriteSettings("GRAVADOR=" + (dir_ / "burner.sh").string() + "\nUNIDADE=" + stand_in + "\n");
  CopyDiscToImage();
  EXPECT_TRUE(Heard("Uma pasta n\xE3o pode ser copiada como disco: "));
  EXPECT_EQ(Count("text:Informe o nome do arquivo de destino da imagem do disco: "), 3);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(FilesIn(out_), 2u);
}

TEST_F(CopyDiscTest, AReadErrorIsNeverASuccess) {
  AddDisc(RawDisc(7 * kBlock + 100)).fail_reads_from = 3 * kBlock;
  std::ofstream(out_ / "velha.iso") << "the old image";
  Ctrl('Y').Type("velha").Enter();
  CopyDiscToImage();
  EXPECT_FALSE(Shows("C\xF3pia bem sucedida."));
  EXPECT_EQ(Screen().back(),
            "Erro na leitura do disco: a c\xF3pia foi interrompida e nenhuma imagem foi gravada.");
  EXPECT_EQ(ReadAll(out_ / "velha.iso"), "the old image");  // an old file of the name is kept
  EXPECT_EQ(FilesIn(out_), 1u);
  EXPECT_EQ(BurnerLog(), "");  // nothing ejected
}

TEST_F(CopyDiscTest, NoDiscNoDriveOrNoRight) {
  CopyDiscToImage();
  EXPECT_EQ(Screen().back(), "Nenhuma unidade de disco \xF3ptico foi encontrada.");
  AddDisc("").status = platform::DriveStatus::kNoDisc;
  CopyDiscToImage();
  EXPECT_EQ(Screen().back(), "Por favor, insira um disco leg\xEDvel na unidade /dev/sr0");
  drives.drive("/dev/sr0").status = platform::DriveStatus::kNoPermission;
  CopyDiscToImage();
  EXPECT_EQ(Screen().back(), "Seu usu\xE1rio precisa pertencer ao grupo cdrom.");
  EXPECT_EQ(FilesIn(out_), 0u);
}

// An output folder removed meanwhile (a disk unmounted from under it) is said so, never made.
TEST_F(CopyDiscTest, AnOutputFolderGoneIsSaidAndNotMadeAgain) {
  AddDisc(IsoDisc("X", 20));
  fs::remove_all(out_);
  Enter();
  CopyDiscToImage();
  EXPECT_TRUE(Heard("O diret\xF3rio de destino n\xE3o existe mais."));
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(BurnerLog(), "");  // nothing ejected
}

TEST_F(CopyDiscTest, ADriveThatCannotBeOpenedLeavesNoImage) {
  // The size and the label are read; then the drive fails to open for the copy.
  AddDisc(IsoDisc("X", 20));
  drives.drive("/dev/sr0").open_error = platform::VolumeOpenError::kFailed;
  drives.drive("/dev/sr0").opens_before_error = 2;
  Enter();
  CopyDiscToImage();
  EXPECT_EQ(Screen().back(), "Erro no dispositivo de leitura");
  EXPECT_EQ(FilesIn(out_), 0u);
}

TEST_F(CopyDiscTest, EscThenNSpeaksTheProgressAndGoesOn) {
  const std::string disc = RawDisc(8 * kBlock);
  AddDisc(disc);
  // Keys pressed while block 4 is read; the time passing lets the copy look for them.
  drives.set_on_read([this](uint64_t) {
    clock.Advance(20);
    if (BlockReads() == 5) {
      ws.PressKey(platform::VK_ESCAPE, 0, 27);
      ws.TypeText("n");
    }
  });
  Ctrl('Y').Type("x").Enter();
  CopyDiscToImage();
  EXPECT_TRUE(ReadAll(out_ / "x.iso") == disc);
  const Trace expected = {"text:Deseja cancelar a c\xF3pia?", "char:n",
                          "text:62,5% concluido, 0 MB de 0 MB copiados."};
  EXPECT_NE(std::search(Said().begin(), Said().end(), expected.begin(), expected.end()),
            Said().end());
  EXPECT_EQ(Screen().back(), "C\xF3pia bem sucedida.");
}

TEST_F(CopyDiscTest, EscThenSDeletesThePartialImage) {
  AddDisc(RawDisc(8 * kBlock));
  std::ofstream(out_ / "x.iso") << "an older x";
  drives.set_on_read([this](uint64_t) {
    clock.Advance(20);
    if (BlockReads() == 3) {
      ws.PressKey(platform::VK_ESCAPE, 0, 27);
      ws.TypeText("s");
    }
  });
  Ctrl('Y').Type("x").Enter();
  CopyDiscToImage();
  EXPECT_EQ(Screen().back(), "Opera\xE7\xE3o cancelada.");
  EXPECT_EQ(ReadAll(out_ / "x.iso"), "an older x");
  EXPECT_EQ(FilesIn(out_), 1u);
  EXPECT_EQ(BlockReads(), 3);  // none after the answer
}

// What the output folder held when the program's end had removed its files, before anything of
// the test unwinds (a real end unwinds nothing).
fs::path g_folder_at_end;
size_t g_files_at_end = 0;
void CountFilesAtEnd() {
  g_files_at_end = static_cast<size_t>(
      std::distance(fs::directory_iterator(g_folder_at_end), fs::directory_iterator()));
}

// The window closed while block 4 is being copied, or instead of an answer to "Deseja cancelar
// a c\xF3pia?" asked then: the temporary image is gone when the program ends, the older image
// of the name untouched.
class CopyClosedTest : public CopyDiscTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyClosedTest, NoTemporaryIsLeft) {
  const bool at_question = GetParam();
  AddDisc(RawDisc(8 * kBlock));
  std::ofstream(out_ / "x.iso") << "an older x";
  drives.set_on_read([this, at_question](uint64_t) {
    clock.Advance(20);
    if (BlockReads() != 3) return;
    if (at_question) {
      ws.PressKey(platform::VK_ESCAPE, 0, 27);
      // The keys typed so far are taken: the next wait for one is the question's.
      ws.set_on_idle([this] { ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0); });
    } else {
      ws.PostMessage(ConsoleWindow, platform::WM_CLOSE, 0, 0);
    }
  });
  Ctrl('Y').Type("x").Enter();
  g_folder_at_end = out_;
  platform::AddEndHandler(&CountFilesAtEnd);
  EXPECT_THROW(CopyDiscToImage(), platform::HaltRequested);
  EXPECT_EQ(g_files_at_end, 1u);
  EXPECT_EQ(ReadAll(out_ / "x.iso"), "an older x");
  EXPECT_EQ(BlockReads(), 3);
  EXPECT_EQ(std::count(Said().begin(), Said().end(), "text:Deseja cancelar a c\xF3pia?"),
            at_question ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(MidCopyOrAtTheQuestion, CopyClosedTest, ::testing::Bool());

TEST(CopyProgressLineTest, PercentageAndMebibytes) {
  const struct {
    int64_t copied, total;
    const char* line;
  } cases[] = {
      {0, 8 << 20, "0% concluido, 0 MB de 8 MB copiados."},
      {1 << 20, 8 << 20, "12,5% concluido, 1 MB de 8 MB copiados."},
      {1 << 20, 3 << 20, "33,3% concluido, 1 MB de 3 MB copiados."},
      {int64_t{3} << 30, int64_t{3} << 30, "100% concluido, 3072 MB de 3072 MB copiados."},
      {42, 8192 * 100, "0,00% concluido, 0 MB de 0 MB copiados."},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyProgressLine(c.copied, c.total), c.line);
}

}  // namespace
}  // namespace zf_test
