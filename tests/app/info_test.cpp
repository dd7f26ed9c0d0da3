// Media file information by extension and ID3 version 1 tag, and the credits screen.
#include "app/zfinfo.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "tests/app/app_fixture.h"

namespace zf_test {
namespace {

using Rows = std::vector<std::string>;

std::string Cp(const std::string& utf8) { return platform::Utf8ToCp1252(utf8); }

TEST(FileExtensionTest, TheExtensionIsAfterTheLastDotOfTheFileName) {
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {
      {"/musicas.velhas/faixa.mp3", "MP3"},  // a dotted folder does not count
      {"faixa.Mp3", "MP3"},
      {"arquivo.tar.gz", "GZ"},
      {"MP3", "MP3"},  // no dot: the whole name
      {"/a.b/arquivo", "ARQUIVO"},
      {"nome.\xE7\xE3o", "\xC7\xC3O"},  // upper-cased with the accented letters
      {"faixa.", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExtension(c.name), c.extension) << c.name;
}

TEST(FileExtensionTest, EachExtensionHasItsLine) {
  EXPECT_EQ(DescribeExtension("JPEG"), Cp("Imagem no formato JPG"));
  EXPECT_EQ(DescribeExtension("JPG"), Cp("Imagem no formato JPG"));
  EXPECT_EQ(DescribeExtension("RM"), Cp("Áudio/vídeo no formato Real Media"));
  EXPECT_EQ(DescribeExtension("RMVB"), Cp("Áudio/vídeo no formato Real Media"));
  EXPECT_EQ(DescribeExtension("3GP"), Cp("Vídeo para dispositivos móveis no formato 3GP"));
  EXPECT_EQ(DescribeExtension("AAC"), Cp("Áudio no formato AAC"));
  EXPECT_EQ(DescribeExtension("aac"), Cp("Formato de arquivo desconhecido."));
  EXPECT_EQ(DescribeExtension("TXT"), Cp("Formato de arquivo desconhecido."));
  EXPECT_EQ(DescribeExtension("MP3"), "");
}

// The last 128 bytes of a tagged file: "TAG", then the fields at their offsets.
std::vector<uint8_t> Tagged(size_t audio_bytes, const std::string& title, const std::string& artist,
                            const std::string& year, const std::string& comment) {
  std::vector<uint8_t> file(audio_bytes, 0xFF);
  std::vector<uint8_t> tag(128, 0);
  auto put = [&](size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), tag.begin() + static_cast<long>(at));
  };
  put(0, "TAG");
  put(3, title);
  put(33, artist);
  put(63, "Album is never told");
  put(93, year);
  put(97, comment);
  tag[127] = 12;
  file.insert(file.end(), tag.begin(), tag.end());
  return file;
}

class InfoTest : public AppFixture {
 protected:
};

TEST_F(InfoTest, TheTagsFieldsAreToldUpToTheirFirstNul) {
  // A title filled with blanks keeps them; an empty year is left out; the comment fills its 30.
  const std::string path =
      WriteFile("faixa.mp3", Tagged(1000, Cp("Canção  "), "Artista X", "", std::string(30, 'c')));
  DescribeNamedFile(path);
  EXPECT_EQ(Screen(), (Rows{Cp("Arquivo de áudio MP3"), "", Cp("Informações sobre o arquivo"), "",
                            Cp("Título: Canção"), "Artista: Artista X",
                            Cp("Comentários: ") + std::string(30, 'c')}));
}

// A file this user may not read is said so, not taken for one without a tag.
TEST_F(InfoTest, AFileThatMayNotBeReadIsSaidSo) {
  const std::string mp3 = WriteFile("fechado.mp3", Tagged(300, "T", "A", "2024", "c"));
  const std::string mp4 = WriteFile("fechado.mp4", {0, 0, 0, 0});
  const UnreadableFile closed_mp3(mp3), closed_mp4(mp4);
  if (!closed_mp3.works() || !closed_mp4.works()) GTEST_SKIP() << "the files stay readable here";
  DescribeNamedFile(mp3);
  EXPECT_EQ(Screen(),
            (Rows{Cp("Arquivo de áudio MP3"), "", Cp("Não foi possível ler o arquivo.")}));
  ClearConsole();
  DescribeNamedFile(mp4);
  EXPECT_EQ(Screen(), (Rows{Cp("Vídeo no formato MP4"), Cp("Não foi possível ler o arquivo.")}));
}

TEST_F(InfoTest, ATagInUtf8IsToldInWindows1252) {
  // As ffmpeg writes its tags: UTF-8 in the Latin-1 fields.
  const std::string path = WriteFile("u.mp3", Tagged(300, "Canção", "João", "2024", "ação"));
  DescribeNamedFile(path);
  EXPECT_EQ(Screen(), (Rows{Cp("Arquivo de áudio MP3"), "", Cp("Informações sobre o arquivo"), "",
                            Cp("Título: Canção"), Cp("Artista: João"), "Ano: 2024",
                            Cp("Comentários: ação")}));
}

TEST_F(InfoTest, TheTagFfmpegWritesIsRead) {
  if (!std::filesystem::exists("/usr/bin/ffmpeg"))
    GTEST_SKIP() << "ffmpeg is missing (package ffmpeg)";
  const std::string path = (dir_ / "ffmpeg.mp3").string();
  const platform::ProcessId pid = platform::StartProcess(
      {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
       "-i", "sine=frequency=440:duration=0.5", "-metadata", Cp("title=Canção de teste"),
       "-metadata", "artist=Zentaflux", "-metadata", "date=2024", "-write_id3v1", "1", path},
      {.hidden = true, .null_standard_handles = true});
  ASSERT_NE(pid, 0);
  ASSERT_EQ(platform::WaitProcess(pid), 0);
  DescribeNamedFile(path);
  EXPECT_EQ(Screen(), (Rows{Cp("Arquivo de áudio MP3"), "", Cp("Informações sobre o arquivo"), "",
                            Cp("Título: Canção de teste"), "Artista: Zentaflux", "Ano: 2024"}));
}

TEST_F(InfoTest, AFileWithoutATagOrTooShortForOneSaysSo) {
  const std::string no_tag = WriteFile("a.mp3", std::vector<uint8_t>(500, 0xFF));
  const std::string tiny = WriteFile("b.MP3", std::vector<uint8_t>(10, 'T'));
  const std::string empty = WriteFile("c.mp3", {});
  const std::string only_tag = WriteFile("d.mp3", Tagged(0, "T", "", "1999", ""));
  const Rows none = {Cp("Arquivo de áudio MP3"), "",
                     Cp("Informações do arquivo não estão disponíveis.")};
  for (const std::string& file : {no_tag, tiny, empty}) {
    SCOPED_TRACE(file);
    ClearConsole();
    DescribeNamedFile(file);
    EXPECT_EQ(Screen(), none);
  }
  ClearConsole();
  DescribeNamedFile(only_tag);
  EXPECT_EQ(Screen(), (Rows{Cp("Arquivo de áudio MP3"), "", Cp("Informações sobre o arquivo"), "",
                            Cp("Título: T"), "Ano: 1999"}));
}

TEST_F(InfoTest, NamesThatAreNotFilesAndOtherFormats) {
  const std::string video = WriteFile("filme.rmvb", {1});
  std::filesystem::create_directories(dir_ / "pasta.mp3");
  const struct {
    std::string name;
    Rows screen;
  } cases[] = {
      {"", {}},
      {(dir_ / "nada.wav").string(), {Cp("Arquivo não existe.")}},
      {(dir_ / "pasta.mp3").string(), {Cp("Arquivo não existe.")}},
      {video, {Cp("Áudio/vídeo no formato Real Media")}},
      {WriteFile("notas.txt", {1}), {"Formato de arquivo desconhecido."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearConsole();
    ClearTrace();
    DescribeNamedFile(c.name);
    EXPECT_EQ(Screen(), c.screen);
    EXPECT_EQ(Said().size(), c.screen.size());  // what is written is spoken
  }
}

TEST_F(InfoTest, TheCreditsNameThisProgramAndReturnAtOnce) {
  ShowCredits();  // would throw if it waited for a key
  const Rows screen = Screen();
  ASSERT_GE(screen.size(), 16u);
  EXPECT_EQ(screen[0], Cp("Zentaflux - Conversor multimídia"));
  EXPECT_EQ(screen[1], "");
  EXPECT_EQ(screen[2], Cp("Zentaflux - Conversor multimídia - Versão 4.6"));
  EXPECT_EQ(screen[3], "");
  EXPECT_EQ(screen[4], Cp("Créditos"));
  EXPECT_NE(screen[6].find(" (desenvolvedor e programador)"), std::string::npos);
  EXPECT_NE(screen[7].find(Cp(" (distribuição vocal)")), std::string::npos);
  EXPECT_EQ(screen[9], Cp("Página do Zentaflux na Web:"));
  EXPECT_EQ(screen[12],
            Cp("Em caso de dúvida, sugestão, crítica ou reporte de bugs, envie um e-mail"));
  EXPECT_EQ(screen[13], Cp("para os seguintes endereços:"));
  // Nothing made up: no address is published yet, and the screen says so.
  EXPECT_EQ(screen[10], Cp("(ainda não publicada)"));
  EXPECT_EQ(screen[15], Cp("(ainda não publicados)"));
}

}  // namespace
}  // namespace zf_test
