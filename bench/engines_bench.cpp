// The SAPI voices over libespeak-ng against the bare library, in one run: from the call to the
// first block at the (fake) sound device for a short sentence, against the library's own time
// to its first samples and to the whole sentence; and the CPU the program uses while it waits
// after speaking; and a whole sentence into a wave file against espeak-ng's own command.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/speaking_backend.h"
#include "platform/espeak/espeak_voices.h"
#include "speech/kxsapi.h"
#include "speech/kxsapi5.h"

namespace {

const char kSentence[] = "Bem-vindo ao Zentaflux. Digite um texto e tecle ENTER para ouvi-lo.";

// The program as it speaks through a SAPI 5 voice: the fake console and sound device, the real
// libespeak-ng.
struct VoiceBackend {
  VoiceBackend() {
    platform::SetVoiceSystem(&voices);
    opened = OpenSpeechEngine(1, 0, 0, 5, "");
  }
  ~VoiceBackend() {
    if (opened) CloseSpeechEngine();
    platform::SetVoiceSystem(nullptr);
  }
  platform::EspeakVoiceSystem voices;
  zfbench::SpeakingBackend backend;
  bool opened = false;
};

void BM_Sapi5VoiceToFirstBlock(benchmark::State& state) {
  VoiceBackend b;
  if (!b.opened) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  for (auto _ : state) {
    zfbench::Clock::time_point first_block{};
    b.backend.StopAtFirstBlock(&first_block, ' ');  // the key then stops the rest
    const zfbench::Clock::time_point start = zfbench::Clock::now();
    SpeakWithEngine(kSentence);
    state.SetIterationTime(std::chrono::duration<double>(first_block - start).count());
    while (IsEngineSpeaking(0)) {
    }
    while (KeyQueueCount() > 0) WaitForKey();
    b.backend.audio.ClearRecords();
  }
}
BENCHMARK(BM_Sapi5VoiceToFirstBlock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bare library, synchronous, same voice and rate: the time to its first samples (the
// earliest any program could have sound) and to the whole sentence.
struct BareRun {
  zfbench::Clock::time_point first{};
  bool stop_at_first = false;
};
BareRun* g_bare = nullptr;

int BareCallback(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && count > 0 && g_bare->first == zfbench::Clock::time_point{}) {
    g_bare->first = zfbench::Clock::now();
    return g_bare->stop_at_first ? 1 : 0;
  }
  return 0;
}

void BareLibrary(benchmark::State& state, bool stop_at_first) {
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0 ||
      espeak_SetVoiceByName("roa/pt-BR") != EE_OK) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  espeak_SetParameter(espeakRATE, 175, 0);
  espeak_SetParameter(espeakPITCH, 50, 0);
  espeak_SetSynthCallback(&BareCallback);
  const std::string text = kSentence;
  for (auto _ : state) {
    BareRun run;
    run.stop_at_first = stop_at_first;
    g_bare = &run;
    const zfbench::Clock::time_point start = zfbench::Clock::now();
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
    const zfbench::Clock::time_point end = stop_at_first ? run.first : zfbench::Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  g_bare = nullptr;
}
void BM_BareLibraryToFirstSamples(benchmark::State& state) { BareLibrary(state, true); }
void BM_BareLibraryWholeSentence(benchmark::State& state) { BareLibrary(state, false); }
BENCHMARK(BM_BareLibraryToFirstSamples)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLibraryWholeSentence)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole sentence into a wave file: the SAPI 5 voice (open, speak, close) against the command
// `espeak-ng -w` with the same voice and rate (a process started each time, as a user runs it).
std::string BenchWaveFile(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("zf-engines-bench-") + std::to_string(::getpid()) + name))
      .string();
}

void BM_Sapi5VoiceIntoWaveFile(benchmark::State& state) {
  platform::EspeakVoiceSystem voices;
  platform::SetVoiceSystem(&voices);
  const std::string file = BenchWaveFile("-voz.wav");
  for (auto _ : state) {
    if (!OpenSapi5Voice(1, 0, 0, file)) {
      state.SkipWithError("no espeak-ng voice");
      break;
    }
    SpeakSapi5(kSentence);
    while (IsSapi5Speaking()) {
    }
    CloseSapi5Voice();
  }
  std::filesystem::remove(file);
  platform::SetVoiceSystem(nullptr);
}
BENCHMARK(BM_Sapi5VoiceIntoWaveFile)->Unit(benchmark::kMillisecond);

void BM_EspeakNgCommandIntoWaveFile(benchmark::State& state) {
  const std::string file = BenchWaveFile("-espeak.wav");
  const std::string command = std::string("espeak-ng -v roa/pt-BR -s 175 -w '") + file + "' '" +
                              kSentence + "' 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("no espeak-ng command");
      break;
    }
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_EspeakNgCommandIntoWaveFile)->Unit(benchmark::kMillisecond);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// After a sentence has been spoken the program waits for the next message: nothing may be left
// that wakes it (a posted message) or burns the processor (a thread of the engine).
void BM_IdleAfterSpeaking(benchmark::State& state) {
  VoiceBackend b;
  if (!b.opened) {
    state.SkipWithError("no espeak-ng voice");
    return;
  }
  double cpu_percent = 0;
  size_t queued = 0;
  for (auto _ : state) {
    SpeakWithEngine(kSentence);
    while (IsEngineSpeaking(0)) {
    }
    PumpAllMessages();
    IsEngineSpeaking(0);  // as a caller's last look before it waits
    queued = b.backend.ws.queued();
    const double cpu = CpuSeconds();
    const auto start = zfbench::Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double wall = std::chrono::duration<double>(zfbench::Clock::now() - start).count();
    cpu_percent = 100.0 * (CpuSeconds() - cpu) / wall;
  }
  state.counters["idle_cpu_percent"] = cpu_percent;
  state.counters["messages_left"] = static_cast<double>(queued);
}
BENCHMARK(BM_IdleAfterSpeaking)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
