// The speaking dialogs on the fake window system and sound device, with the real speech front
// and voice: how soon a key is answered. Each figure runs beside a peer in the same run: the
// pop-up menu of 500 items beside one of 10 (the list's length should not show).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/speaking_backend.h"
#include "console/kxcrt.h"
#include "speech/dialogs/kxpopup.h"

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

}  // namespace
