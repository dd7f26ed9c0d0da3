// From SpeakText being called with a 200-character sentence to its first block reaching the
// sound device, through the real speech front, synthesizer and wave output on the fake device.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/speaking_backend.h"

namespace {

const char kSentence[] =
    "O conversor multim\xED"
    "dia transforma arquivos de \xE1udio e v\xED"
    "deo, grava discos e l\xEA informa\xE7\xF5"
    "es dos arquivos; cada tela, pergunta e op\xE7\xE3o do menu \xE9 escrita e falada para "
    "quem n\xE3o v\xEA a tela.";

void BM_SpeakTextToFirstBlock(benchmark::State& state) {
  zfbench::SpeakingBackend b;
  for (auto _ : state) {
    zfbench::Clock::time_point first_block{};
    b.StopAtFirstBlock(&first_block, ' ');  // only the way to the first block is measured
    const zfbench::Clock::time_point start = zfbench::Clock::now();
    SpeakText(kSentence);
    state.SetIterationTime(std::chrono::duration<double>(first_block - start).count());
    while (KeyQueueCount() > 0) WaitForKey();
    b.audio.ClearRecords();
  }
}
BENCHMARK(BM_SpeakTextToFirstBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
