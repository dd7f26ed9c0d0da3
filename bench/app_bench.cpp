// A main-menu key on the fake window system and sound device, with the real speech front, voice
// and message recordings: from the key's messages arriving while the menu waits to the first
// block of its echo handed to the sound device, and to the end of the whole pass (echo, the
// two invalid-option recordings) with every block finished at once.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/zfcfg.h"
#include "app/zfmain.h"
#include "bench/speaking_backend.h"

namespace {

void BM_MainMenuKey(benchmark::State& state) {
  zfbench::SpeakingBackend b;
  StartSpeech(3, std::string(ZF_BENCH_STAGE_DIR) + "/share/zentaflux/som");
  InitializeConfig();
  zfbench::Clock::time_point typed{}, first{};
  bool waiting = true;
  b.ws.set_on_idle([&] {
    if (waiting) {
      waiting = false;
      typed = zfbench::Clock::now();
      b.ws.PressKey('X', 0, 'x');  // an invalid option: its echo, then two recordings
    }
  });
  b.audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (!waiting && first == zfbench::Clock::time_point{}) first = zfbench::Clock::now();
  });
  double to_first = 0;
  for (auto _ : state) {
    waiting = true;
    first = {};
    HandleMainMenuKey();
    const zfbench::Clock::time_point done = zfbench::Clock::now();
    if (first == zfbench::Clock::time_point{}) {
      state.SkipWithError("the key was not heard");
      break;
    }
    to_first += std::chrono::duration<double, std::micro>(first - typed).count();
    state.SetIterationTime(std::chrono::duration<double>(done - typed).count());
    b.audio.ClearRecords();
    b.ws.ClearDraws();
  }
  state.counters["to_first_sample_us"] =
      benchmark::Counter(to_first / static_cast<double>(state.iterations()));
  b.ws.set_on_idle(nullptr);
  FinalizeConfig();
}
BENCHMARK(BM_MainMenuKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
