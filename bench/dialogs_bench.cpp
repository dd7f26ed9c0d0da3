// The file list over a folder of 10,000 files: listed, filtered by a mask, sorted by name and
// its first page drawn, beside a bare peer (readdir and a byte sort of the names); and one
// entry down in the chooser until the new name's first block reaches the sound device.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"
#include "platform/system.h"
#include "speech/dialogs/kxfilechooser.h"
#include "speech/dialogs/kxfilelist.h"
#include "speech/kxfala.h"
#include "speech/kxsapi.h"
#include "speech/kxtradut.h"
#include "speech/kxwav.h"

namespace {

namespace fs = std::filesystem;

// 10,000 files, four in five of them MP3, in a mixed order of names.
const fs::path& Folder() {
  static const fs::path folder = [] {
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

struct Backend {
  Backend() {
    platform::SetWindowSystem(&ws);
    platform::SetAudioSystem(&audio);
    platform::SetClock(&clock);
    InitializeConsole();
    InitializeWaveOutput();
    OpenConsoleWindow();
    audio.set_complete_at_once(true);
  }
  ~Backend() {
    FinalizeWaveOutput();
    FinalizeConsole();  // gives std::cout back before the report is printed
    platform::SetClock(nullptr);
  }
  platform::FakeWindowSystem ws;
  platform::FakeAudioSystem audio;
  platform::FakeClock clock;
};

void BM_ListFilterSortDrawFirstPage(benchmark::State& state) {
  Backend b;
  const std::string back = platform::CurrentFolderOnDisk();
  platform::SetCurrentFolderOnDisk(Folder().string());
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
BENCHMARK(BM_ListFilterSortDrawFirstPage)->Unit(benchmark::kMillisecond);

// The peer: the names alone, read and sorted by their bytes.
void BM_PeerReaddirAndSort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(Folder().c_str());
    while (const dirent* d = readdir(dir)) names.emplace_back(d->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_PeerReaddirAndSort)->Unit(benchmark::kMillisecond);

// From the step with Down waiting to the first block of the next name's speech. Each step
// also redraws the window and starts (and at once cuts) the current name first, so the figure
// is an upper bound of the Down itself.
void BM_DownToFirstBlockOfTheName(benchmark::State& state) {
  const std::string stage = ZF_BENCH_STAGE_DIR;
  const fs::path home =
      fs::temp_directory_path() / ("zf-dialogs-bench-home-" + std::to_string(getpid()));
  fs::create_directories(home / "Quilar");
  std::ofstream(home / "Quilar" / "Quilar.ini")
      << "[TRADUTOR]\nDIRLETRAS=" << stage << "/share/zentaflux/letras\nDIRDIFONES=" << stage
      << "/share/zentaflux/difones\n";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  Backend b;
  InitializeDiphoneSynthesizer();
  InitializeSpeechEngines();
  InitializeSpeech();
  StartSpeech(3, "");
  const std::string back = platform::CurrentFolderOnDisk();
  platform::SetCurrentFolderOnDisk(Folder().string());
  BuildFileList("*.mp3", 32);
  SortFileList(0);
  SetFileListWindow(1, 3, 79, 12);

  using Clock = std::chrono::steady_clock;
  Clock::time_point first_block;
  bool armed = false;
  b.audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (!armed) return;
    armed = false;
    first_block = Clock::now();
    PushKey(13);  // ends the step: only the way to the first block is measured
  });
  int32_t position = 0;
  for (auto _ : state) {
    if (position > 5000) position = 0;
    uint8_t key = 222, extended = ' ';
    PushKey(0);
    PushKey(80);
    // The current name is cut by the waiting Down, so the first block is the next name's.
    armed = true;
    const Clock::time_point start = Clock::now();
    BrowseFileListStep(position, key, extended);
    state.SetIterationTime(std::chrono::duration<double>(first_block - start).count());
    while (KeyQueueCount() > 0) WaitForKey();
    b.audio.ClearRecords();
    b.ws.ClearDraws();
  }
  b.audio.set_on_write(nullptr);
  FreeFileList();
  platform::SetCurrentFolderOnDisk(back);
  ShutdownSpeech();
  FinalizeSpeech();
  fs::remove_all(home);
}
BENCHMARK(BM_DownToFirstBlockOfTheName)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
