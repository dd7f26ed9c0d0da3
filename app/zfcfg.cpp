// The configuration record and its file. The file is replaced whole (written aside, then
// renamed over the old one), so a failed save never leaves an empty or half file.
#include "app/zfcfg.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "app/zfmsg.h"
#include "app/zfutils.h"
#include "console/kxcrt.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/kxfala.h"

namespace fs = std::filesystem;

ConfigRecordImage ConfigRecord;
std::string HomeFolder;

std::string OutputFolder() {
  return std::string(ConfigRecord.output_folder, ConfigRecord.output_folder_length);
}

void StoreOutputFolder(const std::string& folder) {
  const size_t length = std::min(folder.size(), kMaxOutputFolderLength);
  ConfigRecord.output_folder_length = static_cast<uint8_t>(length);
  std::memcpy(ConfigRecord.output_folder, folder.data(), length);
}

bool LoadConfig(const std::string& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  ConfigRecordImage read = ConfigRecord;
  if (in) in.read(reinterpret_cast<char*>(&read), sizeof read);
  const std::streamsize got = in ? sizeof read : in.gcount();
  std::memcpy(&ConfigRecord, &read, static_cast<size_t>(std::max<std::streamsize>(got, 0)));
  if (got != sizeof read) {
    SayMessage("ZFERRLEIT");
    return false;
  }
  return true;
}

std::string NormalizeOutputFolder(const std::string& folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(platform::NativePath(folder), ec);
  if (ec) return folder;
  std::string text = platform::ProgramText(absolute.lexically_normal().string());
  while (text.size() > 1 && text.back() == platform::kPathSeparator) text.pop_back();
  return text;
}

bool AcceptOutputFolder(const std::string& folder) {
  if (IsExistingFolder(folder)) {
    StoreOutputFolder(folder);
    return true;
  }
  SayMessage("ZFDIRNAOCRI");
  const uint8_t key = WaitForKey();
  SpeakChar(key);
  if (key != 'S' && key != 's') return false;
  std::error_code ec;
  fs::create_directory(platform::NativePath(folder), ec);
  if (!IsExistingFolder(folder)) {
    SayMessage("ZFERRCRDIR");
    return false;
  }
  StoreOutputFolder(folder);
  return true;
}

bool AskAndSaveConfig(const std::string& path) {
  for (;;) {
    ShowHeader();
    SayMessage("ZFCSAIDA");
    // The key that ends the edit is not looked at: ENTER and ESC both take the text.
    std::string text = OutputFolder();
    EditField(text, GetCursorColumn(), GetCursorRow(), kMaxOutputFolderLength, true);
    std::cout << "\r\n" << std::flush;
    if (text.empty()) EndProgram();
    text = NormalizeOutputFolder(text);
    // A path is never cut: one the record cannot hold whole is refused.
    if (text.size() > kMaxOutputFolderLength) {
      WriteLineAndSpeak(
          platform::Utf8ToCp1252("Nome de diretório longo demais: o máximo é de 255 caracteres."));
      continue;
    }
    if (AcceptOutputFolder(text)) break;
  }
  return WriteConfig(path);
}

bool WriteConfig(const std::string& path) {
  const std::string_view image(reinterpret_cast<const char*>(&ConfigRecord), sizeof ConfigRecord);
  if (!platform::ReplaceFileContents(path, image)) {
    SayMessage("ZFERRESC");
    return false;
  }
  SayMessage("ZFCONFSAV");
  return true;
}

void InitializeConfig() {
  std::memset(&ConfigRecord, 0, sizeof ConfigRecord);
  ConfigRecord.signature_length = 5;
  std::memcpy(ConfigRecord.signature, "ZFCFG", 5);
}

void FinalizeConfig() { HomeFolder.clear(); }
