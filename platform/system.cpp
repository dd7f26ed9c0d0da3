// The current system services, and the folder and file rules that every backend shares.
#include "platform/system.h"

#include <cstdlib>
#include <filesystem>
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

// <prefix> of the installation: the folder above the program's bin/.
fs::path InstallationFolder() { return fs::path(NativePath(ProgramFolder())) / ".."; }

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
  return ProgramText(fs::path(NativePath(exe)).parent_path().string());
}

std::string SystemFolder() {
  std::string dir = Environment("QUILAR_SYSTEM_DIR");
  if (dir.empty()) dir = (InstallationFolder() / "etc").lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return ProgramText(dir);
}

std::string InstalledDataFolder() {
  return ProgramText((InstallationFolder() / "share" / "zentaflux").lexically_normal().string());
}

std::string UserConfigFolder() {
  std::string dir = Environment("XDG_CONFIG_HOME");
  if (dir.empty() || dir.front() != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) return {};
    dir = home + "/.config";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return ProgramText(dir);
}

std::string MatchFileCase(const std::string& path) {
  fs::path native(NativePath(path));
  std::error_code ec;
  if (fs::exists(fs::symlink_status(native, ec))) return path;
  fs::path folder = native.parent_path();
  if (folder.empty()) folder = ".";
  const std::string wanted = UpperAscii(native.filename().string());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (UpperAscii(name) == wanted) return ProgramText((native.parent_path() / name).string());
  }
  return path;
}

bool FileExists(const std::string& path_cp1252) {
  std::error_code ec;
  return fs::is_regular_file(NativePath(MatchFileCase(path_cp1252)), ec);
}

std::string NativePath(const std::string& path_cp1252) { return Cp1252ToUtf8(path_cp1252); }

std::string ProgramText(const std::string& native_name) { return Utf8ToCp1252(native_name); }

}  // namespace platform
