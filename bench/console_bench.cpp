// The console's hot paths on the fake window system: a full screen of text with scrolling, and
// one key from the window system's message to its echo on the screen.
#include <benchmark/benchmark.h>

#include <string>

#include "console/kxcrt.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"

namespace {

struct Backend {
  Backend() {
    platform::SetWindowSystem(&ws);
    platform::SetClock(&clock);
    InitializeConsole();
    OpenConsoleWindow();
  }
  ~Backend() {
    FinalizeConsole();  // gives std::cout back before the report is printed
    platform::SetClock(nullptr);
  }
  platform::FakeWindowSystem ws;
  platform::FakeClock clock;
};

void BM_FullScreenWithScrolling(benchmark::State& state) {
  Backend b;
  const std::string line = std::string(79, 'x') + "\r\n";
  for (auto _ : state) {
    for (int row = 0; row < 25; ++row) WriteConsoleText(line);
    b.ws.ClearDraws();
  }
  state.SetItemsProcessed(state.iterations() * 25);
}
BENCHMARK(BM_FullScreenWithScrolling);

void BM_KeyToEcho(benchmark::State& state) {
  Backend b;
  for (auto _ : state) {
    b.ws.PressKey('A', 0, 'a');
    const uint8_t key = WaitForKey();
    WriteConsoleChar(key);
    if (GetCursorColumn() > 79) MoveCursorTo(1, 1);
    b.ws.ClearDraws();
  }
}
BENCHMARK(BM_KeyToEcho);

}  // namespace
