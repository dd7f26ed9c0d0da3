// The registry stand-in and the program's path on POSIX: the registry values the family reads
// are answered from the XDG folders and the installed MBROLA voices. The processes are in
// process.cpp.
#include "platform/posix/posix_system.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/cp1252.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kShellFoldersKeyUpper =
    "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\EXPLORER\\SHELL FOLDERS";
constexpr std::string_view kMbrolaDatabasesKey = "SOFTWARE\\TCTS\\MBROLA\\DATABASES\\";
constexpr const char* kMbrolaVoicesFolder = "/usr/share/mbrola";

// A voice name is one plain path component (letters, digits, "_" and "-").
bool IsPlainVoiceName(std::string_view voice) {
  if (voice.empty()) return false;
  for (char c : voice) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The installed voice file of a voice (case as on disk), empty when not installed.
std::string MbrolaVoiceFile(std::string_view voice) {
  if (!IsPlainVoiceName(voice)) return {};
  std::string lower(voice);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const std::string& name : {std::string(voice), lower}) {
    std::string file = std::string(kMbrolaVoicesFolder) + "/" + name + "/" + name;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return {};
}

bool IsUpperPrefixOf(std::string_view prefix, std::string_view text) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool PosixSystem::RegistryKeyExists(RegistryHive hive, const std::string& key_path) {
  std::string key = UpperAscii(key_path);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  if (hive == RegistryHive::kCurrentUser) return key == kShellFoldersKeyUpper;
  if (!IsUpperPrefixOf(kMbrolaDatabasesKey, key)) return false;
  std::string_view voice = std::string_view(key_path).substr(kMbrolaDatabasesKey.size());
  while (!voice.empty() && voice.back() == '\\') voice.remove_suffix(1);
  return !MbrolaVoiceFile(voice).empty();
}

bool PosixSystem::QueryRegistryValue(RegistryHive hive, const std::string& key_path,
                                     const std::string& value_name, uint32_t& type,
                                     std::string& data) {
  if (!RegistryKeyExists(hive, key_path)) return false;
  if (hive == RegistryHive::kCurrentUser) {
    if (!UserShellFolder(value_name, data)) return false;
  } else {
    if (!value_name.empty()) return false;  // a voice key holds only its default value
    std::string_view voice = std::string_view(key_path).substr(kMbrolaDatabasesKey.size());
    while (!voice.empty() && voice.back() == '\\') voice.remove_suffix(1);
    const std::string path = MbrolaVoiceFile(voice);
    if (path.empty()) return false;
    data = path;
  }
  type = kRegistryString;
  data.push_back('\0');
  return true;
}

std::string PosixSystem::ProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace platform
