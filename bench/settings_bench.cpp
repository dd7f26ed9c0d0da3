// Costs of the lookups that run in polling loops or on every setting read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "console/mftdirs.h"
#include "console/pipe.h"
#include "platform/system.h"
#include "speech/kxsettings.h"

namespace {

namespace fs = std::filesystem;

// The converter polls this every 10 ms while ffmpeg runs.
void BM_IsProcessRunning(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(IsProcessRunning("ffmpeg.exe"));
  state.counters["processes"] = static_cast<double>(platform::ListProcesses().size());
}
BENCHMARK(BM_IsProcessRunning)->Unit(benchmark::kMicrosecond);

class SettingsFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    std::string pattern = (fs::temp_directory_path() / "zf-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directories(folder_ + "/Quilar");
    std::ofstream ini(folder_ + "/Quilar/Quilar.ini");
    for (int s = 0; s < 12; ++s) {
      ini << "[SECAO" << s << "]\n";
      for (int k = 0; k < 20; ++k) ini << "CHAVE" << k << "=valor " << k << "\n";
    }
    ini << "[QUILAR]\nPGMQUILAR=/opt/zf\n[ZENTAFLUX]\nDIRZENTAFLUX=@\\som\\zentaflux\n";
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    setenv("QUILAR_SYSTEM_DIR", folder_.c_str(), 1);
  }
  void TearDown(const benchmark::State&) override { fs::remove_all(folder_); }

 protected:
  std::string folder_;
};

// Settings are read from the file on every use.
BENCHMARK_DEFINE_F(SettingsFixture, ReadFamilySettingWithMacro)(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadFamilySetting("ZENTAFLUX", "DIRZENTAFLUX"));
}
BENCHMARK_REGISTER_F(SettingsFixture, ReadFamilySettingWithMacro)->Unit(benchmark::kMicrosecond);

// One key of the file, without the folder lookup and macros around it: the reader itself.
BENCHMARK_DEFINE_F(SettingsFixture, ReadIniStringOneKey)(benchmark::State& state) {
  const std::string file = folder_ + "/Quilar/Quilar.ini";
  for (auto _ : state) benchmark::DoNotOptimize(ReadIniString("SECAO7", "CHAVE13", "", file));
}
BENCHMARK_REGISTER_F(SettingsFixture, ReadIniStringOneKey)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(SettingsFixture, SynthesizerProfile)(benchmark::State& state) {
  for (auto _ : state) LoadSynthesizerProfile(3);
}
BENCHMARK_REGISTER_F(SettingsFixture, SynthesizerProfile)->Unit(benchmark::kMicrosecond);

// A folder tree of 1000 files in 10 folders.
BENCHMARK_DEFINE_F(SettingsFixture, ListFilesRecursive)(benchmark::State& state) {
  for (int d = 0; d < 10; ++d) {
    fs::create_directories(folder_ + "/tree/d" + std::to_string(d));
    for (int f = 0; f < 100; ++f) {
      std::ofstream(folder_ + "/tree/d" + std::to_string(d) + "/f" + std::to_string(f));
    }
  }
  for (auto _ : state) {
    std::vector<ListedFile> list;
    ListFilesRecursive(folder_ + "/tree", list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK_REGISTER_F(SettingsFixture, ListFilesRecursive)->Unit(benchmark::kMicrosecond);

}  // namespace
