// The converter through the program beside bare ffmpeg: a 60-second WAV to MP3 (wall time, and
// the CPU the program itself spends while ffmpeg works), and a folder of 200 short WAVs to MP3
// through the folder conversion beside a loop that starts bare ffmpeg for each file.
// Each benchmark runs the two side by side and reports their medians and the median ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/zfcfg.h"
#include "app/zfconvert.h"
#include "app/zfformats.h"
#include "app/zfprograms.h"
#include "app/zfrunner.h"
#include "app/zfutils.h"
#include "bench/peer_programs.h"
#include "bench/speaking_backend.h"
#include "console/kxcrt.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using zfbench::BareFfmpeg;
using zfbench::Clock;
using zfbench::LongWave;
using zfbench::RunPeer;
using zfbench::SpawnPeer;
using zfbench::WaitPeer;

const fs::path& Work() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("zf-converter-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  // Goes with everything made in it when the benchmark program ends.
  static const struct Removal {
    ~Removal() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removal;
  return folder;
}

// 200 WAVs of half a second in four folders.
const fs::path& ShortWaves() {
  static const fs::path folder = [] {
    const fs::path root = Work() / "curtos";
    const std::string first = (Work() / "curto.wav").string();
    RunPeer(BareFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-ac", "2", "-ar",
                        "44100", first}));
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

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The program's way and the bare peer, run in turn (the order swapped from one pair to the
// next, so that a drift of the machine's speed falls on both); each iteration's time is the
// program's. Reported: both medians and the median of the ratios program/peer, pair by pair.
template <typename Program, typename Peer>
void Paired(benchmark::State& state, Program program, Peer peer) {
  std::vector<double> ours, theirs, ratios;
  bool peer_first = false;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (peer_first) b = peer();
    a = program();
    if (!peer_first) b = peer();
    peer_first = !peer_first;
    state.SetIterationTime(a);
    ours.push_back(a);
    theirs.push_back(b);
    if (b > 0) ratios.push_back(a / b);
  }
  state.counters["program_ms"] = 1000 * Median(ours);
  state.counters["peer_ms"] = 1000 * Median(theirs);
  state.counters["ratio"] = Median(ratios);
}

// A 60-second WAV to MP3: the runner beside ffmpeg started and waited for directly. Also the
// CPU this process spends while the runner waits (ffmpeg's own is not counted).
void BM_LongWavToMp3_RunnerBesideBareFfmpeg(benchmark::State& state) {
  Backend b;
  const std::string ours = (Work() / "runner.mp3").string();
  const std::string theirs = (Work() / "bare.mp3").string();
  std::vector<std::string> bare = {"-i", LongWave(Work())};
  const std::vector<std::string> options = Mp3Options();
  bare.insert(bare.end(), options.begin(), options.end());
  bare.push_back(theirs);
  double cpu = 0, wall = 0;
  Paired(
      state,
      [&] {
        ConverterJob job;
        job.arguments = ConversionArguments(LongWave(Work()), "MP3", ours);
        job.output_on_disk = ours;
        const double cpu_before = CpuSecondsOfThisProcess();
        const auto start = Clock::now();
        if (RunConverter(job) != RunResult::kSucceeded) state.SkipWithError("conversion failed");
        const double seconds = Seconds(start);
        cpu += CpuSecondsOfThisProcess() - cpu_before;
        wall += seconds;
        return seconds;
      },
      [&] {
        const auto start = Clock::now();
        if (RunPeer(BareFfmpeg(bare)) != 0) state.SkipWithError("ffmpeg failed");
        return Seconds(start);
      });
  state.counters["own_cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
}

// 200 short WAVs in four folders to MP3: the folder conversion (keys typed ahead, as a quick
// user does) beside a shell loop of bare ffmpeg writing the same mirrored files.
void BM_Folder200_ConvertFolderBesideAShellLoop(benchmark::State& state) {
  Backend b;
  const fs::path ours = Work() / "program";
  const fs::path theirs = Work() / "loop";
  const std::string script =
      "for f in \"$1\"/*/*.wav; do d=\"$2$(dirname \"$f\")\"; mkdir -p \"$d\"; "
      "ffmpeg -nostdin -hide_banner -loglevel error -y -i \"$f\" -vn -ab 128k -ac 2 -ar 44100 "
      "-af volume=1.0 \"$d/$(basename \"$f\" .wav).mp3\" </dev/null; done";
  Paired(
      state,
      [&] {
        fs::remove_all(ours);
        fs::create_directories(ours);
        StoreOutputFolder(ours.string());
        // The folder typed, Áudio and WAV as the source, Áudio and MP3 as the target, the four
        // options and the folder's name left as they are.
        b.ws.TypeText(ShortWaves().string() + "\r");
        b.ws.TypeText("\r");
        b.ws.PressKey(platform::VK_DOWN);
        b.ws.TypeText("\r\r\r\r\r\r\r\r");
        const auto start = Clock::now();
        ConvertFolder();
        const double seconds = Seconds(start);
        size_t converted = 0;
        for (const auto& entry : fs::recursive_directory_iterator(ours)) {
          converted += entry.path().extension() == ".mp3";
        }
        if (converted != 200) state.SkipWithError("not every file was converted");
        return seconds;
      },
      [&] {
        fs::remove_all(theirs);
        const auto start = Clock::now();
        RunPeer({"/bin/sh", "-c", script, "sh", ShortWaves().string(), theirs.string()});
        return Seconds(start);
      });
}

// A 1 GB output (an hour and a half of 16-bit stereo silence, as fast as ffmpeg writes a WAV:
// the case where the sync weighs most beside the conversion) made aside and put in place as
// the program does (pushed to the disk as it grows, synced, renamed, the folder synced),
// beside the same file made aside and renamed without any sync. Also the median time of the
// program's commit itself.
void BM_OneGigabyteOutput_SyncedBesideUnsynced(benchmark::State& state) {
  const std::vector<std::string> source = {"-f", "lavfi", "-i",   "anullsrc=r=48000:cl=stereo",
                                           "-t", "5600",  "-c:a", "pcm_s16le"};
  const auto convert_into = [&](const std::string& file) {
    std::vector<std::string> argv = BareFfmpeg(source);
    argv.push_back(file);
    if (RunPeer(argv) != 0) state.SkipWithError("ffmpeg failed");
  };
  std::vector<double> commits;
  Paired(
      state,
      [&] {
        const fs::path path = Work() / "synced.wav";
        const auto start = Clock::now();
        platform::ReplacementFile output;
        if (!output.BeginOnDisk(path.string(), platform::TemporaryName::kHiddenKeepingExtension)) {
          state.SkipWithError("no temporary");
        }
        convert_into(output.temporary_path());
        const auto commit = Clock::now();
        if (!output.Commit(/*sync=*/true)) state.SkipWithError("the commit failed");
        commits.push_back(Seconds(commit));
        const double seconds = Seconds(start);
        std::error_code error;
        fs::remove(path, error);
        return seconds;
      },
      [&] {
        const fs::path path = Work() / "unsynced.wav";
        const fs::path temporary = Work() / ".unsynced.zf-bench.wav";
        const auto start = Clock::now();
        convert_into(temporary.string());
        std::error_code error;
        fs::rename(temporary, path, error);
        const double seconds = Seconds(start);
        fs::remove(temporary, error);
        fs::remove(path, error);
        return seconds;
      });
  state.counters["commit_ms"] = 1000 * Median(commits);
}

BENCHMARK(BM_LongWavToMp3_RunnerBesideBareFfmpeg)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Folder200_ConvertFolderBesideAShellLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_OneGigabyteOutput_SyncedBesideUnsynced)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
