// Process lookup by program name and hidden start, over the platform's process services.
#include "console/pipe.h"

#include <algorithm>
#include <string_view>

#include "platform/system.h"

namespace {

// Upper-cased in a to z, without a trailing ".EXE".
std::string ComparableName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  constexpr std::string_view kExe = ".EXE";
  // The folding above lets this one comparison match ".exe" in any letter case: "app.exe" becomes
  // "APP". A name that is only ".EXE" is kept whole, so it does not turn empty.
  if (out.size() > kExe.size() && out.compare(out.size() - kExe.size(), kExe.size(), kExe) == 0) {
    out.resize(out.size() - kExe.size());
  }
  return out;
}

// "C:\Bin\App.exe" gives "App.exe", a path without a separator comes back whole, and one ending in
// a separator gives an empty view. The view points into the caller's text.
std::string_view FileNamePart(std::string_view path) {
  size_t p = path.find_last_of("\\:/");
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

}  // namespace

bool IsProcessRunning(const std::string& exe) {
  const std::string wanted = ComparableName(exe);
  // An empty name would otherwise match a process whose path is empty or ends in a separator.
  if (wanted.empty()) return false;
  bool found = false;
  for (const platform::ProcessEntry& process : platform::ListProcesses()) {
    if (ComparableName(FileNamePart(process.executable)) == wanted ||
        ComparableName(process.executable) == wanted) {
      found = true;
    }
  }
  return found;
}

bool StartRedirectedProcess(const std::vector<std::string>& argv) {
  platform::ProcessOptions options;
  options.hidden = true;
  options.null_standard_handles = true;
  platform::ProcessId pid = platform::StartProcess(argv, options);
  if (pid == 0) return false;
  platform::CollectWhenEnded(pid);  // nobody waits for it
  return true;
}
