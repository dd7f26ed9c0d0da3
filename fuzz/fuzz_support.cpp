/*
 * Runs the program on fake window, sound, clock and system services, with its files in a temporary
 * folder of this process. SetUpFakeProgram does its work on the first call only, so a fuzz target
 * can call it for every input. It also points the configuration and system folders at the folder
 * WriteFile writes to, which is how a target supplies settings.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/kxcrt.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_window.h"
#include "platform/system.h"
#include "platform/window.h"
#include "wave/kxwav.h"

namespace zffuzz {
namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string path;
  Folder() {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "zf-fuzz-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const std::string& WorkFolder() {
  // Made at the first call and removed with its contents at normal process exit.
  static Folder folder;
  return folder.path;
}

std::string WriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = WorkFolder() + "/" + name;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count) {
  constexpr std::string_view kMarker = "#~#\n";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t at = rest.find(kMarker);
    // A marker counts only at the start of a line: "a#~#\nb" stays one part, while "a\n#~#\nb"
    // splits into "a\n" and "b".
    while (at != std::string_view::npos && at != 0 && rest[at - 1] != '\n') {
      at = rest.find(kMarker, at + 1);
    }
    if (at == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + kMarker.size());
  }
  parts.emplace_back(rest);
  // Missing parts become empty strings, so callers may index up to count - 1; surplus markers stay
  // in the last part.
  parts.resize(count);
  return parts;
}

std::string StagedData(const std::string& name) {
  const char* stage = std::getenv("ZF_STAGE_DIR");
  return std::string(stage != nullptr && *stage != '\0' ? stage : ZF_FUZZ_STAGE_DIR) +
         "/share/zentaflux/" + name;
}

void SetUpFakeProgram() {
  static const bool done = [] {
    // Static, because the program keeps using them after this call. They are built before the exit
    // handler is registered, so the handler runs before they are destroyed.
    static platform::FakeWindowSystem windows;
    static platform::FakeAudioSystem audio;
    static platform::FakeClock clock;
    static platform::FakeSystem system;
    const std::string& work = WorkFolder();
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    setenv("QUILAR_SYSTEM_DIR", work.c_str(), 1);
    platform::SetSystem(&system);
    platform::SetWindowSystem(&windows);
    platform::SetAudioSystem(&audio);
    platform::SetClock(&clock);
    audio.set_complete_at_once(true);
    audio.set_keep_records(false);
    InitializeConsole();
    // The console's standard streams go back to the run time's before it flushes them at exit.
    std::atexit([] { FinalizeConsole(); });
    OpenConsoleWindow();
    InitializeWaveOutput();
    return true;
  }();
  (void)done;
}

}  // namespace zffuzz
