// Wave output timings: from PlayWaveFile to the first block handed to the device (fake
// device), the SDL device's buffer and start latency, and the CPU a long sound costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_window.h"
#include "platform/sdl/sdl_audio.h"
#include "wave/kxwav.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Wave(uint32_t rate, uint16_t bits, size_t data_size) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(static_cast<uint32_t>(data_size + 36), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * (bits / 8), 4);
  put(bits / 8, 2);
  put(bits, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(static_cast<uint32_t>(data_size), 4);
  for (size_t i = 0; i < data_size; ++i) out.push_back(static_cast<uint8_t>(128 + (i % 40) - 20));
  return out;
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// The console on the fake window system; waits sleep until the device's thread posts.
struct Console {
  platform::FakeWindowSystem windows;
  explicit Console(platform::AudioSystem* audio) {
    platform::SetWindowSystem(&windows);
    platform::SetAudioSystem(audio);
    platform::SetHaltThrows(true);
    windows.set_on_idle([this] {
      for (int i = 0; i < 2000 && windows.queued() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    InitializeConsole();
    OpenConsoleWindow();
    InitializeWaveOutput();
  }
  ~Console() {
    FinalizeWaveOutput();
    try {
      CloseConsoleAndHalt();
    } catch (const platform::HaltRequested&) {
    }
    FinalizeConsole();
  }
};

// PlayWaveFile of a half-second recording to its first block handed to the (fake) device.
void BM_PlayWaveFileToFirstBlock(benchmark::State& state) {
  platform::FakeAudioSystem audio;
  audio.set_complete_at_once(true);
  Console console(&audio);
  const std::string file = WriteTemp("zf-bench-short.wav", Wave(11025, 8, 5512));
  Clock::time_point first_block;
  bool seen = false;
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (!seen) first_block = Clock::now();
    seen = true;
  });
  for (auto _ : state) {
    seen = false;
    const Clock::time_point start = Clock::now();
    PlayWaveFile(file);
    state.SetIterationTime(std::chrono::duration<double>(first_block - start).count());
    audio.ClearRecords();
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_PlayWaveFileToFirstBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The SDL device: its buffer (frames at its rate) and the time from the first block written to
// an idle device to the device taking it.
void BM_SdlStartLatency(benchmark::State& state) {
  platform::SdlAudioSystem audio;
  Console console(&audio);
  const std::vector<uint8_t> image = Wave(16000, 16, 16000);  // half a second
  double start_ms = 0;
  double worst_ms = 0;
  int64_t samples = 0;
  for (auto _ : state) {
    // Writes fall at every point of the device's period, not just after its callback.
    std::this_thread::sleep_for(std::chrono::microseconds(samples * 3700 % 11000));
    const int64_t before = audio.LastStartLatencyMicroseconds();
    PlayWaveImage(image.data(), image.size());
    while (audio.HasRealDevice() && audio.LastStartLatencyMicroseconds() == before) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    StopWavePlayback();
    if (audio.HasRealDevice()) {
      start_ms += audio.LastStartLatencyMicroseconds() / 1000.0;
      worst_ms = std::max(worst_ms, audio.LastStartLatencyMicroseconds() / 1000.0);
      ++samples;
    }
  }
  if (!audio.HasRealDevice()) {
    state.SkipWithError("no SDL sound device could be opened");
    return;
  }
  const double buffer_ms = 1000.0 * audio.DeviceBufferFrames() / audio.DeviceRate();
  state.counters["device_rate"] = audio.DeviceRate();
  state.counters["buffer_frames"] = audio.DeviceBufferFrames();
  state.counters["buffer_ms"] = buffer_ms;
  state.counters["start_ms"] = start_ms / samples;
  state.counters["start_worst_ms"] = worst_ms;
  state.counters["total_ms"] = buffer_ms + start_ms / samples;
  state.counters["total_worst_ms"] = buffer_ms + worst_ms;
}
BENCHMARK(BM_SdlStartLatency)->Iterations(20)->Unit(benchmark::kMillisecond);

// A two-second file played to its end: the process's CPU time against the wall time.
void BM_SdlLongSoundCpu(benchmark::State& state) {
  platform::SdlAudioSystem audio;
  Console console(&audio);
  const std::string file = WriteTemp("zf-bench-long.wav", Wave(11025, 8, 22050));
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const std::clock_t cpu_start = std::clock();
    const Clock::time_point start = Clock::now();
    PlayWaveFile(file);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  }
  state.counters["wall_s"] = wall / state.iterations();
  state.counters["cpu_s"] = cpu / state.iterations();
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  std::filesystem::remove(file);
}
BENCHMARK(BM_SdlLongSoundCpu)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
