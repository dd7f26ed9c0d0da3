// The registry stand-in and the program's path on POSIX: the registry values the family reads
// are answered from the XDG folders and the installed MBROLA voices. The processes are in
// process.cpp.
#include "platform/posix/posix_system.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() { return Environment("HOME"); }

// A user's shell folder and the XDG user directory standing in for it.
struct ShellFolder {
  std::string_view value_name;  // upper case
  const char* xdg_key;          // in user-dirs.dirs; null: the settings home itself
  const char* default_name;     // under $HOME when user-dirs.dirs does not say
};
constexpr ShellFolder kShellFolders[] = {
    {"APPDATA", nullptr, nullptr},
    {"DESKTOP", "XDG_DESKTOP_DIR", "Desktop"},
    {"PERSONAL", "XDG_DOCUMENTS_DIR", "Documents"},
    {"MY MUSIC", "XDG_MUSIC_DIR", "Music"},
    {"MY VIDEO", "XDG_VIDEOS_DIR", "Videos"},
    {"MY PICTURES", "XDG_PICTURES_DIR", "Pictures"},
    {"TEMPLATES", "XDG_TEMPLATES_DIR", "Templates"},
    {"{374DE290-123F-4565-9164-39C4925E467B}", "XDG_DOWNLOAD_DIR", "Downloads"},
};

// The folder user-dirs.dirs names for `key` ("$HOME/..." or an absolute path), empty when the
// file or the line is missing.
std::string XdgUserDir(const char* key) {
  std::string config = UserConfigFolder();
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=";
  while (std::getline(file, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(start + prefix.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.rfind("$HOME", 0) == 0) {
      std::string home = HomeFolder();
      if (home.empty()) return {};
      value = home + value.substr(5);
    }
    if (value.empty() || value.front() != '/') return {};
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return {};
}

bool ShellFolderPath(const std::string& value_name, std::string& path) {
  const std::string wanted = UpperAscii(value_name);
  for (const ShellFolder& folder : kShellFolders) {
    if (folder.value_name != wanted) continue;
    if (folder.xdg_key == nullptr) {
      path = UserConfigFolder();
    } else {
      path = XdgUserDir(folder.xdg_key);
      if (path.empty()) {
        std::string home = HomeFolder();
        if (!home.empty()) path = home + "/" + folder.default_name;
      }
    }
    return !path.empty();
  }
  return false;
}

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
  std::string path;
  if (hive == RegistryHive::kCurrentUser) {
    if (!ShellFolderPath(value_name, path)) return false;
  } else {
    if (!value_name.empty()) return false;  // a voice key holds only its default value
    std::string_view voice = std::string_view(key_path).substr(kMbrolaDatabasesKey.size());
    while (!voice.empty() && voice.back() == '\\') voice.remove_suffix(1);
    path = MbrolaVoiceFile(voice);
    if (path.empty()) return false;
  }
  type = kRegistryString;
  data = ProgramText(path);
  data.push_back('\0');
  return true;
}

std::string PosixSystem::ProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : ProgramText(exe.string());
}

}  // namespace platform
