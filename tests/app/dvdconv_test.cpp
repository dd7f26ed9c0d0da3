// A video DVD joined and converted (key F) through the whole dialogue with the real converter:
// a disc-like folder made with the converter's DVD target, its title files cut in two and
// written in reverse order, joins to their exact concatenation in name order and converts;
// the drive missing, the disc not mounted or holding no video, a join that cannot be written.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfdiscos.h"
#include "app/zfdvdconv.h"
#include "app/zfformats.h"
#include "app/zfutils.h"
#include "tests/app/disc_fixture.h"
#include "tests/app/media_tools.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TitleFilesTest, TheTitlesInNameOrderWhateverTheirCase) {
  const fs::path folder = UniqueTempFolder("zf-titles-");
  for (const char* name : {"VTS_02_1.VOB", "VIDEO_TS.VOB", "vts_01_0.vob", "VTS_01_2.VOB",
                           "vts_01_1.vob", "VTS_01_1.IFO", "VIDEO_TS.BUP", ".VTS_01_3.VOB"}) {
    WriteBytes(folder / "video_ts" / name, name);
  }
  fs::create_directories(folder / "video_ts" / "VTS_03_1.VOB");  // a folder is no title
  const std::string video = FindVideoFolder(folder.string());
  EXPECT_EQ(video, (folder / "video_ts").string());
  std::vector<std::string> names;
  for (const std::string& title : ListTitleFiles(video)) {
    names.push_back(fs::path(title).filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"vts_01_1.vob", "VTS_01_2.VOB", "VTS_02_1.VOB"}));
  EXPECT_EQ(FindVideoFolder((folder / "video_ts").string()), "");
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST(TitleFilesTest, AppendingChecksEveryReadAndWrite) {
  const fs::path folder = UniqueTempFolder("zf-append-");
  fs::create_directories(folder);
  const std::string title = (folder / "VTS_01_1.VOB").string();
  std::string bytes(300000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 255);
  WriteBytes(title, bytes);
  const std::string joined = (folder / "junto.VOB").string();
  {
    platform::ReplacementFile output;
    ASSERT_TRUE(output.Begin(joined));
    EXPECT_EQ(AppendFileToOutput(title, output), platform::AppendResult::kAppended);
    EXPECT_EQ(AppendFileToOutput((folder / "nada.VOB").string(), output),
              platform::AppendResult::kMissing);
    EXPECT_EQ(AppendFileToOutput(title, output), platform::AppendResult::kAppended);
    EXPECT_EQ(AppendFileToOutput(folder.string(), output), platform::AppendResult::kReadFailed);
    ASSERT_TRUE(output.Commit(false));
  }
  EXPECT_EQ(ReadBytes(joined), bytes + bytes);
  // From another file system the system's own copy gives way to reads and writes.
  const fs::path shm = "/dev/shm";
  if (fs::is_directory(shm)) {
    const std::string elsewhere = (shm / fs::path(folder).filename()).string() + ".VOB";
    WriteBytes(elsewhere, bytes.substr(1000));
    platform::ReplacementFile output;
    ASSERT_TRUE(output.Begin(joined));
    EXPECT_EQ(AppendFileToOutput(title, output), platform::AppendResult::kAppended);
    EXPECT_EQ(AppendFileToOutput(elsewhere, output), platform::AppendResult::kAppended);
    ASSERT_TRUE(output.Commit(false));
    fs::remove(elsewhere);
    EXPECT_TRUE(ReadBytes(joined) == bytes + bytes.substr(1000));
  }
  {
    // Files may grow only so far: the write that passes the limit fails.
    platform::ReplacementFile output;
    ASSERT_TRUE(output.Begin(joined));
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit.rlim_cur = 100000;
    limit.rlim_max = saved.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    const platform::AppendResult result = AppendFileToOutput(title, output);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_EQ(result, platform::AppendResult::kWriteFailed);
  }
  EXPECT_TRUE(ReadBytes(joined) == bytes + bytes.substr(1000));  // the earlier join stays whole
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A burner that notes what it was asked.
constexpr char kStandInBurner[] = R"(#!/bin/sh
printf '%s\n' "$@" >> "$(dirname "$0")/burner.argv"
exit 0
)";

class VideoDiscTest : public DiscFixture {
 protected:
  static void SetUpTestSuite() {
    if (!HaveConverterTools()) return;
    // One second of picture and sound as a DVD's program stream, made once.
    media_ = new fs::path(UniqueTempFolder("zf-dvd-media-"));
    fs::create_directories(*media_);
    Shell(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=rate=25 -f lavfi -i "
        "sine=sample_rate=48000 -t 1 -target pal-dvd '" +
        (*media_ / "filme.mpg").string() + "'");
  }
  static void TearDownTestSuite() {
    if (media_ == nullptr) return;
    std::error_code ec;
    fs::remove_all(*media_, ec);
    delete media_;
    media_ = nullptr;
  }

