// Converting one file and a folder tree through the whole dialogue, keys typed as a user does,
// with the real converter (and a stand-in player).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfconvert.h"
#include "app/zfformats.h"
#include "app/zfutils.h"
#include "tests/app/app_fixture.h"
#include "tests/app/media_tools.h"

namespace zf_test {
namespace {

namespace fs = std::filesystem;

class ConvertTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (IsSkipped()) return;
    if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is needed (package ffmpeg)";
    FfmpegPath = "/usr/bin/ffmpeg";
    // The player: a stand-in that notes what it was given and ends.
    const std::string player = (dir_ / "ffplay").string();
    std::ofstream(player) << "#!/bin/sh\nfor last; do :; done\necho \"$last\" > \"$0.played\"\n";
    chmod(player.c_str(), 0755);
    FfplayPath = player;
    out_ = (dir_ / "saida").string();
    fs::create_directories(out_);
    StoreOutputFolder(out_);
    AudioOptions = AudioOptionTexts{};
  }

  // A short stereo WAV made by the converter.
  std::string Wav(const std::string& path, const std::string& seconds = "0.3") {
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(Shell("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=" + seconds +
                    " -ac 2 '" + path + "'"),
              0);
    return path;
  }
  std::string Probe(const std::string& file) {
    const std::string list = (dir_ / "probe.txt").string();
    Shell("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" +
          file + "' > '" + list + "' 2>/dev/null");
    std::ifstream in(list);
    std::string line;
    std::getline(in, line);
    return line;
  }
  bool Said(const std::string& text) const {
    const Trace words = Words();
    return std::find(words.begin(), words.end(), "text:" + text) != words.end();
  }
  // The folder dialogue's keys: the folder, source WAV, target MP3, the proposed options and
  // the folder's name (asked only when there is something to convert).
  void FolderKeys(const std::string& folder, bool name_asked = true) {
    Type(folder).Enter();
    Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
    Enter().Enter();                         // Áudio, MP3
    Enter().Enter().Enter().Enter();         // options
    if (name_asked) Enter();
  }

  std::string out_;
};

TEST_F(ConvertTest, OneFileToMp3ThenPlayed) {
  const std::string input = Wav((dir_ / "m\xC3\xBAsica.wav").string());
  Type((dir_ / "m\xFAsica.wav").string()).Enter();  // typed in Windows-1252
  Enter();                                          // the proposed name
  Enter().Enter();                                  // Áudio, MP3
  Enter().Enter().Enter().Enter();                  // options
  Type("x").Type("s");                              // another key is asked again
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  const std::string output = out_ + "/m\xC3\xBAsica.mp3";
  EXPECT_EQ(Probe(output), "mp3,44100,2");
  EXPECT_TRUE(
      Said("Convers\xE3o conclu\xED"
           "da com sucesso."));
  EXPECT_TRUE(Said("O arquivo m\xFAsica.mp3 foi convertido e salvo em " + out_ + "."));
  EXPECT_EQ(Count("text:Deseja reproduzir o arquivo?"), 2);
  EXPECT_TRUE(Said("Reproduzindo; para parar, pressione ESC."));
  std::ifstream played((dir_ / "ffplay.played").string());
  std::string played_file;
  std::getline(played, played_file);
  EXPECT_EQ(played_file, output);
}

TEST_F(ConvertTest, ANameTheScreenCannotShowKeepsItsBytes) {
  // A Cyrillic name, shown as "?.wav", chosen from the list; the proposed name left as it is.
  const std::string folder = (dir_ / "cirilico").string();
  Wav(folder + "/\xD0\x96.wav");
  Type(folder + "/").Key(platform::VK_DOWN).Enter();
  Enter();                          // the proposed name
  Enter().Enter();                  // Áudio, MP3
  Enter().Enter().Enter().Enter();  // options
  Type("n");
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Probe(out_ + "/\xD0\x96.mp3"), "mp3,44100,2");
  EXPECT_FALSE(fs::exists(out_ + "/?.mp3"));
}

