// From SpeakText being called with a 200-character sentence to its first block reaching the
// sound device, through the real speech front, synthesizer and wave output on the fake device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/kxcrt.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_window.h"
#include "speech/kxfala.h"
#include "speech/kxsapi.h"
#include "speech/kxtradut.h"
#include "wave/kxwav.h"

namespace {

const char kSentence[] =
    "O conversor multim\xED"
    "dia transforma arquivos de \xE1udio e v\xED"
    "deo, grava discos e l\xEA informa\xE7\xF5"
    "es dos arquivos; cada tela, pergunta e op\xE7\xE3o do menu \xE9 escrita e falada para "
    "quem n\xE3o v\xEA a tela.";

void BM_SpeakTextToFirstBlock(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::string stage = ZF_BENCH_STAGE_DIR;
  const fs::path home = fs::temp_directory_path() / "zf-speech-bench";
  fs::create_directories(home / "Quilar");
  std::ofstream(home / "Quilar" / "Quilar.ini")
      << "[TRADUTOR]\ndirLetras=" << stage << "/share/zentaflux/letras\nDIRLETRAS=" << stage
      << "/share/zentaflux/letras\nDIRDIFONES=" << stage << "/share/zentaflux/difones\n";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  platform::FakeWindowSystem ws;
  platform::FakeAudioSystem audio;
  platform::FakeClock clock;
  platform::SetWindowSystem(&ws);
  platform::SetAudioSystem(&audio);
  platform::SetClock(&clock);
  InitializeConsole();
  InitializeWaveOutput();
  InitializeDiphoneSynthesizer();
  InitializeSpeechEngines();
  InitializeSpeech();
  OpenConsoleWindow();
  StartSpeech(3, "");

  using Clock = std::chrono::steady_clock;
  Clock::time_point first_block;
  audio.set_complete_at_once(true);
  audio.set_on_write([&](const platform::FakeAudioSystem::BlockRecord&) {
    if (KeyQueueCount() == 0) {
      first_block = Clock::now();
      PushKey(' ');  // stops the sentence: only the way to its first block is measured
    }
  });
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    SpeakText(kSentence);
    state.SetIterationTime(std::chrono::duration<double>(first_block - start).count());
    while (KeyQueueCount() > 0) WaitForKey();
    audio.ClearRecords();
  }
  audio.set_on_write(nullptr);
  ShutdownSpeech();
  FinalizeSpeech();
  FinalizeWaveOutput();
  FinalizeConsole();
  platform::SetClock(nullptr);
  fs::remove_all(home);
}
BENCHMARK(BM_SpeakTextToFirstBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