  void SetUp() override {
    DiscFixture::SetUp();
    if (IsSkipped()) return;
    if (media_ == nullptr || !fs::exists(*media_ / "filme.mpg")) {
      GTEST_SKIP() << "ffmpeg and ffprobe are needed (package ffmpeg)";
    }
    FfmpegPath = "/usr/bin/ffmpeg";
    out_ = (dir_ / "saida").string();
    fs::create_directories(out_);
    StoreOutputFolder(out_);
    AudioOptions = AudioOptionTexts{};
    const std::string burner = (dir_ / "burner").string();
    std::ofstream(burner) << kStandInBurner;
    chmod(burner.c_str(), 0755);
    DiscBurnerPath = burner;
  }

  // A disc's files in `disc`: the program stream cut in two title files, written in reverse
  // order, beside menus and information files that are not joined. `upper` names them as
  // written on the disc, else as a mounted disc often shows them.
  std::string MakeDisc(const fs::path& disc, bool upper) {
    const std::string stream = ReadBytes((*media_ / "filme.mpg").string());
    const size_t cut = stream.size() / 2 + 1234;
    const fs::path video = disc / (upper ? "VIDEO_TS" : "video_ts");
    const auto name = [&](std::string n) { return upper ? n : platform::Cp1252LowerCase(n); };
    WriteBytes(video / name("VTS_01_2.VOB"), stream.substr(cut));
    WriteBytes(video / name("VTS_01_1.VOB"), stream.substr(0, cut));
    WriteBytes(video / name("VTS_01_0.VOB"), std::string(5000, 'm'));
    WriteBytes(video / name("VIDEO_TS.VOB"), std::string(3000, 'v'));
    WriteBytes(video / name("VTS_01_0.IFO"), std::string(2048, 'i'));
    return stream;
  }
  bool Said(const std::string& text) const { return Count("text:" + text) > 0; }
  // The format question, by its recording or, without one, by its words.
  bool AskedFormat() const {
    return Count("wave:ZFSELDEST") +
               Count("text:Selecione o formato de destino para a convers\xE3o") >
           0;
  }
  size_t Position(const std::string& event) const {
    const Trace& trace = DialogFixture::Said();
    return static_cast<size_t>(std::find(trace.begin(), trace.end(), event) - trace.begin());
  }

  static inline fs::path* media_ = nullptr;
  std::string out_;
};

TEST_F(VideoDiscTest, TitleFilesJoinInNameOrderAndConvert) {
  const fs::path disc = dir_ / "FILME";
  const std::string stream = MakeDisc(disc, true);
  UseFolderDrive(disc);
  const fs::path here = fs::current_path();
  Key(platform::VK_DOWN).Enter().Enter();  // Vídeo, AVI
  Enter();                                 // the disc's name kept
  ConvertVideoDisc();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(AskedFormat());
  EXPECT_TRUE(Said("O disco FILME foi encontrado."));
  EXPECT_TRUE(
      Said("Extra\xE7\xE3o do disco foi conclu\xED"
           "da com sucesso."));
  EXPECT_TRUE(Said("Convertendo disco para o formato AVI, por favor, aguarde."));
  EXPECT_FALSE(Said("Erro na convers\xE3o do disco."));
  // The exact concatenation, in name order, whatever order the folder lists them in.
  EXPECT_TRUE(ReadBytes(out_ + "/FILME.VOB") == stream);
  EXPECT_EQ(ProbeLine("-select_streams v -show_entries stream=codec_type -of csv=p=0",
                      out_ + "/FILME.AVI"),
            "video");
  EXPECT_GT(ProbeDuration(out_ + "/FILME.AVI"), 0.5);
  EXPECT_EQ(fs::current_path(), here);             // never left inside the disc
  EXPECT_FALSE(fs::exists(dir_ / "burner.argv"));  // a folder is not ejected
}

TEST_F(VideoDiscTest, AnAudioTargetAsksItsOptionsOnceBeforeTheLongExtraction) {
  // A real drive whose disc is labelled "@" and mounted with lower-case names.
  const fs::path mount = dir_ / "montado";
  const std::string stream = MakeDisc(mount, false);
  platform::FakeDriveSystem::Drive drive;
  drive.bytes = IsoDisc("@", 40);
  drive.mount_point = mount.string();
  drives.AddOpticalDevice("/dev/sr0", drive);
  Enter().Enter();          // Áudio, MP3
  Type("64").Enter();       // bit rate
  Enter().Enter().Enter();  // channels, sample rate, volume
  Enter();                  // the proposed name
  ConvertVideoDisc();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("O disco desconhecido foi encontrado."));
  EXPECT_EQ(Count("text:Informe a taxa de bits do \xE1udio (ENTER mant\xE9m padr\xE3o):"), 1);
  EXPECT_LT(Position("text:Informe a taxa de bits do \xE1udio (ENTER mant\xE9m padr\xE3o):"),
            Position("text:Iniciando a extra\xE7\xE3o do disco. Isso pode levar alguns minutos."));
  EXPECT_TRUE(ReadBytes(out_ + "/desconhecido.VOB") == stream);
  EXPECT_EQ(
      ProbeLine("-show_entries stream=codec_name,bit_rate -of csv=p=0", out_ + "/desconhecido.MP3"),
      "mp3,64000");
  EXPECT_EQ(ReadBytes((dir_ / "burner.argv").string()), "--eject\n-device:/dev/sr0\n");
}