TEST_F(ConvertTest, AnEditedNameAndAVideoTargetWithoutOptions) {
  const std::string input = Wav((dir_ / "entrada.wav").string());
  Type(input).Enter();
  Type("nova").Enter();                    // the name typed over the proposal
  Key(platform::VK_DOWN).Enter().Enter();  // Vídeo, AVI: no option questions
  Type("n");
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Probe(out_ + "/nova.avi").substr(0, 3), "mp3");  // the sound kept
  EXPECT_FALSE(fs::exists((dir_ / "ffplay.played")));
}

TEST_F(ConvertTest, NothingStartsWhenTheOutputIsTheInput) {
  StoreOutputFolder(dir_.string());
  const std::string input = Wav((dir_ / "x.wav").string());
  const auto size = fs::file_size(input);
  Type(input).Enter().Enter();
  Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
  Enter().Enter().Enter().Enter();
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(
      Said("O arquivo de sa\xED"
           "da seria o pr\xF3prio arquivo de entrada; nada foi feito."));
  EXPECT_FALSE(Said("Erro na convers\xE3o"));
  EXPECT_EQ(fs::file_size(input), size);
}

TEST_F(ConvertTest, AFailedConversionSaysSoAndLeavesNoFile) {
  const std::string input = (dir_ / "falso.wav").string();
  std::ofstream(input) << "not a sound";
  Type(input).Enter().Enter();
  Enter().Enter();
  Enter().Enter().Enter().Enter();
  ConvertFile();
  EXPECT_TRUE(Said("Erro na convers\xE3o"));
  EXPECT_FALSE(fs::exists(out_ + "/falso.mp3"));
}

TEST_F(ConvertTest, AnOutputFolderRemovedWhileTheUserChoosesIsSaid) {
  const std::string input = Wav((dir_ / "x.wav").string());
  Type(input).Enter().Enter();
  Enter().Enter();
  Enter().Enter().Enter();
  Then([&] { fs::remove_all(out_); }).Enter();  // gone before the last answer
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  const Trace words = Words();
  const auto failed = std::find(words.begin(), words.end(), "text:Erro na convers\xE3o");
  ASSERT_NE(failed, words.end());
  ASSERT_NE(failed + 1, words.end());
  EXPECT_EQ(*(failed + 1), "text:O diret\xF3rio de destino n\xE3o existe mais.");
  EXPECT_FALSE(fs::exists(out_));
}

// A small file system of its own as the output folder, which the conversion fills up.
using FullDiskTest = OnASmallDisk<ConvertTest>;

TEST_F(FullDiskTest, ADiskThatFillsUpIsSaidAndTheOlderFileStays) {
  const std::string input = Wav((dir_ / "longo.wav").string(), "5");
  const std::string older = out_ + "/longo.wav";
  std::ofstream(older) << "an older file";
  Type(input).Enter().Enter();
  Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
  Enter().Enter().Enter().Enter();
  ConvertFile();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("Erro na convers\xE3o"));
  EXPECT_TRUE(Said("O disco de destino est\xE1 cheio."));
  EXPECT_EQ(ReadBytes(older), "an older file");
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

// A folder run into a disk that fills up, or that has room left but no entry for a folder:
// never said as a success; the failure, its cause once (a folder that cannot be made there is
// the disk's fault, no folder gone), and the files left; the older file stays.
TEST_F(ConvertTest, AFolderRunIntoAFullDiskSaysSoAndEnds) {
  const std::string tree = (dir_ / "longos").string();
  Wav(tree + "/a.wav", "20");  // 20 seconds of MP3 at 128 kbit/s: 320 KiB
  Wav(tree + "/b.wav");
  const std::string mirror = out_ + tree;
  const struct {
    const char* what;
    const char* size;
    int entries;
  } disks[] = {{"no room for the file", "256k", 0},
               {"no entry for a folder", "1m", 3}};  // its root and two folders
  for (const auto& d : disks) {
    SCOPED_TRACE(d.what);
    SmallDisk disk(out_, d.size, d.entries);
    if (!disk.mounted())
      GTEST_SKIP() << "a small file system cannot be mounted here (it needs root)";
    if (d.entries == 0) {
      fs::create_directories(mirror);
      std::ofstream(mirror + "/a.mp3") << "an older file";
    }
    ClearTrace();
    FolderKeys(tree);
    ConvertFolder();
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
    EXPECT_TRUE(Said("0 arquivos foram convertidos e salvos em \"" + out_ + "\"."));
    EXPECT_TRUE(Said("Erro na convers\xE3o de 1 arquivo."));
    EXPECT_EQ(Count("text:O disco de destino est\xE1 cheio."), 1);
    EXPECT_FALSE(Said("O diret\xF3rio de destino n\xE3o existe mais."));
    EXPECT_TRUE(Said("A convers\xE3o foi interrompida; 1 arquivo ficou sem converter."));
    if (d.entries == 0) {
      EXPECT_EQ(ReadBytes(mirror + "/a.mp3"), "an older file");
    }
    EXPECT_FALSE(fs::exists(mirror + "/b.mp3"));
  }
}

