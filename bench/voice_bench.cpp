// How fast the family voice prepares a sentence's audio compared with how long it lasts
// (counter "x_realtime": seconds of audio made per second of work), through the speech front
// and the real wave output on the fake sound device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "speech/kxinter.h"
#include "speech/kxtradut.h"
#include "tools/wave_capture.h"

namespace {

const char kSentence[] =
    "Bem-vindo ao Zentaflux, o conversor multim\xED"
    "dia que fala portugu\xEAs. Escolha o arquivo de \xE1udio ou v\xED"
    "deo, a pasta de sa\xED"
    "da e o formato, e pressione ENTER para come\xE7"
    "ar a convers\xE3o.";

bool OpenVoice() {
  namespace fs = std::filesystem;
  const fs::path config =
      fs::temp_directory_path() / ("zf_voice_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(config / "Quilar");
  fs::copy_file(fs::path(ZF_BENCH_STAGE_DIR) / "etc/Quilar.ini", config / "Quilar/Quilar.ini");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  bool ok = OpenDiphoneSynthesizer() == 0;
  fs::remove_all(config);
  return ok;
}

void BM_SpeakSentence(benchmark::State& state) {
  StartWaveCapture();
  if (!OpenVoice()) {
    state.SkipWithError("the voice data does not open");
    return;
  }
  SetDiphoneTrim(150, 1000, 400);
  double audio_seconds = 0;
  for (auto _ : state) {
    CapturedSamples().clear();
    std::string phonetic;
    TranscribeLetterText(kSentence, phonetic);
    SynthesizePhonetic(phonetic);
    audio_seconds = static_cast<double>(CapturedSamples().size()) / kFamilySampleRate;
  }
  state.counters["audio_s"] = audio_seconds;
  state.counters["x_realtime"] =
      benchmark::Counter(audio_seconds, benchmark::Counter::kIsIterationInvariantRate);
  CloseDiphoneSynthesizer();
}
BENCHMARK(BM_SpeakSentence)->Unit(benchmark::kMillisecond);

}  // namespace
