// Speed of the Portuguese engine: text to MBROLA lines against real time, and the time from
// SpeakTtsText to the first audio block reaching the sound device (real mbrola and br4, the
// real wave output on the fake device).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/cp1252.h"
#include "tools/wave_capture.h"
#include "tts/uttsCorva.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {

using Clock = std::chrono::steady_clock;
// Written by the device hook in BM_FirstAudioBlock for the first block after g_played is cleared;
// later blocks leave it alone.
Clock::time_point g_first_play;
bool g_played = false;

std::string DataFolder() { return std::string(ZF_STAGE_DIR) + "/share/zentaflux/corvatts/"; }

// The literal is split after some escapes because a hex escape takes every hex digit that follows:
// in "milh\xF5" "es" the e would otherwise join the escape.
const char kParagraph[] =
    "O Brasil \xE9 o maior pa\xEDs da Am\xE9rica do Sul, com mais de 200 milh\xF5"
    "es de habitantes. "
    "A l\xEDngua oficial \xE9 o portugu\xEAs, falado de norte a sul, com sotaques muito "
    "diferentes. "
    "Voc\xEA j\xE1 visitou o Rio de Janeiro? As praias s\xE3o famosas no mundo inteiro! "
    "Em 1960, a capital mudou para Bras\xEDlia, constru\xED"
    "da no centro do pa\xEDs em poucos anos. "
    "O Sr. Silva, engenheiro, trabalha na 3\xAA avenida, n\xFAmero 1.234, desde o dia 15. ";

// Sum of the durations in the MBROLA lines, in seconds.
double SpeechSeconds(const TextLines& lines) {
  double ms = 0;
  for (const auto& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    // The duration in milliseconds follows the first blank, and atof stops at the next one: "a 120
    // 50 100" adds 120. A line without a blank adds nothing.
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) ms += std::atof(line.c_str() + blank + 1);
  }
  return ms / 1000.0;
}

bool LoadData() {
  static bool loaded = false;
  if (loaded) return true;
  const std::string d = DataFolder();
  SetProsodyMessageHandler([](const std::string&) {});
  // The chain stops at the first file that fails to load. The flag then stays false, so the next
  // call tries again from the start; after a success, later calls return at once.
  loaded = LoadPortugueseDatabase(d + "portug.nrl", d + "portug.exc") &&
           LoadAbbreviations(d + "portug.abr") && LoadProsody(d + "portug.pro") &&
           LoadDiphoneList(d + "portug.dfn");
  return loaded;
}

void BM_TextToPhoLines(benchmark::State& state) {
  if (!LoadData()) {
    state.SkipWithError("the engine's data is not staged");
    return;
  }
  std::string text;
  for (int i = 0; i < 20; ++i) text += kParagraph;
  text = platform::Utf8ToCp1252(text);
  double seconds = 0;
  for (auto _ : state) {
    const TextLines lines = GeneratePhoLines(
        BuildPhonemeList(AssignPitchPatterns(TokenizeText(NormalizeText(text)))), 0.8, 1.0);
    // The text is the same on each pass, so the last pass's length stands for all of them in the
    // counters below.
    seconds = SpeechSeconds(lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["speech_s"] = seconds;
  // Seconds of speech made per second of work: the times faster than real time.
  state.counters["x_real_time"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextToPhoLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstAudioBlock(benchmark::State& state) {
  StartWaveCapture();
  // The hook stays on the capture device for the whole run, and g_played lets just one block per
  // pass set the time.
  CaptureDevice().set_on_write([](const platform::FakeAudioSystem::BlockRecord&) {
    if (!g_played) {
      g_first_play = Clock::now();
      g_played = true;
    }
  });
  InitializeTtsEngine();
  const std::string d = DataFolder();
  if (!OpenTtsEngine("/usr/share/mbrola/br4/br4", d + "portug.nrl", d + "portug.exc",
                     d + "portug.abr", d + "portug.pro", d + "portug.dfn")) {
    state.SkipWithError("needs mbrola and mbrola-br4");
    return;
  }
  SetTtsProsodyFactors(0.8, 1.0);
  const std::string text = platform::Utf8ToCp1252("Bom dia, como voc\xEA est\xE1?");
  double total_ms = 0;
  double worst_ms = 0;
  for (auto _ : state) {
    // Must be cleared before the call, or the hook would keep the previous pass's time.
    g_played = false;
    const auto start = Clock::now();
    SpeakTtsText(text);
    // Read as soon as SpeakTtsText returns, so the figure relies on the first block being written
    // during the call. The benchmark's own time covers the whole call, which is why this delay
    // goes into counters.
    const double ms = std::chrono::duration<double, std::milli>(g_first_play - start).count();
    total_ms += ms;
    worst_ms = std::max(worst_ms, ms);
  }
  // The mean over the passes, shown beside the slowest one, which a mean would hide.
  state.counters["first_block_ms"] = total_ms / static_cast<double>(state.iterations());
  state.counters["worst_first_block_ms"] = worst_ms;
  CloseTtsEngine();
}
BENCHMARK(BM_FirstAudioBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole engine with mbrola, writing to a file: seconds of audio made per second of work.
void BM_SpeakLongTextToFile(benchmark::State& state) {
  InitializeTtsEngine();
  // The output file is a setting that outlives this function, so both ways out set it again.
  SetTtsOutputFile("/dev/null");
  const std::string d = DataFolder();
  if (!OpenTtsEngine("/usr/share/mbrola/br4/br4", d + "portug.nrl", d + "portug.exc",
                     d + "portug.abr", d + "portug.pro", d + "portug.dfn")) {
    state.SkipWithError("needs mbrola and mbrola-br4");
    SetTtsOutputFile("");
    return;
  }
  SetTtsProsodyFactors(0.8, 1.0);
  std::string text;
  for (int i = 0; i < 4; ++i) text += kParagraph;
  text = platform::Utf8ToCp1252(text);
  // The speech length is worked out once, outside the timed loop, from the same text and the same
  // factors, 0.8 and 1.0, as the engine is given. Change them in both places, or the rate below no
  // longer matches what is spoken.
  const double seconds = SpeechSeconds(GeneratePhoLines(
      BuildPhonemeList(AssignPitchPatterns(TokenizeText(NormalizeText(text)))), 0.8, 1.0));
  for (auto _ : state) SpeakTtsText(text);
  state.counters["speech_s"] = seconds;
  state.counters["x_real_time"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  CloseTtsEngine();
  SetTtsOutputFile("");
}
// With real time the rate counts waiting as well as computing; the default, this process's CPU
// time, would leave out work done in another process.
BENCHMARK(BM_SpeakLongTextToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
