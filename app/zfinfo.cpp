// Media file information and credits. Every line here is written and spoken whole; none of it
// goes through the message table. The texts are kept here in UTF-8 and said in Windows-1252.
#include "app/zfinfo.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/zfutils.h"
#include "platform/cp1252.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/kxfala.h"

namespace {

struct ExtensionLine {
  const char* extension;
  const char* line;  // UTF-8
};

// Tested in this order; MP3 has no line (its tag is read instead).
constexpr ExtensionLine kExtensionLines[] = {
    {"MP3", ""},
    {"AVI", "Vídeo no formato AVI (Audio/video Interleaved)"},
    {"WMA", "Áudio no formato WMA (Windows Media Audio)"},
    {"WMV", "Vídeo no formato WMV (Windows Media Video)"},
    {"WAV", "Áudio no formato WAV"},
    {"3GP", "Vídeo para dispositivos móveis no formato 3GP"},
    {"MP4", "Vídeo no formato MP4"},
    {"VOB", "Objeto de vídeo de um DVD no formato VOB"},
    {"JPG", "Imagem no formato JPG"},
    {"JPEG", "Imagem no formato JPG"},
    {"BMP", "Imagem no formato Bitmap (BMP)"},
    {"GIF", "Imagem animada no formato GIF"},
    {"PNG", "Imagem no formato PNG"},
    {"MKV", "Vídeo no formato Matroska (MKV)"},
    {"RM", "Áudio/vídeo no formato Real Media"},
    {"RMVB", "Áudio/vídeo no formato Real Media"},
    {"MOV", "Vídeo no formato MOV"},
    {"FLV", "Vídeo no formato FLV"},
    {"MPG", "Vídeo no formato MPEG (MPG)"},
    {"AMR", "Áudio para dispositivos móveis no formato AMR"},
    {"VRO", "Objeto de vídeo gravado em MPEG-4"},
    {"OGG", "Áudio no formato OGG"},
    {"M4A", "Áudio para dispositivos Apple (M4A)"},
    {"CAF", "Áudio para dispositivos Apple (CAF)"},
    {"FLAC", "Áudio no formato FLAC"},
    {"AAC", "Áudio no formato AAC"},
};

constexpr char kUnknownFormat[] = "Formato de arquivo desconhecido.";
constexpr char kNoSuchFile[] = "Arquivo não existe.";
constexpr char kCannotRead[] = "Não foi possível ler o arquivo.";

// The ID3 version 1 fields that are told: offset and width in the last 128 bytes.
struct TagField {
  size_t offset;
  size_t width;
  const char* label;
};
constexpr TagField kTagFields[] = {
    {3, 30, "Título: "},
    {33, 30, "Artista: "},
    {93, 4, "Ano: "},
    {97, 30, "Comentários: "},
};
constexpr size_t kTagSize = 128;

void EmptyLine() { std::cout << "\r\n" << std::flush; }

void SayLine(const std::string& utf8) { WriteLineAndSpeak(platform::Utf8ToCp1252(utf8)); }

// A fixed-width field's text: up to its first NUL byte, blanks kept.
std::string FieldText(const char* field, size_t width) {
  size_t length = 0;
  while (length < width && field[length] != '\0') ++length;
  return std::string(field, length);
}

// Tags are meant to be Latin-1, but ffmpeg and other taggers write UTF-8: a field that reads as
// UTF-8 is taken so, any other byte as the Windows-1252 character it is.
std::string TagText(const char* field, size_t width) {
  return platform::Utf8ToCp1252(FieldText(field, width));
}

}  // namespace

void ShowCredits() {
  ShowHeader();
  const char* const kLines[] = {
      "Zentaflux - Conversor multimídia - Versão 4.6",
      nullptr,
      "Créditos",
      nullptr,
      "Mantenedores do Zentaflux (desenvolvedor e programador)",
      "Sintetizador de difones da família Quilar (distribuição vocal)",
      nullptr,
      "Página do Zentaflux na Web:",
      // No page and no contact address are published yet: say so rather than invent them.
      "(ainda não publicada)",
      nullptr,
      "Em caso de dúvida, sugestão, crítica ou reporte de bugs, envie um e-mail",
      "para os seguintes endereços: ",
      nullptr,
      "(ainda não publicados)",
  };
  for (const char* line : kLines) {
    if (line == nullptr) {
      EmptyLine();
    } else {
      SayLine(line);
    }
  }
}

std::string FileExtension(const std::string& name) {
  const std::string file = ExtractAfterLastBackslash(name);
  const size_t dot = file.rfind('.');
  return platform::Cp1252UpperCase(dot == std::string::npos ? file : file.substr(dot + 1));
}

std::string DescribeExtension(const std::string& extension) {
  for (const ExtensionLine& row : kExtensionLines) {
    if (extension == row.extension) return platform::Utf8ToCp1252(row.line);
  }
  return platform::Utf8ToCp1252(kUnknownFormat);
}

void ReadMp3Tag(const std::string& name) {
  std::ifstream in(std::filesystem::path(platform::NativePath(name)), std::ios::binary);
  char tag[kTagSize] = {};
  bool read = false, long_enough = false;
  // A file this user may not read is said so, not taken for one without a tag.
  const bool opened = static_cast<bool>(in);
  if (opened && in.seekg(0, std::ios::end)) {
    const std::streamoff size = in.tellg();
    long_enough = size >= static_cast<std::streamoff>(kTagSize);
    read = long_enough && in.seekg(size - static_cast<std::streamoff>(kTagSize)) &&
           in.read(tag, kTagSize);
  }
  SayLine("Arquivo de áudio MP3");
  EmptyLine();
  if (!opened || (long_enough && !read)) {
    SayLine(kCannotRead);
    return;
  }
  // A file too short to hold a tag has none.
  if (!read || FieldText(tag, 3) != "TAG") {
    SayLine("Informações do arquivo não estão disponíveis.");
    return;
  }
  SayLine("Informações sobre o arquivo");
  EmptyLine();
  for (const TagField& field : kTagFields) {
    const std::string text = TagText(tag + field.offset, field.width);
    if (!text.empty()) WriteLineAndSpeak(platform::Utf8ToCp1252(field.label) + text);
  }
}

void DescribeFile() {
  ShowHeader();
  SayLine("Informações sobre um arquivo");
  EmptyLine();
  SayLine("Informe o nome de um arquivo:");
  std::string name;
  ReadLineSpoken(name);
  EmptyLine();
  DescribeNamedFile(name);
}

void DescribeNamedFile(const std::string& name) {
  if (name.empty()) return;
  if (!IsExistingFile(name)) {
    SayLine(kNoSuchFile);
    return;
  }
  const std::string extension = FileExtension(name);
  if (extension == "MP3") {
    ReadMp3Tag(name);
    return;
  }
  WriteLineAndSpeak(DescribeExtension(extension));
  // The kind is told by the name; that the file itself cannot be read is worth a word.
  if (!std::ifstream(std::filesystem::path(platform::NativePath(name)), std::ios::binary)) {
    SayLine(kCannotRead);
  }
}