TEST_F(ConvertTest, AFolderTreeMirroredUnderTheOutputFolder) {
  const std::string tree = (dir_ / "musicas").string();
  Wav(tree + "/a.wav");
  Wav(tree + "/rock/b.WAV", "1");  // listed before b.wav, whose output has the same name
  Wav(tree + "/rock/b.wav");
  Wav(tree + "/rock/velhas/C.WAV");  // any letter case
  Wav(tree + "/b.wavdir/y.mp3");     // ".wav" in a folder's name is no extension
  fs::copy_file(tree + "/a.wav", tree + "/x.wav.old");
  std::ofstream(tree + "/rock/quebrado.wav") << "not a sound";  // fails
  const std::string here = fs::current_path().string();
  FolderKeys(tree);
  ConvertFolder();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(fs::current_path().string(), here);
  const std::string mirror = out_ + tree;
  EXPECT_EQ(Probe(mirror + "/a.mp3"), "mp3,44100,2");
  EXPECT_EQ(Probe(mirror + "/rock/b.mp3"), "mp3,44100,2");
  EXPECT_GT(ProbeDuration(mirror + "/rock/b.mp3"), 0.9);  // b.WAV's, never replaced by b.wav's
  EXPECT_EQ(Probe(mirror + "/rock/velhas/C.mp3"), "mp3,44100,2");
  EXPECT_FALSE(fs::exists(mirror + "/rock/quebrado.mp3"));
  EXPECT_FALSE(fs::exists(mirror + "/b.wavdir"));
  // Not every file was converted: no success, and what became of the others.
  const std::string saved = "3 arquivos foram convertidos e salvos em \"" + out_ + "\".";
  EXPECT_EQ(WrittenRows(2, saved), Wrapped(saved));
  const int next = 2 + static_cast<int>(Wrapped(saved).size());
  EXPECT_EQ(ws.RowText(next), "Erro na convers\xE3o de 1 arquivo.");
  const std::string left_out =
      "1 arquivo foi deixado de lado, pois seu nome de sa\xED"
      "da j\xE1 foi usado por outro: b.wav.";
  EXPECT_EQ(WrittenRows(next + 1, left_out), Wrapped(left_out));
  EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
  EXPECT_TRUE(Said("5"));  // "Convertendo 5 arquivos": the files found
}

TEST_F(ConvertTest, AFolderWithNothingOfTheFormat) {
  const std::string tree = (dir_ / "vazia").string();
  fs::create_directories(tree);
  FolderKeys(tree, false);
  ConvertFolder();
  EXPECT_TRUE(Said("Diret\xF3rio vazio. Sinto muito."));
  Wav(tree + "/so.mp3");
  FolderKeys(tree, false);
  ConvertFolder();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(Said("N\xE3o foi encontrado nenhum arquivo do tipo WAV neste diret\xF3rio."));
}

TEST_F(ConvertTest, ACancelledFileLeavesNothingAndTheUserChoosesWhetherToGoOn) {
  // A stand-in converter that waits on the first file (until it is asked to end) and converts
  // the others at once.
  const std::string converter = (dir_ / "ffmpeg").string();
  std::ofstream(converter) << R"(#!/bin/sh
for last; do :; done
case "$last" in
  */.a.zf-*.mp3)
    trap 'exit 255' TERM
    printf partial > "$last"
    : > "$0.ready"
    while :; do sleep 0.01; done ;;
