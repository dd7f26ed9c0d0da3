// The speaking dialogs on the fake window system and sound device, with the real speech front
// and voice: how soon a key is answered. Each figure runs beside a peer in the same run: the
// pop-up menu of 500 items beside one of 10 (the list's length should not show), the line
// editor's echo beside the speech front's own key echo (ReadCharEcho).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/speaking_backend.h"
#include "console/kxcrt.h"
#include "speech/dialogs/kxedit.h"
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

}  // namespace

BENCHMARK_MAIN();
