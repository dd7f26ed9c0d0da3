// The converter through the program beside bare ffmpeg: a 60-second WAV to MP3 (wall time, and
// the CPU the program itself spends while ffmpeg works), and a folder of 200 short WAVs to MP3
// through the folder conversion beside a loop that starts bare ffmpeg for each file.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true and compare
// the medians of each pair.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfconvert.h"
#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "bench/speaking_backend.h"
#include "console/kxcrt.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zfbench::Clock;

const fs::path& Work() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("zf-converter-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Runs a program from an argument vector and waits for it; its exit status.
int Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Ffmpeg(std::vector<std::string> arguments) {
  std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner",
                                   "-loglevel",       "error",    "-y"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

const std::string& LongWave() {
  static const std::string path = [] {
    const std::string file = (Work() / "long.wav").string();
    Run(Ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=60", "-ac", "2", "-ar", "44100", file}));
    return file;
  }();
  return path;
}

// 200 WAVs of half a second in four folders.
const fs::path& ShortWaves() {
  static const fs::path folder = [] {
    const fs::path root = Work() / "curtos";
    const std::string first = (Work() / "curto.wav").string();
    Run(Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-ac", "2", "-ar", "44100",
                first}));
    for (int i = 0; i < 200; ++i) {
      const fs::path dir = root / ("pasta" + std::to_string(i % 4));
      fs::create_directories(dir);
      fs::copy_file(first, dir / ("faixa" + std::to_string(i) + ".wav"),
                    fs::copy_options::overwrite_existing);
    }
    return root;
  }();
  return folder;
}

std::vector<std::string> Mp3Options() {
  return {"-vn", "-ab", "128k", "-ac", "2", "-ar", "44100", "-af", "volume=1.0"};
}

// The speaking console on the fake devices, with the real converter.
struct Backend : zfbench::SpeakingBackend {
  Backend() {
    FfmpegPath = "/usr/bin/ffmpeg";
    FfplayPath = "/usr/bin/ffplay";
    AudioOptions = AudioOptionTexts{};
  }
};

double CpuSecondsOfThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_LongWavToMp3_BareFfmpeg(benchmark::State& state) {
  const std::string output = (Work() / "bare.mp3").string();
  std::vector<std::string> arguments = {"-i", LongWave()};
  const std::vector<std::string> options = Mp3Options();
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(output);
  for (auto _ : state) {
    const auto start = Clock::now();
    if (Run(Ffmpeg(arguments)) != 0) state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_LongWavToMp3_ThroughTheRunner(benchmark::State& state) {
  Backend b;
  const std::string output = (Work() / "runner.mp3").string();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    ConverterJob job;
    job.arguments = ConversionArguments(LongWave(), "MP3", output);
    job.output_on_disk = output;
    const double cpu_before = CpuSecondsOfThisProcess();
    const auto start = Clock::now();
    if (RunConverter(job) != RunResult::kSucceeded) state.SkipWithError("conversion failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    cpu += CpuSecondsOfThisProcess() - cpu_before;
    wall += seconds;
  }
  state.counters["own_cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
}

void BM_Folder200_ShellLoopOfBareFfmpeg(benchmark::State& state) {
  const fs::path out = Work() / "loop";
  const std::string script =
      "for f in \"$1\"/*/*.wav; do d=\"$2/$(basename \"$(dirname \"$f\")\")\"; mkdir -p \"$d\"; "
      "ffmpeg -nostdin -hide_banner -loglevel error -y -i \"$f\" -vn -ab 128k -ac 2 -ar 44100 "
      "-af volume=1.0 \"$d/$(basename \"$f\" .wav).mp3\" </dev/null; done";
  for (auto _ : state) {
    fs::remove_all(out);
    const auto start = Clock::now();
    Run({"/bin/sh", "-c", script, "sh", ShortWaves().string(), out.string()});
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Folder200_ConvertFolder(benchmark::State& state) {
  Backend b;
  const fs::path out = Work() / "program";
  fs::create_directories(out);
  StoreOutputFolder(out.string());
  for (auto _ : state) {
    fs::remove_all(out);
    fs::create_directories(out);
    // The folder typed, Áudio and WAV as the source, Áudio and MP3 as the target, the four
    // options and the folder's name left as they are: typed ahead, as a quick user does.
    b.ws.TypeText(ShortWaves().string() + "\r");
    b.ws.TypeText("\r");
    b.ws.PressKey(platform::VK_DOWN);
    b.ws.TypeText("\r\r\r\r\r\r\r\r");
    const auto start = Clock::now();
    ConvertFolder();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  size_t converted = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    converted += entry.path().extension() == ".mp3";
  }
  if (converted != 200) state.SkipWithError("not every file was converted");
}

BENCHMARK(BM_LongWavToMp3_BareFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongWavToMp3_ThroughTheRunner)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Folder200_ShellLoopOfBareFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Folder200_ConvertFolder)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
