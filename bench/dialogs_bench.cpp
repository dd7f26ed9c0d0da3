// The speaking dialogs on the fake window system and sound device, with the real speech front
// and voice: how soon a key is answered. Each figure runs beside a peer in the same run: the
// pop-up menu of 500 items beside one of 10 (the list's length should not show), the line
// editor's echo beside the speech front's own key echo (ReadCharEcho), the file list of a folder
// of 10,000 files beside a bare listing of its names.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/speaking_backend.h"
#include "console/kxcrt.h"
#include "platform/posix/posix_system.h"
#include "platform/system.h"
#include "speech/dialogs/kxedit.h"
#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxfilelist.h"
#include "speech/dialogs/kxpopup.h"
#include "speech/kxfala.h"

namespace {

// From opening a menu of N items to the announcement of the last one, reached by its initial
// letter, handed to the sound device: opening, adding, drawing, the search and the redraw of
// the scrolled box.
void BM_PopupMenuOpenSearchAndDraw(benchmark::State& state) {
  zfbench::SpeakingBackend b;
  const int items = static_cast<int>(state.range(0));
  std::vector<std::string> texts;
  for (int i = 1; i < items; ++i) texts.push_back("Item " + std::to_string(i));
  texts.push_back("Zebra");
  for (auto _ : state) {
    zfbench::Clock::time_point heard{};
    b.StopAtFirstBlock(&heard, 13);
    PushKey('z');
    const zfbench::Clock::time_point start = zfbench::Clock::now();
    OpenPopupMenu(10, 5, 30, 10, 1);
    for (const std::string& text : texts) AddPopupItem("", text);
    const int32_t chosen = RunPopupMenu();
    if (chosen != items || heard == zfbench::Clock::time_point{}) {
      state.SkipWithError("the last item was not reached");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(heard - start).count());
    b.audio.ClearRecords();
    b.ws.ClearDraws();
  }
}
BENCHMARK(BM_PopupMenuOpenSearchAndDraw)
    ->Arg(10)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// From a typed key's messages arriving to its character sound handed to the sound device.
// `read_key` reads one key the way the measured reader does.
template <typename ReadKey>
void KeyToEcho(benchmark::State& state, ReadKey read_key) {
  zfbench::SpeakingBackend b;
  zfbench::Clock::time_point typed{}, echoed{};
  int step = 0;
  b.ws.set_on_idle([&] {
    if (step++ == 0) {
      typed = zfbench::Clock::now();
      b.ws.PressKey('A', 0, 'a');
    } else {
      b.ws.PressKey(platform::VK_RETURN, 0, 13);  // ends the reader
    }
  });
  b.audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (echoed == zfbench::Clock::time_point{}) echoed = zfbench::Clock::now();
  });
  for (auto _ : state) {
    step = 0;
    echoed = {};
    read_key();
    if (echoed == zfbench::Clock::time_point{}) {
      state.SkipWithError("no echo was heard");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(echoed - typed).count());
    b.audio.ClearRecords();
    b.ws.ClearDraws();
  }
  b.ws.set_on_idle(nullptr);
}

void BM_LineEditorKeyToEcho(benchmark::State& state) {
  KeyToEcho(state, [] {
    std::string text;
    EditLineSpoken(text, 1, 5, 255, 78, true);
  });
}
BENCHMARK(BM_LineEditorKeyToEcho)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReadCharEchoKeyToEcho(benchmark::State& state) {
  KeyToEcho(state, [] {
    uint8_t key = 0, code = 0;
    ReadCharEcho(key, code);
    ReadCharEcho(key, code);  // the ENTER
    MoveCursorTo(1, 5);
  });
}
BENCHMARK(BM_ReadCharEchoKeyToEcho)->UseManualTime()->Unit(benchmark::kMicrosecond);

namespace fs = std::filesystem;

// 10,000 files, four in five of them MP3, named in a mixed order; made on first use and
// removed at the end.
bool g_file_folder_made = false;
const fs::path& FileFolder() {
  static const fs::path folder = [] {
    g_file_folder_made = true;
    const fs::path path =
        fs::temp_directory_path() / ("zf-dialogs-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    for (int i = 0; i < 10000; ++i) {
      const int n = (i * 7919) % 10000;
      std::ofstream(path / ("m\xC3\xBAsica " + std::to_string(n) + (i % 5 ? ".mp3" : ".wav")));
    }
    return path;
  }();
  return folder;
}

// Listed, filtered by a mask, sorted by name and the first page drawn.
void BM_FileListOf10000Files(benchmark::State& state) {
  zfbench::SpeakingBackend b;
  const std::string back = platform::CurrentFolderOnDisk();
  platform::SetCurrentFolderOnDisk(FileFolder().string());
  size_t listed = 0;
  for (auto _ : state) {
    BuildFileList("*.mp3", 32);
    SortFileList(0);
    SetFileListWindow(1, 3, 79, 12);
    DrawFileList();
    listed = ActiveFileList()->size();
    FreeFileList();
    b.ws.ClearDraws();
  }
  state.counters["listed"] = static_cast<double>(listed);
  platform::SetCurrentFolderOnDisk(back);
}
BENCHMARK(BM_FileListOf10000Files)->Unit(benchmark::kMillisecond);

// The peer: the names alone, read and sorted by their bytes.
void BM_FileListPeerReaddirAndSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(FileFolder().c_str());
    while (const dirent* d = readdir(dir)) names.emplace_back(d->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_FileListPeerReaddirAndSort)->Unit(benchmark::kMillisecond);

// From a chooser step with Down waiting to the first block of the next name's speech. The
// step first redraws the window and starts (and at once cuts) the current name, so the figure
// is an upper bound of the Down itself.
void BM_FileListDownToTheNextName(benchmark::State& state) {
  zfbench::SpeakingBackend b;
  const std::string back = platform::CurrentFolderOnDisk();
  platform::SetCurrentFolderOnDisk(FileFolder().string());
  BuildFileList("*.mp3", 32);
  SortFileList(0);
  SetFileListWindow(1, 3, 79, 12);
  int32_t position = 0;
  for (auto _ : state) {
    if (position > 5000) position = 0;
    uint8_t key = 222, extended = ' ';
    zfbench::Clock::time_point heard{};
    b.StopAtFirstBlock(&heard, 13);  // ENTER ends the step
    PushKey(0);
    PushKey(80);
    const zfbench::Clock::time_point start = zfbench::Clock::now();
    BrowseFileListStep(position, key, extended);
    if (heard == zfbench::Clock::time_point{}) {
      state.SkipWithError("the next name was not spoken");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(heard - start).count());
    while (KeyQueueCount() > 0) WaitForKey();
    b.audio.ClearRecords();
    b.ws.ClearDraws();
  }
  FreeFileList();
  platform::SetCurrentFolderOnDisk(back);
}
BENCHMARK(BM_FileListDownToTheNextName)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Its own main, to remove the file folder at the end; the system services as every benchmark
// has them (bench_main.cpp).
int main(int argc, char** argv) {
  platform::PosixSystem system;
  platform::SetSystem(&system);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (g_file_folder_made) fs::remove_all(FileFolder(), ec);
  return 0;
}
