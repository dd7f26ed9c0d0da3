// The configuration record and its file. The file is replaced whole (written aside, then
// renamed over the old one), so a failed save never leaves an empty or half file.
#include "app/zfcfg.h"

#include <algorithm>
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

namespace {

// Every folder the program saves has some characters and no control character; a cut file
// leaves zero bytes in the record, a foreign one anything.
bool RecordHoldsAFolder() {
  const std::string folder = OutputFolder();
  return !folder.empty() &&
         std::none_of(folder.begin(), folder.end(), [](char c) { return uint8_t(c) < 32; });
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// How keeping a damaged file aside went.
struct KeptAside {
  platform::RenameResult result = platform::RenameResult::kFailed;
  std::string name;  // the name it was given, when renamed
};

// Renames a damaged file (or whatever holds its name) to a free "<name>.danificado" name, never
// over another file (another instance may keep its own aside at the same moment).
KeptAside KeepDamagedConfigAside(const std::string& path) {
  for (int n = 1; n < 100; ++n) {
    const std::string aside = path + ".danificado" + (n > 1 ? "." + std::to_string(n) : "");
    const platform::RenameResult result = platform::RenameWithoutReplacing(path, aside);
    if (result == platform::RenameResult::kRenamed) return {result, aside};
    if (result != platform::RenameResult::kNameTaken) return {result, {}};
  }
  return {};
}

bool AskForTheFirstTime(const std::string& path) {
  SayMessage("ZFCONFIG");
  std::cout << "\r\n" << std::flush;
  return AskAndSaveConfig(path);
}

}  // namespace

bool LoadConfig(const std::string& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  ConfigRecordImage read = ConfigRecord;
  if (in) in.read(reinterpret_cast<char*>(&read), sizeof read);
  const std::streamsize got = in ? sizeof read : in.gcount();
  std::memcpy(&ConfigRecord, &read, static_cast<size_t>(std::max<std::streamsize>(got, 0)));
  if (got != sizeof read || !RecordHoldsAFolder()) {
    SayMessage("ZFERRLEIT");
    return false;
  }
  return true;
}

bool LoadOrAskConfig(const std::string& path) {
  // A save killed midway leaves its hidden temporary (".<name>.zf-XXXXXX", a form only a save
  // makes) beside the file, also a first save; one another copy's save holds stays.
  platform::RemoveLeftTemporaries(path, platform::TemporaryName::kHidden);
  const std::string shown = platform::ShownFileName(path);
  // Another copy starting at the same moment may keep the same damaged file aside first, and
  // then save a new one: this copy takes what is there after it. A few rounds at most.
  for (int round = 0; round < 3; ++round) {
    if (!Exists(path)) return AskForTheFirstTime(path);
    if (LoadConfig(path)) return true;
    // A damaged file would lock the user out at every start: it is kept aside, never removed,
    // and the folder asked for anew.
    const KeptAside aside = KeepDamagedConfigAside(path);
    // What a cut file kept of its folder is offered again; anything else is dropped.
    if (!RecordHoldsAFolder()) InitializeConfig();
    if (aside.result == platform::RenameResult::kMissing) {
      WriteLineAndSpeak(platform::Utf8ToCp1252("O arquivo de configuração ") + shown +
                        platform::Utf8ToCp1252(
                            " está danificado; outra cópia do Zentaflux já o guardou à parte."));
      continue;
    }
    if (aside.result != platform::RenameResult::kRenamed) break;
    WriteLineAndSpeak(platform::Utf8ToCp1252("O arquivo de configuração ") + shown +
                      platform::Utf8ToCp1252(" está danificado; foi guardado como ") +
                      platform::ShownFileName(fs::path(aside.name).filename().string()) + ".");
    return AskForTheFirstTime(path);
  }
  WriteLineAndSpeak(platform::Utf8ToCp1252("O arquivo de configuração ") + shown +
                    platform::Utf8ToCp1252(" está danificado e não pôde ser renomeado."));
  return false;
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
