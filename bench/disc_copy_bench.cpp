// Copying a disc image through the program's copy loop (blocks of 8192 bytes, keys looked for
// between them) against dd with blocks of 1 MiB, on the same image file, taken in turns. Both
// end with the copy on the disk, as the program's does (dd syncs it at its end).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/zfcopia.h"
#include "console/kxcrt.h"
#include "platform/fake/fake_window.h"
#include "platform/posix/posix_drives.h"
#include "platform/system.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kImageSize = int64_t{256} << 20;

struct Setup {
  Setup() {
    platform::SetWindowSystem(&ws);
    InitializeConsole();
    OpenConsoleWindow();
    std::random_device random;
    folder = fs::temp_directory_path() / ("zf-copy-bench-" + std::to_string(random()));
    fs::create_directories(folder);
    image = folder / "disco.iso";
    std::ofstream out(image, std::ios::binary);
    std::mt19937 generator(7);
    std::string block(1 << 20, '\0');
    for (int64_t done = 0; done < kImageSize; done += block.size()) {
      for (char& c : block) c = static_cast<char>(generator());
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  ~Setup() {
    FinalizeConsole();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  platform::FakeWindowSystem ws;
  fs::path folder, image;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_DiscCopyAgainstDd(benchmark::State& state) {
  Setup setup;
  platform::PosixDriveSystem drives;
  double ours = 0, dd = 0;
  bool dd_first = true;
  for (auto _ : state) {
    // Taken in turns, each first every other time: the second of a pair finds the disk busier
    // with the first one's writing.
    auto run_dd = [&] {
      const fs::path by_dd = setup.folder / "dd.iso";
      const auto start = std::chrono::steady_clock::now();
      const platform::ProcessId pid =
          platform::StartProcess({"dd", "if=" + setup.image.string(), "of=" + by_dd.string(),
                                  "bs=1M", "conv=fsync", "status=none"},
                                 {});
      if (platform::WaitProcess(pid) != 0) state.SkipWithError("dd failed");
      dd += Seconds(std::chrono::steady_clock::now() - start);
      fs::remove(by_dd);
    };
    auto run_ours = [&] {
      const fs::path by_us = setup.folder / "copia.iso";
      const auto start = std::chrono::steady_clock::now();
      platform::VolumeOpenError error;
      auto volume = drives.OpenVolume(setup.image.string(), error);
      platform::ReplacementFile out;
      if (volume == nullptr || !out.Begin(by_us.string()) ||
          CopyVolumeAnsweringKeys(*volume, kImageSize, out) != ImageCopyResult::kCopied ||
          !out.Commit(/*sync=*/true)) {
        state.SkipWithError("the copy failed");
      }
      ours += Seconds(std::chrono::steady_clock::now() - start);
      fs::remove(by_us);
    };
    if (dd_first) {
      run_dd();
      run_ours();
    } else {
      run_ours();
      run_dd();
    }
    dd_first = !dd_first;
  }
  const double mib = static_cast<double>(kImageSize >> 20) * state.iterations();
  state.counters["program_MiBps"] = mib / ours;
  state.counters["dd_MiBps"] = mib / dd;
  state.counters["throughput_ratio"] = dd / ours;  // above 0.9 is the goal
}
BENCHMARK(BM_DiscCopyAgainstDd)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