esac
printf converted > "$last"
)";
  chmod(converter.c_str(), 0755);
  FfmpegPath = converter;
  const std::string tree = (dir_ / "duas").string();
  fs::create_directories(tree);
  std::ofstream(tree + "/a.wav") << "a";
  std::ofstream(tree + "/b.wav") << "b";
  const std::string mirror = out_ + tree;

  for (const char* answer : {"n", "S"}) {
    SCOPED_TRACE(answer);
    fs::remove_all(out_ + "/tmp");
    fs::remove(converter + ".ready");
    ClearTrace();
    FolderKeys(tree);
    Type(answer);  // to "Deseja cancelar a conversão?"
    // ESC and S typed once the first conversion is under way, as a user would.
    std::thread typist([&] {
      for (int i = 0; i < 6000 && !fs::exists(converter + ".ready"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const auto burst = ws.Burst();
      ws.TypeText("\x1bS");
    });
    ConvertFolder();
    typist.join();
    EXPECT_TRUE(ScriptDone());
    EXPECT_FALSE(fs::exists(mirror + "/a.mp3"));  // no partial file
    EXPECT_TRUE(Said("Opera\xE7\xE3o foi interrompida"));
    EXPECT_TRUE(Said("Deseja cancelar a convers\xE3o?"));
    if (std::string(answer) == "n") {
      EXPECT_TRUE(fs::exists(mirror + "/b.mp3"));
      const std::string saved = "1 arquivos foram convertidos e salvos em \"" + out_ + "\".";
      EXPECT_EQ(WrittenRows(2, saved), Wrapped(saved));
      EXPECT_TRUE(Said("1 arquivo foi cancelado."));
      EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
    } else {
      EXPECT_FALSE(fs::exists(mirror + "/b.mp3"));
      EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
    }
  }
}

TEST_F(ConvertTest, AFolderConvertedIntoItselfIsRefusedFileByFile) {
  // With the root as the output folder the mirror of a folder is the folder itself.
  StoreOutputFolder("/");
  const std::string tree = (dir_ / "mesma").string();
  const std::string input = Wav(tree + "/a.wav");
  const auto size = fs::file_size(input);
  Type(tree).Enter();
  Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
  Enter().Key(platform::VK_DOWN).Enter();  // Áudio, WAV
  Enter().Enter().Enter().Enter();
  Enter();
  ConvertFolder();
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(
      Said("O arquivo de sa\xED"
           "da seria o pr\xF3prio arquivo de entrada; nada foi feito."));
  EXPECT_EQ(fs::file_size(input), size);
  EXPECT_EQ(ws.RowText(2), "0 arquivos foram convertidos e salvos em \"/\".");
  EXPECT_FALSE(Said("Convers\xE3o bem sucedida!"));
}

TEST_F(ConvertTest, FolderFormatsCompareTheExtension) {
  EXPECT_TRUE(HasFormatExtension("/a/x.wav", "WAV"));
  EXPECT_TRUE(HasFormatExtension("/a/X.Wav", "wav"));
  EXPECT_FALSE(HasFormatExtension("/a/x.mp3.old", "MP3"));
  EXPECT_FALSE(HasFormatExtension("/b.mp3dir/y.wav", "MP3"));
  EXPECT_FALSE(HasFormatExtension("/a/.wav", "WAV"));  // a hidden name, no extension
  EXPECT_FALSE(HasFormatExtension("/a/x.wav", ""));
  EXPECT_TRUE(HasFormatExtension("/a/filme.rm", "RMVB"));
  EXPECT_TRUE(HasFormatExtension("/a/filme.rmvb", "RMVB"));
  EXPECT_EQ(MirroredFolder("/saida", "/musicas/rock/a.wav"), "/saida/musicas/rock");
  EXPECT_EQ(MirroredFolder("/", "/musicas/a.wav"), "/musicas");
}

}  // namespace
}  // namespace zf_test