TEST_F(VideoDiscTest, NoDriveNoDiscNoMountNoVideo) {
  const std::string no_disc = "N\xE3o h\xE1 disco presente nesta unidade.";
  ConvertVideoDisc();  // no drive at all
  EXPECT_TRUE(Said(no_disc));

  platform::FakeDriveSystem::Drive empty;
  empty.status = platform::DriveStatus::kNoDisc;
  drives.AddOpticalDevice("/dev/sr0", empty);
  ClearTrace();
  ConvertVideoDisc();
  EXPECT_TRUE(Said(no_disc));
  EXPECT_FALSE(AskedFormat());

  drives.drive("/dev/sr0") = platform::FakeDriveSystem::Drive{};
  drives.drive("/dev/sr0").bytes = IsoDisc("DADOS", 40);
  ClearTrace();
  ConvertVideoDisc();
  EXPECT_TRUE(Said("O disco da unidade /dev/sr0 n\xE3o est\xE1 montado."));

  // Mounted, but a data disc.
  fs::create_directories(dir_ / "dados" / "fotos");
  drives.drive("/dev/sr0").mount_point = (dir_ / "dados").string();
  ClearTrace();
  ConvertVideoDisc();
  EXPECT_TRUE(
      Said("N\xE3o foi poss\xEDvel encontrar um disco de v\xED"
           "deo nesta unidade."));
  EXPECT_TRUE(Said("Verifique se o disco est\xE1 presente na unidade."));
  EXPECT_FALSE(AskedFormat());
  EXPECT_TRUE(fs::is_empty(out_));
}

TEST_F(VideoDiscTest, AJoinThatCannotBeWrittenIsSaidAndNothingIsConverted) {
  const fs::path disc = dir_ / "FILME";
  MakeDisc(disc, true);
  UseFolderDrive(disc);
  WriteBytes(fs::path(out_) / "FILME.VOB", "antigo");
  {
    ReadOnlyFolder locked(out_);
    if (!locked.works()) GTEST_SKIP() << "the folder cannot be made read-only here";
    Key(platform::VK_DOWN).Enter().Enter();
    Enter();
    ConvertVideoDisc();
  }
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("N\xE3o foi poss\xEDvel criar o arquivo " + out_ + "/FILME.VOB."));
  EXPECT_FALSE(
      Said("Extra\xE7\xE3o do disco foi conclu\xED"
           "da com sucesso."));
  EXPECT_EQ(ReadBytes(out_ + "/FILME.VOB"), "antigo");
  EXPECT_FALSE(fs::exists(out_ + "/FILME.AVI"));
}

TEST_F(VideoDiscTest, AFailedConversionIsSaidAndTheJoinStays) {
  const fs::path disc = dir_ / "FILME";
  const std::string stream = MakeDisc(disc, true);
  UseFolderDrive(disc);
  FfmpegPath = "/bin/false";  // a converter that fails on any file
  Key(platform::VK_DOWN).Enter().Enter();
  Enter();
  ConvertVideoDisc();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("Erro na convers\xE3o do disco."));
  EXPECT_TRUE(Said("Opera\xE7\xE3o cancelada."));
  EXPECT_TRUE(ReadBytes(out_ + "/FILME.VOB") == stream);
  EXPECT_FALSE(fs::exists(out_ + "/FILME.AVI"));
}

TEST_F(VideoDiscTest, ATitleFileIsNeverTheJoinedFile) {
  // The disc folder is the output folder, and the name typed is a title file's.
  const fs::path disc = dir_ / "FILME";
  MakeDisc(disc, true);
  UseFolderDrive(disc);
  StoreOutputFolder((disc / "VIDEO_TS").string());
  const std::string title = ReadBytes((disc / "VIDEO_TS" / "VTS_01_1.VOB").string());
  Key(platform::VK_DOWN).Enter().Enter();
  for (int i = 0; i < 5; ++i) Key(platform::VK_BACK);
  Type("VTS_01_1").Enter();
  ConvertVideoDisc();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(
      Said("O arquivo de sa\xED"
           "da seria o pr\xF3prio arquivo de entrada; nada foi feito."));
  EXPECT_TRUE(ReadBytes((disc / "VIDEO_TS" / "VTS_01_1.VOB").string()) == title);
}

}  // namespace
}  // namespace zf_test
