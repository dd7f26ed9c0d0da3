// The current system services, and the folder and file rules that every backend shares.
#include "platform/system.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/cp1252.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

System* g_system = nullptr;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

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

// The folder (file-system bytes) user-dirs.dirs names for `key` ("$HOME/..." or an absolute
// path), empty when the file or the line is missing.
std::string XdgUserDir(const char* key) {
  const std::string config = UserConfigFolder();
  if (config.empty()) return {};
  std::ifstream file(fs::path(config) / "user-dirs.dirs");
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
      const std::string home = Environment("HOME");
      if (home.empty()) return {};
      value = home + value.substr(5);
    }
    if (value.empty() || value.front() != '/') return {};
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return {};
}

// <prefix> of the installation: the folder above the program's bin/.
fs::path InstallationFolder() { return fs::path(ProgramFolder()) / ".."; }

}  // namespace

System& CurrentSystem() {
  if (g_system == nullptr) std::abort();  // no backend installed: a programming error
  return *g_system;
}

System* SetSystem(System* system) {
  System* previous = g_system;
  g_system = system;
  return previous;
}

std::string ProgramFolder() {
  const std::string exe = ProgramPath();
  if (exe.empty()) return ".";
  return fs::path(exe).parent_path().string();
}

std::string InstalledSettingsFolder(const std::string& installation,
                                    const std::string& sysconfdir) {
  if (!sysconfdir.empty() && sysconfdir.front() == '/') return sysconfdir;
  std::string prefix = installation;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  // The system's own prefixes keep their settings in /etc, and a package under /opt in
  // /etc/opt, as the installation puts them there.
  if (prefix.empty() || prefix == "/usr") return "/" + sysconfdir;
  if (prefix.rfind("/opt/", 0) == 0 && prefix.size() > 5) return "/" + sysconfdir + prefix;
  return prefix + "/" + sysconfdir;
}

std::string SystemFolder() {
  std::string dir = Environment("QUILAR_SYSTEM_DIR");
  if (dir.empty()) {
    const std::string installation = InstallationFolder().lexically_normal().string();
    // The build's stage keeps its settings in its own etc/, wherever the build folder is.
    const std::string own = (InstallationFolder() / "etc").lexically_normal().string();
    dir = FileExists(own + kPathSeparator + "Quilar.ini")
              ? own
              : InstalledSettingsFolder(installation, ZF_SYSCONFDIR);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string InstalledDataFolder() {
  return (InstallationFolder() / "share" / "zentaflux").lexically_normal().string();
}

std::string UserConfigFolder() {
  std::string dir = Environment("XDG_CONFIG_HOME");
  if (dir.empty() || dir.front() != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) return {};
    dir = home + "/.config";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool UserShellFolder(const std::string& value_name, std::string& folder) {
  const std::string wanted = UpperAscii(value_name);
  for (const ShellFolder& shell : kShellFolders) {
    if (shell.value_name != wanted) continue;
    std::string found;
    if (shell.xdg_key == nullptr) {
      found = UserConfigFolder();
    } else {
      found = XdgUserDir(shell.xdg_key);
      if (found.empty()) {
        const std::string home = Environment("HOME");
        if (!home.empty()) found = home + "/" + shell.default_name;
      }
    }
    if (found.empty()) return false;
    folder = found;
    return true;
  }
  return false;
}

std::string MatchFileCase(const std::string& path) {
  const fs::path native(path);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(native, ec))) return path;
  fs::path folder = native.parent_path();
  if (folder.empty()) folder = ".";
  const std::string wanted = UpperAscii(native.filename().string());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (UpperAscii(name) == wanted) return (native.parent_path() / name).string();
  }
  return path;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(MatchFileCase(path), ec);
}

std::string NativePath(const std::string& path_cp1252) { return Cp1252ToUtf8(path_cp1252); }

std::string SettingPath(const std::string& value) {
  std::error_code ec;
  if (value.empty() || fs::exists(fs::symlink_status(value, ec))) return value;
  const std::string converted = NativePath(value);
  if (converted != value && fs::exists(fs::symlink_status(converted, ec))) return converted;
  return value;
}

std::string ProgramText(const std::string& native_name) { return Utf8ToCp1252(native_name); }

std::string ShownFileName(const std::string& name_on_disk) {
  std::string shown = ProgramText(name_on_disk);
  for (char& c : shown) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b == 127) c = '?';
  }
  return shown;
}

}  // namespace platform
